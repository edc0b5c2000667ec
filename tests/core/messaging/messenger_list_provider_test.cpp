// The header's chat-list holder against the stub: what it keeps, and which replies may still
// change it.
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include "core/messaging/messenger_list_provider.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

// Runs MessengerListProvider against a stub server and checks how search() changes its list and
// its searching flag. A reply that brings channels replaces the list, while an empty or failed one
// leaves it standing. Replies may also come too late: after a newer search has answered, or after
// the holder is gone, and neither may alter the list or emit changed(). The late cases hold back
// the first reply and wait until the stub has counted that request before going on.
class MessengerListProviderTest : public test::ServerFixture {
protected:
    static std::vector<std::string> names(const MessengerListProvider& holder) {
        std::vector<std::string> out;
        for (const auto& channel : holder.channels()) out.push_back(channel.name().value_or(""));
        return out;
    }
    test::RecordingNotifier toasts;
};

TEST_F(MessengerListProviderTest, AReplyWithChannelsReplacesTheListAnyOtherKeepsIt) {
    stub->on("POST", "/odoo/jsonrpc", test::StubReply::json(R"({"records":[{"id":3,"name":"Ward 3"}],"length":1})"));
    MessengerListProvider holder;
    auto search = holder.search();
    // The flag is already set when search() returns its task, before any reply can have been
    // handled.
    EXPECT_TRUE(holder.isSearching());
    QCoro::waitFor(std::move(search));
    EXPECT_FALSE(holder.isSearching());
    EXPECT_EQ(names(holder), (std::vector<std::string>{"Ward 3"}));

    // The holder still has "Ward 3" from the first search, so both an empty page and a 500 can be
    // seen to keep it.
    for (const auto& [body, status] : {std::pair<const char*, int>{R"({"records":[],"length":0})", 200},
                                       std::pair<const char*, int>{R"({"message":"x arguments=[Denied] y"})", 500}}) {
        stub->on("POST", "/odoo/jsonrpc", test::StubReply::json(body, status));
        QCoro::waitFor(holder.search());
        EXPECT_EQ(names(holder), (std::vector<std::string>{"Ward 3"})) << body;
        EXPECT_FALSE(holder.isSearching());
    }
    // One toast for the two replies: the 500 raises it, with the text taken from between the
    // brackets of arguments=[...], and the empty page is no error.
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, "Denied");
}

TEST_F(MessengerListProviderTest, AnOlderReplyOvertakenByANewerOneChangesNothing) {
    const auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", "/odoo/jsonrpc",
             test::slowFirstReply(R"({"records":[{"name":"Old"}],"length":1})",
                                  R"({"records":[{"name":"New"}],"length":1})", calls));
    MessengerListProvider holder;
    auto older = holder.search();
    // The second search may start only when the stub has taken the first request; otherwise the
    // newer search could be handed the slow "Old" reply.
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 1; }, 5000));
    QCoro::waitFor(holder.search());
    ASSERT_EQ(names(holder), (std::vector<std::string>{"New"}));
    // The spy is attached after "New" has landed, so any signal it counts would come from the
    // older reply.
    QSignalSpy changed(&holder, &MessengerListProvider::changed);
    QCoro::waitFor(std::move(older));
    EXPECT_EQ(names(holder), (std::vector<std::string>{"New"}));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(MessengerListProviderTest, ALateReplyToAClosedHolderChangesNothing) {
    const auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", "/odoo/jsonrpc",
             test::slowFirstReply(R"({"records":[{"name":"Late"}],"length":1})", "{}", calls,
                                  std::chrono::milliseconds(150)));
    auto holder = std::make_unique<MessengerListProvider>();
    QSignalSpy changed(holder.get(), &MessengerListProvider::changed);
    auto search = holder->search();
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 1; }, 5000));
    // Starting a search may itself emit changed(), so the count is taken here and compared, not
    // expected to be zero.
    const int before = changed.count();
    holder.reset();
    // The task outlives the holder, and waiting for it runs the code that handles the reply after
    // the holder was destroyed.
    QCoro::waitFor(std::move(search));
    EXPECT_EQ(changed.count(), before);
    EXPECT_TRUE(err.empty());
}

} // namespace
} // namespace his
