#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>

#include "ui/theme/theme.h"

using namespace his::theme;

TEST(Theme, LightAndDarkTokensBecomePaletteAndStylesheet) {
    const Tokens light = lightTokens();
    EXPECT_EQ(light.pageBackground.rgba(), 0xFFF6F8FEu);
    EXPECT_EQ(light.text.rgba(), 0xFF0A2999u);
    EXPECT_EQ(light.headlineLarge.size, 24);
    EXPECT_EQ(light.headlineLarge.weight, 800);
    const QPalette p = buildPalette(light);
    EXPECT_EQ(p.color(QPalette::Window).rgba(), 0xFFF6F8FEu);
    EXPECT_EQ(p.color(QPalette::WindowText).rgba(), 0xFF0A2999u);
    const QString css = buildStyleSheet(light);
    EXPECT_TRUE(css.contains("rgba(222, 228, 248, 255)")) << "input outline";
    EXPECT_TRUE(css.contains("rgba(45, 192, 229, 255)")) << "focused outline";
    EXPECT_TRUE(css.contains("\"Manrope\""));

    const Tokens& dark = darkTokens();
    EXPECT_TRUE(dark.dark);
    EXPECT_TRUE(dark.fontFamily.isEmpty());
    EXPECT_EQ(buildPalette(dark).color(QPalette::Window).rgba(), 0xFF1A1C1Eu);
    EXPECT_EQ(dark.text.rgba(), 0xFFE2E2E6u);
    EXPECT_EQ(&darkTokens(), &dark) << "built once";
}

TEST(Theme, WorkstationAdjustmentsApplyToTheLightThemeOnly) {
    const Tokens t = lightTokens({2, QColor(0xFF112233)});
    EXPECT_EQ(t.bodyMedium.size, 16);
    EXPECT_EQ(t.text, QColor(0xFF112233));
}

TEST(Theme, ManropeIsLoadedAndApplied) {
    EXPECT_GT(loadFonts(), 0);
    EXPECT_TRUE(QFontDatabase::families().contains("Manrope"));
    apply(*qApp, his::EThemeMode::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF1A1C1Eu);
    apply(*qApp, his::EThemeMode::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFFF6F8FEu);
    EXPECT_EQ(QApplication::font().family(), "Manrope");
}
