// Texts in colours given as data (the laboratory's status chips, the bordered status label) read
// in the dark theme; a colour that reads already (the "ordered" slate in the light theme) is drawn
// as given; a data fill under its ink is drawn in a shade the ink reads on; a count badge's
// number reads on its red.
#include <algorithm>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "ui/common/app_widgets.h"
#include "ui/common/table/status_card.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The "ordered" chip of a laboratory visit: its colour on a fifth of itself.
constexpr QRgb kOrdered = 0xFF2F454B;

QColor faded(QColor colour) {
    colour.setAlphaF(0.2);
    return colour;
}

} // namespace HIS_LOCAL

class DataColourInkTest : public ::testing::Test {
protected:
    void TearDown() override {
        theme::apply(*qApp, theme::lightTokens());
        qApp->setStyleSheet(QString());
    }
};

TEST_F(DataColourInkTest, TheOrderedChipReadsInTheDarkAndKeepsItsColourInTheLight) {
    const QColor ink = QColor::fromRgba(HIS_LOCAL::kOrdered);
    theme::apply(*qApp, EThemeMode::dark);
    ColorCard dark(QStringLiteral("Blood"), HIS_LOCAL::faded(ink), ink);
    const QColor ground = theme::over(HIS_LOCAL::faded(ink), theme::current().card);
    const QColor shown = theme::readableInk(theme::current(), ink, ground);
    EXPECT_NE(shown, ink);
    EXPECT_GE(theme::contrastRatio(shown, ground), theme::kDataInkContrast);
    EXPECT_TRUE(dark.styleSheet().contains(QStringLiteral("color: ") + theme::css(shown))) << qPrintable(dark.styleSheet());
    // The chip follows a switch back to the light theme, where the table's colour stands.
    theme::apply(*qApp, EThemeMode::light);
    EXPECT_TRUE(dark.styleSheet().contains(QStringLiteral("color: ") + theme::css(ink))) << qPrintable(dark.styleSheet());
}

// The status label draws its text in a readable shade of its colour in the dark, its frame in
// the colour itself.
TEST_F(DataColourInkTest, TheStatusLabelsTextIsReadableInTheDark) {
    theme::apply(*qApp, EThemeMode::dark);
    const QColor deepBlue = QColor::fromRgba(0xFF163194);
    StatusCard card(QStringLiteral("WAITING"), deepBlue, {QMargins(8, 4, 8, 4), 18.0});
    card.resize(card.sizeHint());
    QImage picture(card.size(), QImage::Format_ARGB32);
    picture.fill(theme::current().surface);
    card.render(&picture);
    const QColor ground = theme::current().surface;
    double best = 1;
    for (int y = 3; y < picture.height() - 3; ++y)
        for (int x = 3; x < picture.width() - 3; ++x) best = std::max(best, theme::contrastRatio(picture.pixelColor(x, y), ground));
    EXPECT_GE(best, theme::kDataInkContrast);
    EXPECT_EQ(card.color(), deepBlue);
}

// A widget given a fill and an ink as data draws the fill in a shade its ink reads on, keeping
// its hue; a pair that reads already is drawn as given.
TEST_F(DataColourInkTest, AFillItsInkDoesNotReadOnIsDrawnInAReadableShade) {
    for (const EThemeMode mode : {EThemeMode::light, EThemeMode::dark}) {
        theme::apply(*qApp, mode);
        QLabel badge(QStringLiteral("12%"));
        const QColor coral = QColor::fromRgba(0xFFF45252), white(Qt::white);
        theme::setDataColours(&badge, coral, white);
        const QColor shown = theme::readableFill(theme::current(), coral, white);
        ASSERT_NE(shown, coral);
        EXPECT_GE(theme::contrastRatio(white, shown), theme::kDataInkContrast);
        EXPECT_NEAR(shown.hslHueF(), coral.toHsl().hslHueF(), 0.02);
        EXPECT_TRUE(badge.styleSheet().contains(QStringLiteral("background: ") + theme::css(shown))) << qPrintable(badge.styleSheet());
        const QColor navy = QColor::fromRgba(0xFF2B4399);
        theme::setDataColours(&badge, navy, white);
        EXPECT_TRUE(badge.styleSheet().contains(QStringLiteral("background: ") + theme::css(navy))) << qPrintable(badge.styleSheet());
    }
}

// A count badge draws its number in the badge's text colour on the badge's red in both themes,
// under the application's stylesheet (whose text colour would win over a palette).
TEST_F(DataColourInkTest, ACountBadgesNumberReadsOnItsRed) {
    for (const EThemeMode mode : {EThemeMode::light, EThemeMode::dark}) {
        theme::apply(*qApp, mode);
        QWidget holder;
        QLabel* badge = countBadge("badge", &holder);
        badge->setText(QStringLiteral("8"));
        badge->resize(22, 22);
        holder.resize(40, 40);
        holder.show();
        QApplication::processEvents();
        const QImage picture = badge->grab().toImage();
        const QColor fill = picture.pixelColor(1, 1);
        EXPECT_EQ(fill.rgb(), theme::current().badge.rgb());
        double best = 1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) best = std::max(best, theme::contrastRatio(picture.pixelColor(x, y), fill));
        EXPECT_GE(best, 4.5) << (mode == EThemeMode::dark ? "dark" : "light");
    }
}

} // namespace
} // namespace his
