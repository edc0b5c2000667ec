/*
 * Checks that the static Notifier calls do nothing without a sink and otherwise reach the
 * installed one in call order.
 */
#include <gtest/gtest.h>

#include "support/recording_notifier.h"
#include "core/base/notifier.h"

namespace his {

TEST(Notifier, WithoutSinkCallsShowNothing) {
    ASSERT_EQ(Notifier::installed(), nullptr);
    Notifier::error("x", {"a"});
    Notifier::success("y");
}

TEST(Notifier, CallsReachTheInstalledSinkAndUninstallRestores) {
    {
        // Constructing the recorder installs it, since no install call follows. The inner block
        // ends both recorders before the last check expects no sink.
        test::RecordingNotifier rec;
        Notifier::error("Failed", {"one", "two"});
        Notifier::success("Saved");
        Notifier::info("Note");
        Notifier::warning("Careful");
        ASSERT_EQ(rec.entries.size(), 4u);
        EXPECT_EQ(rec.entries[0].kind, "error");
        EXPECT_EQ(rec.entries[0].messages, (QStringList{"one", "two"}));
        EXPECT_EQ(rec.entries[3].description, "Careful");
        test::RecordingNotifier other;
        Notifier::uninstall(&rec);  // not the installed one: ignored
        EXPECT_EQ(Notifier::installed(), &other);
    }
    EXPECT_EQ(Notifier::installed(), nullptr);
}

} // namespace his
