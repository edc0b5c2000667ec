/*
 * Checks that the font size offset and text colour stored in the workstation settings reach the
 * application font, the palette and labels already on screen. Each fixture test mounts a page,
 * changes a setting through the preferences store and reads the same widgets again. The
 * adjustments show in the light theme only; the dark theme keeps its own sizes and text colour. A
 * last test reads the adjustment without the fixture.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "core/app/screen_names.h"
#include "core/store/workstation_settings.h"
#include "support/app_fixture.h"
#include "ui/theme/text_adjustment.h"

namespace his {
namespace {

class TextAdjustmentTest : public test::AppFixture {
protected:
    void TearDown() override {
        pref_->setUserLocalConfig(Json::object());  // the theme as it was for the next test
        AppFixture::TearDown();
    }
    QLabel* label(const char* name) { return page()->findChild<QLabel*>(QString::fromLatin1(name)); }
    // Reads all settings and writes them back with one key changed, so the others survive: a
    // stored FONT_SIZE of 2 still holds after the colour is set. Events settle before it returns,
    // so callers can check widgets at once. A failed save ends only this helper, not the calling
    // test.
    void storeSetting(const char* key, const Json& value) {
        Json settings = readWorkstationSettings(*pref_);
        settings[key] = value;
        ASSERT_TRUE(saveWorkstationSettings(*pref_, settings));
        test::settle();
    }
};

TEST_F(TextAdjustmentTest, TextSizeFollowsTheStoredFontSize) {
    showPendingFor(Screen::LoginWelcomeScreen);
    mount("/auth/welcome_screen");
    QLabel* note = label("pendingScreenNote");
    QLabel* headline = label("pendingScreenTitle");
    ASSERT_TRUE(note && headline);
    EXPECT_EQ(note->font().pointSizeF(), 14);
    EXPECT_EQ(headline->font().pointSizeF(), 24);

    // The offset is added to each size: 14 + 3 = 17 and 24 + 3 = 27.
    storeSetting("FONT_SIZE", 3);
    EXPECT_EQ(QApplication::font().pointSizeF(), 17);
    EXPECT_EQ(note->font().pointSizeF(), 17);
    EXPECT_EQ(headline->font().pointSizeF(), 27);
    EXPECT_EQ(theme::current().titleSmall.size, 15);

    storeSetting("FONT_SIZE", "large");  // not an integer: the default offset
    EXPECT_EQ(note->font().pointSizeF(), 14);
    EXPECT_EQ(headline->font().pointSizeF(), 24);
}

TEST_F(TextAdjustmentTest, StoredSettingsApplyAtStartAndTheTextColourFollows) {
    pref_->setUserLocalConfig(Json{{"FONT_SIZE", 2}, {"PRIMARY_TEXT_COLOR", "#FF112233"}});
    showPendingFor(Screen::LoginWelcomeScreen);
    mount("/auth/welcome_screen");
    EXPECT_EQ(label("pendingScreenNote")->font().pointSizeF(), 16);
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText).rgba(), 0xFF112233u);

    // The colour is accepted as an ARGB number as well as the "#AARRGGBB" string above.
    storeSetting("PRIMARY_TEXT_COLOR", 0xFF445566u);
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText).rgba(), 0xFF445566u);
    EXPECT_EQ(label("pendingScreenNote")->palette().color(QPalette::WindowText).rgba(), 0xFF445566u);
    EXPECT_EQ(label("pendingScreenNote")->font().pointSizeF(), 16) << "the size stays";

    app().setThemeMode(EThemeMode::dark);
    EXPECT_EQ(label("pendingScreenNote")->font().pointSizeF(), 14) << "the dark theme takes no adjustments";
    // Saved while dark, this changes nothing yet; the switch back to light picks it up, 14 + 5 =
    // 19.
    storeSetting("FONT_SIZE", 5);
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText).rgba(), 0xFFE2E2E6u);
    EXPECT_EQ(label("pendingScreenNote")->font().pointSizeF(), 14);
    app().setThemeMode(EThemeMode::light);
    EXPECT_EQ(label("pendingScreenNote")->font().pointSizeF(), 19);
}

TEST(TextAdjustment, NoneWithoutAPreferencesStore) {
    const theme::TextAdjust adjust = theme::storedTextAdjust();
    EXPECT_EQ(adjust.fontSizeOffset, 0);
    // Passes with no colour at all or with the light theme's own text colour.
    EXPECT_FALSE(adjust.primaryText && *adjust.primaryText != QColor::fromRgba(0xFF0A2999u));
}

} // namespace
} // namespace his
