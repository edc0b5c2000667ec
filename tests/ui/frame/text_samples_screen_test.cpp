#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "core/store/translator.h"
#include "ui/frame/screen_registry.h"
#include "ui/screens.h"
#include "ui/frame/text_samples_screen.h"

namespace his {

TEST(TextSamplesScreenTest, RegisteredForItsRouteWithItsOneSample) {
    registerScreens();
    // The sample is the Mongolian "Хянах самбар", in the interface language.
    const QString before = Translator::instance().language();
    Translator::instance().setLanguage(QStringLiteral("mn"));
    PageSpec spec;
    spec.screen = QStringLiteral("TextSamplesScreen");
    std::unique_ptr<QWidget> page(ScreenRegistry::instance().create(spec, RouterState{}));
    ASSERT_TRUE(qobject_cast<TextSamplesScreen*>(page.get()));
    const auto labels = page->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QString::fromUtf8("Хянах самбар"));
    EXPECT_EQ(labels[0]->font().pointSizeF(), 12);
    EXPECT_EQ(labels[0]->font().weight(), QFont::Medium);
    Translator::instance().setLanguage(before);
}

} // namespace his
