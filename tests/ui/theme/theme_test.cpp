#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QRegularExpression>

#include <tuple>

#include "core/store/color_tables.h"
#include "ui/theme/reception_board_palette.h"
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

namespace {
using Role = QColor Tokens::*;
struct RoleCase {
    const char* name;
    Role role;
    QRgb light;
};
} // namespace

// The fixed values of the light theme, each role once; the dark theme fills every role too.
TEST(Theme, EverySemanticRoleHasItsValueInBothThemes) {
    const RoleCase cases[] = {
        {"primary", &Tokens::primary, 0xFF0A2999},       {"brand", &Tokens::primaryTone, 0xFF2B4399},
        {"accent", &Tokens::accent, 0xFF21C7F1},         {"surface", &Tokens::surface, 0xFFFFFFFF},
        {"onSurfaceText", &Tokens::onSurfaceText, 0xFF0A2999},
        {"error", &Tokens::error, 0xFFCF6674},           {"inputError", &Tokens::inputError, 0xFFD30D0D},
        {"danger", &Tokens::danger, 0xFFC62828},         {"warning", &Tokens::warning, 0xFFB45309},
        {"success", &Tokens::success, 0xFF006A60},       {"border", &Tokens::border, 0xFFDEE4F8},
        {"tabBarBorder", &Tokens::tabBarBorder, 0xFFDEE3F8},
        {"cardBorder", &Tokens::cardBorder, 0xFFF0F3FC}, {"mutedText", &Tokens::mutedText, 0xA6071F73},
        {"heading", &Tokens::heading, 0xFF092899},       {"sidebar", &Tokens::sidebar, 0xFF2B4399},
        {"sidebarText", &Tokens::sidebarText, 0xFFE5F6FB},
        {"sidebarBorder", &Tokens::sidebarBorder, 0xFFDEE4F8},
        {"disabledFill", &Tokens::disabledFill, 0xFFE8ECF7},
        {"shadow", &Tokens::shadow, 0x370C33C0},         {"badge", &Tokens::badge, 0xFFC62828},
        {"online", &Tokens::online, 0xFF2E7D32},         {"offline", &Tokens::offline, 0xFFC62828},
    };
    const Tokens light = lightTokens();
    for (const RoleCase& c : cases) {
        EXPECT_EQ((light.*c.role).rgba(), c.light) << c.name;
        EXPECT_TRUE((darkTokens().*c.role).isValid()) << c.name;
    }
    EXPECT_EQ(light.info.accent.rgba(), 0xFF2F5FD0u);
    EXPECT_EQ(light.negative.tint.rgba(), 0xFFFEF5F5u);
    // The dark theme's own values where the theme fixes them.
    EXPECT_EQ(darkTokens().primaryTone.rgba(), 0xFFB8C4FFu);  // a blue, not white
    EXPECT_EQ(darkTokens().accent.rgba(), 0xFFBBC7DBu);
    EXPECT_EQ(darkTokens().error.rgba(), 0xFFFFB4ABu);
    EXPECT_NE(darkTokens().sidebar, light.sidebar);
    EXPECT_EQ(light.space.lg, 16);
    EXPECT_EQ(light.radius.sm, 4);
}

TEST(Theme, TheDefaultSidebarColourFollowsTheThemeAndAConfiguredOneStays) {
    apply(*qApp, his::EThemeMode::dark);
    EXPECT_EQ(sidebarBackground(0xFF2B4399), darkTokens().sidebar);
    EXPECT_EQ(sidebarBackground(0xFF112233).rgba(), 0xFF112233u);
    apply(*qApp, his::EThemeMode::light);
    EXPECT_EQ(sidebarBackground(0xFF2B4399).rgba(), 0xFF2B4399u);
}

TEST(Theme, AnUnchangedModeRestylesNothingAndAChangeTellsTheFollowers) {
    apply(*qApp, his::EThemeMode::light);
    int told = 0;
    QObject context;
    follow(&context, [&] { ++told; });
    EXPECT_EQ(told, 1) << "runs at once";
    apply(*qApp, his::EThemeMode::light);
    EXPECT_EQ(told, 1);
    apply(*qApp, his::EThemeMode::dark);
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(current().dark);
    apply(*qApp, his::EThemeMode::light);
    EXPECT_EQ(told, 3);
    EXPECT_FALSE(current().dark);
}

TEST(ThemeContrast, TheRatioFollowsTheDefinitionAndBlendsTheTextsAlpha) {
    EXPECT_NEAR(contrastRatio(QColor(Qt::black), QColor(Qt::white)), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(Qt::white), QColor(Qt::white)), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(Qt::white), QColor(Qt::black)), 21.0, 1e-9);
    // Fully transparent text is the background itself.
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 0, 0), QColor(Qt::white)), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(Qt::white)), 4.48, 0.01);
}

// Every pair of text and the box it is drawn on, for fields, headers, dialogs, the profile
// header, badges, banners and toasts, reads at 4.5:1 or better in both themes, the hints included.
TEST(ThemeContrast, TextOnItsBackgroundReadsInBothThemes) {
    using Role = QColor Tokens::*;
    struct Pair {
        const char* name;
        Role text, background;
        int alpha = 255;  // the text's, where it is drawn faded
    };
    const Pair pairs[] = {
        {"text on the page", &Tokens::text, &Tokens::pageBackground},
        {"text in a field", &Tokens::text, &Tokens::inputFill},
        {"field error", &Tokens::inputError, &Tokens::inputFill},
        {"header text", &Tokens::onSurfaceText, &Tokens::surface},
        {"heading", &Tokens::heading, &Tokens::surface},
        {"muted label", &Tokens::mutedText, &Tokens::surface},
        {"unselected tab", &Tokens::tabUnselected, &Tokens::surface},
        {"selected tab", &Tokens::tabSelected, &Tokens::surface},
        {"dialog title", &Tokens::dialogTitle, &Tokens::dialog},
        {"button label", &Tokens::onPrimary, &Tokens::primaryTone},
        {"on the accent", &Tokens::onSecondary, &Tokens::secondary},
        {"sidebar text", &Tokens::sidebarText, &Tokens::sidebar},
        {"hover card", &Tokens::onHoverCard, &Tokens::hoverCard},
        {"profile title on the page", &Tokens::profileTitle, &Tokens::pageBackground},
        {"profile title on a card", &Tokens::profileTitle, &Tokens::surface},
        {"profile id block", &Tokens::onProfileBlock, &Tokens::profileBlock},
        {"status button", &Tokens::onStatusLight, &Tokens::statusLight},
        {"templates index", &Tokens::templateHeading, &Tokens::templateColumn},
        {"brand label block", &Tokens::brandText, &Tokens::surface},
        {"search hint on the page", &Tokens::inputHint, &Tokens::pageBackground},
        {"faded label", &Tokens::brandText, &Tokens::surface, kFadedAlpha},
        {"faded label on the page", &Tokens::brandText, &Tokens::pageBackground, kFadedAlpha},
        {"faded page number", &Tokens::deepText, &Tokens::surface, kFadedAlpha},
        {"minor caption", &Tokens::subtleText, &Tokens::surface},
        {"search hint", &Tokens::inputHint, &Tokens::inputFill},
        {"field hint", &Tokens::fieldHint, &Tokens::inputFill},
        {"category badge", &Tokens::onCategoryBadge, &Tokens::categoryBadge},
        {"red status button", &Tokens::onConsentMissing, &Tokens::consentMissing},
        {"filled template", &Tokens::onTemplateFilled, &Tokens::templateFilled},
        {"consent given", &Tokens::consentGiven, &Tokens::surface},
        {"destructive text", &Tokens::danger, &Tokens::surface},
        {"count badge", &Tokens::onBadge, &Tokens::badge},
        {"online banner", &Tokens::onBadge, &Tokens::online},
        {"offline banner", &Tokens::onBadge, &Tokens::offline},
        {"time in grey", &Tokens::grey, &Tokens::surface},
        {"text sample", &Tokens::deepText, &Tokens::samplePage},
    };
    const std::pair<const char*, const Tokens*> themes[] = {{"light", nullptr}, {"dark", &darkTokens()}};
    const Tokens light = lightTokens();
    for (const auto& [themeName, given] : themes) {
        const Tokens& t = given ? *given : light;
        for (const Pair& pair : pairs) {
            const QColor text = pair.alpha < 255 ? withAlpha(t.*pair.text, pair.alpha) : t.*pair.text;
            const QColor background = t.*pair.background;
            ASSERT_TRUE(text.isValid() && background.isValid()) << themeName << ": " << pair.name;
            EXPECT_GE(contrastRatio(text, background), 4.5) << themeName << ": " << pair.name;
        }
        // The toasts: each kind's text on its tint.
        for (const StatusColor* kind : {&t.info, &t.positive, &t.caution, &t.negative})
            EXPECT_GE(contrastRatio(kind->accent, kind->tint), 4.5) << themeName << ": toast " << kind->accent.name().toStdString();
    }
}

TEST(ThemeFocus, TheFocusFrameIsDrawnInTheFocusTokenOfEachTheme) {
    for (const Tokens& t : {lightTokens(), darkTokens()}) {
        const QString sheet = buildStyleSheet(t);
        const QString rule = QStringLiteral("QFrame#formFieldFrame[focused=\"true\"]");
        const qsizetype at = sheet.indexOf(rule);
        ASSERT_GE(at, 0);
        const qsizetype end = sheet.indexOf(QLatin1Char('}'), at);
        EXPECT_TRUE(sheet.mid(at, end - at).contains(css(t.focusFrame))) << t.dark;
        // Its rule comes after the frame's own, so it wins.
        EXPECT_LT(sheet.indexOf(QStringLiteral("QFrame#formFieldFrame {")), at);
    }
}

// The dark theme's tokens that carry small text, on the box each is drawn on: they keep the room
// of kDataInkContrast over 4.5:1, which the anti-aliased edges of 10 to 12 point text eat on
// screen (the placeholders at 5.5:1 measured 4.3:1 there). The light theme keeps its values.
TEST(ThemeContrast, DarkTextTokensKeepRoomForSmallText) {
    using Role = QColor Tokens::*;
    const std::tuple<const char*, Role, Role> pairs[] = {
        {"placeholder in a line edit", &Tokens::inputHint, &Tokens::inputFill},
        {"field hint", &Tokens::fieldHint, &Tokens::inputFill},
        {"minor caption", &Tokens::subtleText, &Tokens::surface},
        {"solid button label", &Tokens::onPrimary, &Tokens::primaryTone},
        {"brand text on the page", &Tokens::primaryTone, &Tokens::pageBackground},
        {"count badge", &Tokens::onBadge, &Tokens::badge},
        {"offline banner", &Tokens::onBadge, &Tokens::offline},
        {"text sample", &Tokens::deepText, &Tokens::samplePage},
        {"field label", &Tokens::text, &Tokens::inputFill},
    };
    const Tokens& dark = darkTokens();
    for (const auto& [name, text, ground] : pairs)
        EXPECT_GE(contrastRatio(dark.*text, dark.*ground), kDataInkContrast) << name;
    // A solid button is a blue of its own in the dark, not the near-white of the texts.
    EXPECT_NE(dark.primaryTone.rgba(), dark.primary.rgba());
    EXPECT_GT(dark.primaryTone.blue() - dark.primaryTone.red(), 48);
    const Tokens light = lightTokens();
    EXPECT_EQ(light.inputHint.rgba(), 0xB3071E73u);
    EXPECT_EQ(light.fieldHint.rgba(), light.inputHint.rgba());
    EXPECT_EQ(light.badge.rgba(), 0xFFC62828u);
    EXPECT_EQ(light.samplePage.rgba(), 0xFFEEEEEEu);
}

namespace {
namespace HIS_LOCAL {
// The colour a stylesheet rule gives `property` ("color", "background"), read from its rgba().
QColor ruleColour(const QString& sheet, const QString& selector, const QString& property) {
    const qsizetype at = sheet.indexOf(selector + QStringLiteral(" {"));
    if (at < 0) return {};
    const QString rule = sheet.mid(at, sheet.indexOf(QLatin1Char('}'), at) - at);
    const QRegularExpression value(property + QStringLiteral(": rgba\\((\\d+), (\\d+), (\\d+), (\\d+)\\)"));
    const QRegularExpressionMatch m = value.match(rule);
    if (!m.hasMatch()) return {};
    return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}
} // namespace HIS_LOCAL
} // namespace

// The appointment calendar's duration badge reads on its fill in both themes: white on blue in
// the dark, the brand's blue on a light blue in the light theme.
TEST(ThemeContrast, TheCalendarsDurationBadgeReadsInBothThemes) {
    const QString selector = QStringLiteral("QLabel[calendarCell=\"badge\"]");
    for (const Tokens& t : {lightTokens(), darkTokens()}) {
        const QString sheet = buildStyleSheet(t);
        EXPECT_GE(contrastRatio(HIS_LOCAL::ruleColour(sheet, selector, "color"), HIS_LOCAL::ruleColour(sheet, selector, "background")),
                  kDataInkContrast) << t.dark;
    }
    EXPECT_EQ(HIS_LOCAL::ruleColour(buildStyleSheet(lightTokens()), selector, "background").rgba(), 0xFFE5F6FBu);
}

// The waiting-room board in the dark: its panel under the theme's texts, the on-hold fill under
// white; the light theme keeps the board's white panel, its on-hold fill a deep amber.
TEST(ThemeContrast, TheQueueBoardsPanelAndFillsReadInTheDark) {
    namespace board = his::theme::receptionBoard;
    apply(*qApp, his::EThemeMode::dark);
    const Tokens& t = current();
    const QColor panel = QColor::fromRgba(board::panel);
    for (const QColor& text : {t.primary, t.text})
        EXPECT_GE(contrastRatio(text, panel), kDataInkContrast) << qPrintable(text.name());
    EXPECT_GE(contrastRatio(QColor::fromRgba(board::onFilled), QColor::fromRgba(board::onHoldFill)), 4.5);
    EXPECT_GE(contrastRatio(QColor::fromRgba(board::onFilled), QColor::fromRgba(board::inServiceFill)), 4.5);
    apply(*qApp, his::EThemeMode::light);
    EXPECT_EQ(QRgb(board::panel), 0xFFFFFFFFu);
    EXPECT_EQ(QRgb(board::onHoldFill), 0xFFA14F00u);
    EXPECT_EQ(QRgb(board::calledIcon), 0xFF163194u);
}

// A colour given as data (the lab's "ordered" chip, a status) drawn as text on its tint: the dark
// theme lightens it, keeping its hue, until it reads; one that reads already is drawn as given
// (the dark slate of "ordered" on its light tint in the light theme).
TEST(ThemeContrast, ADataColoursTextIsLightenedOnlyWhereTheDarkNeedsIt) {
    const Tokens& dark = darkTokens();
    const Tokens light = lightTokens();
    const QColor ordered = QColor::fromRgba(0xFF2F454B);  // the lab chip of an ordered test
    QColor tint = ordered;
    tint.setAlphaF(0.2);
    const QColor ground = over(tint, dark.card);
    ASSERT_LT(contrastRatio(ordered, ground), 2.0);
    const QColor ink = readableInk(dark, ordered, ground);
    EXPECT_GE(contrastRatio(ink, ground), kDataInkContrast);
    EXPECT_NEAR(ink.hslHueF(), ordered.toHsl().hslHueF(), 0.02);
    EXPECT_EQ(readableInk(light, ordered, over(tint, light.card)), ordered);
    const QColor readable = QColor::fromRgba(0xFFAFC6FF);
    EXPECT_EQ(readableInk(dark, readable, dark.surface), readable);
    // No colour is left below the mark, not even black on black.
    EXPECT_GE(contrastRatio(readableInk(dark, QColor(Qt::black), QColor(Qt::black)), QColor(Qt::black)), kDataInkContrast);
}

// A data colour's box under a fixed text: where the text does not read, the box moves away from
// the text's lightness (darker under white, lighter under a dark blue) until it does, in both
// themes; a box under which the text reads already is kept.
TEST(ThemeContrast, ADataFillDarkensOrLightensUntilItsTextReads) {
    const Tokens light = lightTokens();
    const QColor white(Qt::white), paleBlue = QColor::fromRgba(0xFF6FA0F7), navy = QColor::fromRgba(0xFF2B4399);
    ASSERT_LT(contrastRatio(white, paleBlue), kDataInkContrast);
    for (const Tokens* t : {&darkTokens(), &light})
        for (const auto& [ink, fill] : {std::pair{white, paleBlue}, std::pair{navy, QColor::fromRgba(0xFF8FA8E8)}}) {
            const QColor shown = readableFill(*t, fill, ink);
            EXPECT_GE(contrastRatio(ink, shown), kDataInkContrast) << t->dark << fill.name().toStdString();
            EXPECT_NEAR(shown.hslHueF(), fill.toHsl().hslHueF(), 0.02) << t->dark << fill.name().toStdString();
        }
    EXPECT_EQ(readableFill(darkTokens(), navy, white), navy) << "already reads";
    EXPECT_EQ(readableFill(light, navy, white), navy) << "already reads";
}

// The status chips of the tables (AppTableDelegate's status column: the status colour as text on
// its own 10 % tint) read kDataInkContrast in both themes for every colour of the status colour
// tables: the light theme darkens a pale status colour (the amber of "Planned", the cyan of
// "Turnover cleaning"), keeping its hue; a dark one is drawn as given.
TEST(ThemeContrast, EveryStatusColourReadsAsAChipInBothThemes) {
    using Table = const his::ColorTable& (*)();
    const std::pair<const char*, Table> tables[] = {
        {"appointment", &his::appointmentStatusColor}, {"slot", &his::appointmentSlotStatusColor},
        {"audit", &his::auditActionColor}, {"encounter", &his::encounterStatusColor},
        {"visit", &his::visitStatusColor}, {"payment", &his::paymentStatusColor},
        {"service type", &his::serviceBaseTypeColor}, {"sale order", &his::saleOrderStatus},
        {"invoice", &his::invoiceStatus}, {"invoice map", &his::invoiceColorMap},
        {"invoice payment", &his::invoicePaymentColorMap}, {"payment order", &his::paymentOrderColorMap},
        {"refund", &his::refundMapColorMap}, {"ebarimt", &his::ebarimtStatusColorMap},
        {"examination type", &his::examinationTypeColor}, {"pharmacy", &his::pharmacyOrderCollectionColorMap},
        {"lab order", &his::labOrderStatusColor}, {"radiology", &his::radiologyStudyStatusColor},
        {"queue", &his::queueEntryColorMap}, {"episode", &his::episodeStatusColor},
        {"ipd", &his::ipdStatusColor}, {"admission queue", &his::admissionQueueStatusColor},
    };
    const Tokens light = lightTokens();
    int darkened = 0;
    for (const Tokens* t : {&light, &darkTokens()})
        for (const auto& [name, table] : tables)
            for (const auto& [code, argb] : table().rows()) {
                const QColor color = QColor::fromRgba(argb);
                const QColor ground = over(withAlpha(color, 26), t->surface);
                const QColor ink = readableInk(*t, color, ground);
                EXPECT_GE(contrastRatio(ink, ground), kDataInkContrast)
                    << (t->dark ? "dark " : "light ") << name << " " << code << " " << color.name().toStdString();
                if (contrastRatio(color, ground) >= kDataInkContrast) EXPECT_EQ(ink, color) << name << " " << code;
                else if (!t->dark) {
                    ++darkened;
                    EXPECT_LT(ink.toHsl().lightnessF(), color.toHsl().lightnessF()) << name << " " << code;
                    if (color.toHsl().hslSaturationF() > 0.1f) {
                        EXPECT_NEAR(ink.hslHueF(), color.toHsl().hslHueF(), 0.03) << name << " " << code;
                    }
                }
            }
    EXPECT_GT(darkened, 0);
}
