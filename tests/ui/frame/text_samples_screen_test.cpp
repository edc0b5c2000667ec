/*
 * Builds the text samples screen through the screen registry, once in Mongolian and once in
 * English, and checks its only label for text, size and weight. The screens must be registered
 * first, because the registry turns the page spec into a widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "core/app/screen_names.h"
#include "core/store/translator.h"
#include "ui/frame/screen_registry.h"
#include "ui/screens.h"
#include "ui/frame/text_samples_screen.h"

namespace his {

// Its one sample, "Хянах самбар" in Mongolian word for word, is the dashboard's title in English.
TEST(TextSamplesScreenTest, RegisteredForItsRouteWithItsOneSample) {
    registerScreens();
    PageSpec spec;
    spec.screen = Screen::TextSamplesScreen;
    for (const auto& [language, text] : {std::pair{"mn", "Хянах самбар"}, std::pair{"en", "Dashboard"}}) {
        Translator::instance().setLanguage(QString::fromLatin1(language));
        // A new page is made after each language switch, so its text is built in that language. It
        // has no parent, so the unique_ptr deletes it.
        std::unique_ptr<QWidget> page(ScreenRegistry::instance().create(spec, RouterState{}));
        ASSERT_TRUE(qobject_cast<TextSamplesScreen*>(page.get()));
        const auto labels = page->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0]->text(), QString::fromUtf8(text)) << language;
        EXPECT_EQ(labels[0]->font().pointSizeF(), 12);
        EXPECT_EQ(labels[0]->font().weight(), QFont::Medium);
    }
}

} // namespace his
