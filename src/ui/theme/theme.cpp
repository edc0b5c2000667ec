/*
 * Builds the light and the dark token set and turns a set into the palette, font and stylesheet of
 * the application. A call with a mode reads the stored text adjustments, skips the work when
 * nothing differs from the last call, and otherwise hands the chosen tokens to the overload that
 * installs them. That overload replaces the shared current tokens first, then restyles the
 * application, then emits the notifier's signal, so listeners already see the new theme. The
 * colour helpers in between mix colours and shift them in lightness until text reads on its
 * ground, and some of them read the current tokens too.
 */
#include "ui/theme/theme.h"
#include "ui/theme/text_adjustment.h"
#include "ui/theme/focus_frame.h"
#include "ui/theme/placeholder_colour.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "core/app/brand_colors.h"
#include "core/store/asset_root.h"
#include "core/store/color_tables.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/messaging_palette.h"
#include "ui/theme/themed_argb.h"
#include "ui/theme/widget_rules.h"

namespace his::theme {

namespace {

// Every colour value of the two themes, each written once.
namespace argb {
// Each value is 0xAARRGGBB, with the opacity in the top byte: FF is opaque, 80 about half. A value
// written without that byte would be fully transparent.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb page = 0xFFF6F8FE;
constexpr QRgb seed = 0xFF0A2999;
// sidebarBackground() compares against this value to tell the standard side bar colour from one of
// its own.
constexpr QRgb brand = kBrandColor;
constexpr QRgb heading = 0xFF092899;
constexpr QRgb deepBlue = 0xFF163194;
constexpr QRgb cyan = 0xFF21C7F1;
constexpr QRgb focusCyan = 0xFF2DC0E5;
constexpr QRgb rose = 0xFFCF6674;
constexpr QRgb outline = 0xFFDEE4F8;
constexpr QRgb tabLine = 0xFFDEE3F8;
constexpr QRgb cardLine = 0xFFF0F3FC;
constexpr QRgb quietLine = 0xFFEAECF5;
constexpr QRgb scrollBlue = 0xFFC5CCE6;
constexpr QRgb errorRed = 0xFFD30D0D;
constexpr QRgb coral = 0xFFF45252;
// Destructive actions, count badges and the offline banner: a red that white reads on and that
// reads on white, 5.6:1.
constexpr QRgb deepRed = 0xFFC62828;
constexpr QRgb ruleCyan = 0xFF009AC1;
constexpr QRgb orange = 0xFFB45309;
constexpr QRgb teal = 0xFF006A60;
constexpr QRgb infoBlue = 0xFF2F5FD0;
// Times and minor texts in grey, 5.3:1 on white.
constexpr QRgb grey = 0xFF6B6B6B;
// Under white text (the online banner), 5.1:1.
constexpr QRgb green = 0xFF2E7D32;
constexpr QRgb black = 0xFF000000;
// Hints and placeholders: the deep blue at 70 %, 5.9:1 on white and 5.7:1 on the page, so that
// the anti-aliased edges of small text still read 4.5:1.
constexpr QRgb hint = 0xB3071E73;
// 0xA6 is 166 of 255, so this is the blue at 65 %; the 0xA3 of the next two is 64 %. Being
// translucent, they take on some of whatever ground they are drawn on.
constexpr QRgb muted = 0xA6071F73;
constexpr QRgb tabMuted = 0xA3071F73;
constexpr QRgb subtle = 0xA3071E73;
// A blue at about 22 % (0x37 is 55 of 255).
constexpr QRgb shadow = 0x370C33C0;
// Black at 54 %, against the 10 % of the overlay below.
constexpr QRgb scrim = 0x8A000000;
constexpr QRgb overlay = 0x1A000000;
constexpr QRgb veil = 0x80808080;
constexpr QRgb disabledFill = 0xFFE8ECF7;
constexpr QRgb tile = 0xFFF5F5F5;
constexpr QRgb hoverGrey = 0xFF616161;
constexpr QRgb figureTitle = 0xA3071E73;
constexpr QRgb shimmerBase = 0xFFEEEEEE;
constexpr QRgb shimmerHigh = 0xFFE0E0E0;
constexpr QRgb infoTint = 0xFFEBF1FF;
constexpr QRgb chipMark = 0xFFB4C2EC;
constexpr QRgb successTint = 0xFFD2FBF8;
constexpr QRgb warningTint = 0xFFFEF7EC;
constexpr QRgb errorTint = 0xFFFEF5F5;
constexpr QRgb sidebarText = 0xFFE5F6FB;
constexpr QRgb lightBlue = 0xFFE5F6FB;
// White at 8 % for hover and 14 % for pressed, so both lighten whichever side bar colour lies
// under them; the selected entry darkens it with black at 12 %. That is why both themes can share
// them.
constexpr QRgb sidebarHover = 0x14FFFFFF;
constexpr QRgb sidebarPressed = 0x24FFFFFF;
constexpr QRgb sidebarSelected = 0x1F000000;
constexpr QRgb sidebarScroll = 0x46FFFFFF;
// The dark theme.
constexpr QRgb darkPage = 0xFF1A1C1E;
constexpr QRgb darkPrimary = 0xFFEBF0FA;
constexpr QRgb darkSecondary = 0xFFBBC7DB;
constexpr QRgb darkError = 0xFFFFB4AB;
constexpr QRgb darkText = 0xFFE2E2E6;
constexpr QRgb darkOutline = 0xFF44474E;
// Hints and minor captions: the text at 70 %, 7.1:1 on the page, so that the anti-aliased edges of
// small text still read 4.5:1.
constexpr QRgb darkHint = 0xB3E2E2E6;
// The brand colour in the dark theme: a light blue that fills buttons under the page's dark text
// and draws icons and headings on the page, 10:1 either way.
constexpr QRgb darkBrand = 0xFFB8C4FF;
// Count badges and the offline banner under white text (6.6:1).
constexpr QRgb darkBadge = 0xFFB71C1C;
// The dark theme's text colour at 64 %, a little fainter than the hint above.
constexpr QRgb darkMuted = 0xA3E2E2E6;
constexpr QRgb darkRaised = 0xFF2E3137;
constexpr QRgb darkSidebar = 0xFF22252B;
constexpr QRgb darkGrey = 0xFF8E9099;
constexpr QRgb darkScroll = 0xFF5A5D66;
constexpr QRgb darkShadow = 0x66000000;
constexpr QRgb darkWarning = 0xFFFFB95C;
constexpr QRgb darkSuccess = 0xFF7DD3C8;
constexpr QRgb darkInfo = 0xFFAFC6FF;
constexpr QRgb darkErrorTint = 0xFF3B2527;
constexpr QRgb darkInfoTint = 0xFF1F2A44;
constexpr QRgb darkSuccessTint = 0xFF173532;
constexpr QRgb darkWarningTint = 0xFF3A2C17;
constexpr QRgb darkSidebarText = 0xFFC4C6D0;
} // namespace argb

// fromRgba() keeps the top byte as alpha. The QColor constructor that takes a QRgb ignores it, and
// would turn the 10 % overlay 0x1A000000 into solid black.
QColor themeArgb(quint32 value) { return QColor::fromRgba(value); }

// Writes the alpha as an integer from 0 to 255, the same scale as the channels, not as a
// percentage. 0x1A000000 becomes "rgba(0, 0, 0, 26)".
QString themeCss(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

// The one token set that current() hands out. It starts as the unadjusted light theme, so code
// that asks for colours before the first apply() gets usable ones. lightTokens() must not read
// current(), as that would enter this initialisation a second time.
Tokens& themeCurrent() {
    static Tokens tokens = lightTokens();
    return tokens;
}

// What apply(mode) last put on the application, so that an unchanged mode restyles nothing.
struct ThemeApplied {
    // False until a mode has been applied, and again after a caller's own tokens. The record a
    // mode asks for has it true, so the first comparison fails and the theme is applied.
    bool any = false;
    bool dark = false;
    double fontSizeOffset = 0;
    // Empty when the brand text colour stands; an empty value and a set one compare as different,
    // so removing the adjustment also counts as a change.
    std::optional<QRgb> primaryText;
    bool operator==(const ThemeApplied&) const = default;
};

// Kept for the life of the process next to themeCurrent(). The two must change together, or a mode
// would be skipped although other tokens are showing.
ThemeApplied& themeApplied() {
    static ThemeApplied applied;
    return applied;
}

// The roles both themes share the values of.
void themeSharedRoles(Tokens& t) {
    // Both builders call this first on a fresh set, and neither assigns one of these roles again.
    // A role that is to differ between the themes has to leave this function and be set in both
    // builders.
    t.ruleMet = themeArgb(argb::ruleCyan);
    t.ruleUnmet = themeArgb(argb::tabLine);
    t.ink = themeArgb(argb::black);
    t.swatchMark = themeArgb(argb::white);
    t.paper = themeArgb(argb::white);
    t.online = themeArgb(argb::green);
    t.onBadge = themeArgb(argb::white);
    t.scrim = themeArgb(argb::scrim);
    t.veil = themeArgb(argb::veil);
    t.onSidebar = themeArgb(argb::white);
    t.sidebarSelectedText = themeArgb(argb::white);
    t.sidebarHover = themeArgb(argb::sidebarHover);
    t.sidebarPressed = themeArgb(argb::sidebarPressed);
    t.sidebarSelected = themeArgb(argb::sidebarSelected);
    t.sidebarScrollHandle = themeArgb(argb::sidebarScroll);
}

} // namespace

// Fills a fresh set in two stages: first the roles with a colour of their own, then those that
// copy another role. The copies are taken by value at that moment, so a role must be set before
// the line that copies it. Roles not assigned here, such as the profile header's, keep the values
// Tokens starts with.
Tokens lightTokens(const TextAdjust& adjust) {
    Tokens t;
    themeSharedRoles(t);
    t.fontFamily = QStringLiteral("Manrope");
    t.pageBackground = themeArgb(argb::page);
    t.primary = themeArgb(argb::seed);
    t.primaryTone = themeArgb(argb::brand);
    t.secondary = themeArgb(argb::cyan);
    t.surface = themeArgb(argb::white);
    t.error = themeArgb(argb::rose);
    // The deep blue on the cyan accent (chosen days and segments), 5.9:1; white reads 2:1 there.
    t.onSecondary = themeArgb(argb::seed);
    t.onSurface = themeArgb(argb::white);
    t.onPrimary = themeArgb(argb::white);
    // The workstation's text colour goes into this role alone. The primary colour, icons and
    // headings keep their blues, so an adjustment cannot recolour buttons or selections.
    t.text = adjust.primaryText.value_or(themeArgb(argb::seed));
    t.card = themeArgb(argb::white);
    t.cardRadius = 0;
    t.dialog = themeArgb(argb::white);
    t.dialogRadius = 16;
    t.dialogTitle = themeArgb(argb::brand);
    t.dialogTitleSize = 16;
    t.inputFill = themeArgb(argb::white);
    t.inputOutline = themeArgb(argb::outline);
    t.inputFocus = themeArgb(argb::focusCyan);
    t.inputError = themeArgb(argb::errorRed);
    t.inputHint = themeArgb(argb::hint);
    t.danger = themeArgb(argb::deepRed);
    t.badge = themeArgb(argb::deepRed);
    t.offline = themeArgb(argb::deepRed);
    t.focusFrame = themeArgb(argb::focusCyan);
    t.checkFill = themeArgb(argb::white);
    t.checkMark = themeArgb(argb::brand);
    t.divider = themeArgb(argb::outline);
    t.drawer = themeArgb(argb::white);
    t.datePicker = themeArgb(argb::white);
    t.tabIndicator = themeArgb(argb::brand);
    t.tabSelected = themeArgb(argb::brand);
    t.tabUnselected = themeArgb(argb::tabMuted);
    t.icon = themeArgb(argb::seed);

    // Copies the primary colour and not t.text, so this role does not follow the workstation's
    // text colour.
    t.onSurfaceText = t.primary;
    t.accent = t.secondary;
    t.heading = themeArgb(argb::heading);
    t.deepText = themeArgb(argb::deepBlue);
    t.mutedText = themeArgb(argb::muted);
    t.subtleText = themeArgb(argb::subtle);
    t.fieldHint = t.inputHint;
    t.grey = themeArgb(argb::grey);
    t.border = t.divider;
    t.tabBarBorder = themeArgb(argb::tabLine);
    t.cardBorder = themeArgb(argb::cardLine);
    t.outlineSoft = themeArgb(argb::quietLine);
    t.scrollHandle = themeArgb(argb::scrollBlue);
    t.shadow = themeArgb(argb::shadow);
    t.overlay = themeArgb(argb::overlay);
    t.disabledFill = themeArgb(argb::disabledFill);
    t.warning = themeArgb(argb::orange);
    t.success = themeArgb(argb::teal);
    t.tileFill = themeArgb(argb::tile);
    t.shimmerBase = themeArgb(argb::shimmerBase);
    t.shimmerHighlight = themeArgb(argb::shimmerHigh);
    t.chipFill = themeArgb(argb::infoTint);
    t.rowHighlight = themeArgb(argb::lightBlue);
    t.chipMark = themeArgb(argb::chipMark);
    // In each pair the strong colour for the text comes first and the pale ground second; the
    // toast rules read them as accent and tint.
    t.info = {themeArgb(argb::infoBlue), themeArgb(argb::infoTint)};
    t.positive = {t.success, themeArgb(argb::successTint)};
    t.caution = {t.warning, themeArgb(argb::warningTint)};
    // Takes the input error red, not the softer rose of t.error, so error toasts and field errors
    // share one colour.
    t.negative = {t.inputError, themeArgb(argb::errorTint)};
    t.inputErrorTint = themeArgb(argb::errorTint);
    t.sidebar = themeArgb(argb::brand);
    t.sidebarText = themeArgb(argb::sidebarText);
    t.sidebarBorder = t.border;
    t.hoverCard = themeArgb(argb::hoverGrey);
    t.onHoverCard = themeArgb(argb::white);
    t.figureTitle = themeArgb(argb::figureTitle);
    t.samplePage = themeArgb(argb::shimmerBase);
    // The offset is in points, as fontFor() takes the sizes: with an offset of 2, a style of 12
    // becomes 14. dialogTitleSize is no TextStyle and is not in the list, so dialog titles stay at
    // 16.
    for (TextStyle* s : {&t.headlineLarge, &t.titleLarge, &t.titleMedium, &t.titleSmall,
                         &t.bodyMedium, &t.bodySmall, &t.labelSmall})
        s->size += adjust.fontSizeOffset;
    return t;
}

// Built once at the first call and then shared, which works because it takes no adjustment: the
// stored font size and text colour do not reach the dark theme. As in lightTokens(), the copying
// roles come after the roles they copy.
const Tokens& darkTokens() {
    static const Tokens tokens = [] {
        Tokens t;
        themeSharedRoles(t);
        t.dark = true;
        t.compact = true;
        t.pageBackground = themeArgb(argb::darkPage);
        t.primary = themeArgb(argb::darkPrimary);
        t.primaryTone = themeArgb(argb::darkBrand);
        t.secondary = themeArgb(argb::darkSecondary);
        t.surface = themeArgb(argb::darkPage);
        t.error = themeArgb(argb::darkError);
        // The accent and brand fills are light in this theme, so the text on them, here and in
        // onPrimary, is the dark page colour where the light theme mostly has white.
        t.onSecondary = themeArgb(argb::darkPage);
        t.onSurface = themeArgb(argb::darkText);
        t.onPrimary = themeArgb(argb::darkPage);
        t.text = themeArgb(argb::darkText);
        t.card = themeArgb(argb::darkPage);
        t.dialog = themeArgb(argb::darkPage);
        t.dialogTitle = themeArgb(argb::darkText);
        t.inputFill = themeArgb(argb::darkPage);
        t.inputOutline = themeArgb(argb::darkOutline);
        t.inputFocus = themeArgb(argb::darkPrimary);
        t.inputError = themeArgb(argb::darkError);
        t.inputHint = themeArgb(argb::darkHint);
        // The brighter coral, since this red has to stand out against a dark page; the badges take
        // a deep red instead, because white text lies on them.
        t.danger = themeArgb(argb::coral);
        t.checkFill = themeArgb(argb::darkPage);
        t.checkMark = themeArgb(argb::darkPrimary);
        t.divider = themeArgb(argb::darkOutline);
        t.drawer = themeArgb(argb::darkPage);
        t.datePicker = themeArgb(argb::darkPage);
        t.tabIndicator = themeArgb(argb::darkPrimary);
        t.tabSelected = themeArgb(argb::darkPrimary);
        t.tabUnselected = themeArgb(argb::darkMuted);
        t.icon = themeArgb(argb::white);

        // Headings and deep text fall back to the plain light text here, as the deep blues of the
        // light theme would sink into the dark page.
        t.onSurfaceText = t.text;
        t.accent = t.secondary;
        t.heading = t.text;
        t.deepText = t.text;
        t.mutedText = themeArgb(argb::darkMuted);
        t.subtleText = themeArgb(argb::darkHint);
        t.fieldHint = themeArgb(argb::darkHint);
        t.grey = themeArgb(argb::darkGrey);
        t.border = t.divider;
        t.tabBarBorder = t.divider;
        t.cardBorder = themeArgb(argb::darkRaised);
        t.outlineSoft = t.divider;
        t.scrollHandle = themeArgb(argb::darkScroll);
        t.shadow = themeArgb(argb::darkShadow);
        t.overlay = themeArgb(argb::darkShadow);
        t.disabledFill = themeArgb(argb::darkRaised);
        t.warning = themeArgb(argb::darkWarning);
        t.success = themeArgb(argb::darkSuccess);
        t.tileFill = themeArgb(argb::darkRaised);
        t.shimmerBase = themeArgb(argb::darkRaised);
        t.shimmerHighlight = themeArgb(argb::darkOutline);
        t.chipFill = themeArgb(argb::darkRaised);
        t.rowHighlight = themeArgb(argb::darkInfoTint);
        t.chipMark = themeArgb(argb::darkOutline);
        t.info = {themeArgb(argb::darkInfo), themeArgb(argb::darkInfoTint)};
        t.positive = {t.success, themeArgb(argb::darkSuccessTint)};
        t.caution = {t.warning, themeArgb(argb::darkWarningTint)};
        t.negative = {t.inputError, themeArgb(argb::darkErrorTint)};
        t.inputErrorTint = themeArgb(argb::darkErrorTint);
        t.sidebar = themeArgb(argb::darkSidebar);
        t.sidebarText = themeArgb(argb::darkSidebarText);
        t.sidebarBorder = t.border;
        t.figureTitle = t.mutedText;
        t.focusFrame = themeArgb(argb::darkInfo);
        t.hoverCard = themeArgb(argb::darkRaised);
        t.onHoverCard = t.text;
        // The profile header and the templates column: raised boxes with light text.
        t.profileTitle = t.primary;
        t.profileBlock = themeArgb(argb::darkRaised);
        t.onProfileBlock = t.text;
        t.categoryBadge = themeArgb(argb::darkInfo);
        t.categoryBadgeBorder = t.divider;
        t.onCategoryBadge = t.surface;
        t.consentGiven = t.success;
        t.consentMissing = t.error;
        t.onConsentMissing = t.surface;
        t.statusLight = themeArgb(argb::darkInfoTint);
        t.onStatusLight = themeArgb(argb::darkInfo);
        t.templateColumn = themeArgb(argb::darkSidebar);
        t.templateHeading = t.primary;
        t.templateFilled = themeArgb(argb::darkSuccessTint);
        t.onTemplateFilled = t.success;
        t.brandText = t.primary;
        t.badge = themeArgb(argb::darkBadge);
        t.offline = themeArgb(argb::darkBadge);
        t.samplePage = themeArgb(argb::darkRaised);
        t.gaugeTrack = themeArgb(argb::darkRaised);
        t.vitalSplitter = t.divider;
        return t;
    }();
    return tokens;
}

// Replaces the alpha, from 0 to 255, and does not multiply it: a colour that was already
// translucent ends up at exactly the given value. 102 gives 40 %.
QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

QString css(const QColor& color) { return themeCss(color); }

// Writes the widget's whole own stylesheet, so it drops anything set there before, including what
// setDataColours() wrote. Without an ink the sheet is emptied and the application's rules decide
// the colour again.
void setDataInk(QWidget* widget, const std::optional<QColor>& ink) {
    widget->setStyleSheet(ink ? QStringLiteral("color: %1;").arg(themeCss(*ink)) : QString());
    // Its properties may have changed with it: the stylesheet's rules are matched again.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// Like setDataInk(), this replaces the widget's whole own stylesheet. The ink is kept as given and
// the fill gives way. The choice depends on the current surface colour, so it has to be made again
// after a change of theme.
void setDataColours(QWidget* widget, const QColor& fill, const QColor& ink) {
    // A fill the ink does not read on is drawn in a shade of it that it reads on.
    const QColor ground = over(fill, current().surface);
    // Contrast is measured on the mixed, opaque ground, because contrastRatio() does not look at
    // the alpha of a background. A fill that passes is written with its own alpha; one that fails
    // is replaced by an opaque shade of the mixed ground.
    const QColor shown = contrastRatio(ink, ground) >= kDataInkContrast ? fill : readableFill(current(), ground, ink);
    widget->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(themeCss(shown), themeCss(ink)));
}

// Gives one frame its own resting border colour, or with none returns it to the application's
// rules. The rules select by object name, so the frame needs one before the call. The colours are
// written out as they are now, so a change of theme needs another call.
void setFieldBorder(QWidget* frame, const std::optional<QColor>& idle) {
    if (!idle) {
        frame->setStyleSheet(QString());
        return;
    }
    const Tokens& t = current();
    // A widget's own stylesheet outranks the application's, so the idle colour alone would also
    // hide the error and focus borders; that is why both are repeated here. The two have equal
    // weight and the later one wins: a frame that is both in error and focused shows the focus
    // colour.
    frame->setStyleSheet(QStringLiteral("#%1 { border-color: %2; } #%1[error=\"true\"] { border-color: %3; }"
                                        " #%1[focused=\"true\"] { border-color: %4; }")
                             .arg(frame->objectName(), themeCss(*idle), themeCss(t.inputError), themeCss(t.focusFrame)));
}

// Gives the ratio between the lighter and the darker luminance, from 1 for equal colours to 21 for
// black on white: (1 + 0.05) / (0 + 0.05). The background counts as opaque whatever its alpha, so
// a translucent one has to go through over() first.
double contrastRatio(const QColor& text, const QColor& background) {
    // Undoes the gamma of one channel, from 0 to 1, since luminances add up correctly only in
    // linear light: a channel of 0.5 carries about 0.21 of the light of a full one.
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&](double r, double g, double b) {
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const QColor bg = background.toRgb();
    const QColor fg = text.toRgb();
    const double a = fg.alphaF();
    // The text is mixed with the background before it is measured, as it will look on screen.
    // Black at half opacity on white is measured as mid grey and reaches about 4 instead of 21;
    // fully transparent text gives 1.
    const double front = luminance(a * fg.redF() + (1 - a) * bg.redF(), a * fg.greenF() + (1 - a) * bg.greenF(),
                                   a * fg.blueF() + (1 - a) * bg.blueF());
    const double back = luminance(bg.redF(), bg.greenF(), bg.blueF());
    // Largest over smallest, so light text on dark and dark text on light give the same ratio; the
    // 0.05 also keeps the divisor above zero for black.
    return (std::max(front, back) + 0.05) / (std::min(front, back) + 0.05);
}

// Mixes a translucent colour into its ground and returns an opaque one; the alpha of the ground is
// ignored. Black with alpha 102 over white leaves 0.6 of each channel, a grey of 153.
QColor over(const QColor& top, const QColor& ground) {
    const QColor f = top.toRgb(), g = ground.toRgb();
    const double a = f.alphaF();
    return QColor::fromRgbF(float(a * f.redF() + (1 - a) * g.redF()), float(a * f.greenF() + (1 - a) * g.greenF()),
                            float(a * f.blueF() + (1 - a) * g.blueF()));
}

// Returns the ink untouched, alpha included, when it reads on the ground, and otherwise an opaque
// shade of it. Here the ground is fixed and the text moves; readableFill() does the reverse. The
// ground should be opaque, as its alpha is not looked at.
QColor readableInk(const Tokens& tokens, const QColor& ink, const QColor& ground) {
    if (contrastRatio(ink, ground) >= kDataInkContrast) return ink;
    // In steps, keeping the hue, until the text reads: lighter in the dark theme, and in the light
    // one away from the ground (darker on a ground white reads less on than black, else lighter).
    QColor shade = over(ink, ground).toHsl();
    const float hue = shade.hslHueF(), saturation = shade.hslSaturationF();
    // White against a ground has the higher ratio when the ground is dark, so the ink gets lighter
    // there. On a white ground white gives 1 and black 21, so it gets darker.
    const bool lighten = tokens.dark || contrastRatio(QColor(Qt::white), ground) > contrastRatio(QColor(Qt::black), ground);
    const float step = lighten ? 0.02f : -0.02f;
    const float start = shade.lightnessF();
    // Fifty steps of 0.02 cover the whole range of lightness, so the end is reached from any
    // start; the clamp holds the value there. An ink of lightness 0.30 that must lighten tries
    // 0.32, 0.34 and so on, and is at 1.0 from step 35.
    for (int i = 0; i <= 50; ++i) {
        shade = QColor::fromHslF(hue, saturation, std::clamp(start + float(i) * step, 0.0f, 1.0f));
        if (contrastRatio(shade, ground) >= kDataInkContrast) return shade.toRgb();
    }
    // No shade on the way was enough, so the end of the scale is returned: lightness 1 is white
    // and 0 is black whatever the hue. The wanted contrast is not guaranteed in this case.
    return QColor::fromHslF(hue, saturation, lighten ? 1.0f : 0.0f).toRgb();
}

// Keeps the ink and moves the fill. The fill is measured as if opaque, and a changed fill comes
// back opaque, so setDataColours() passes the mixed ground and not the raw colour.
QColor readableFill(const Tokens&, const QColor& fill, const QColor& ink) {
    if (contrastRatio(ink, fill) >= kDataInkContrast) return fill;
    // Away from the ink in steps, keeping the hue: darker under a light text, lighter under a
    // dark one, until the text reads.
    const float step = ink.toHsl().lightnessF() > fill.toHsl().lightnessF() ? -0.02f : 0.02f;
    QColor shade = fill.toHsl();
    const float hue = shade.hslHueF(), saturation = shade.hslSaturationF();
    // Starts one step away, since the fill itself has just failed. Under white text a fill of
    // lightness 0.60 tries 0.58, then 0.56, and the first shade that reads is taken, which keeps
    // it as near to the original as the steps allow.
    for (float lightness = shade.lightnessF() + step; lightness > 0.0f && lightness < 1.0f; lightness += step) {
        shade = QColor::fromHslF(hue, saturation, lightness);
        if (contrastRatio(ink, shade) >= kDataInkContrast) return shade.toRgb();
    }
    // The loop stops short of both ends, so black or white is returned here when nothing in
    // between was enough.
    return QColor::fromHslF(hue, saturation, step < 0 ? 0.0f : 1.0f).toRgb();
}

// QMargins takes left, top, right, bottom: the wider xl goes to the sides and lg above and below.
// The steps come from a fresh Spacing, not from the current tokens, so the padding does not depend
// on the theme.
QMargins buttonPadding() {
    const Spacing space;
    return QMargins(space.xl, space.lg, space.xl, space.lg);
}

QMargins margins(int step) { return QMargins(step, step, step, step); }
// Horizontal comes first, which is the reverse of the order in a stylesheet's two-value padding.
QMargins margins(int horizontal, int vertical) { return QMargins(horizontal, vertical, horizontal, vertical); }

QMargins cardPadding() {
    const Spacing space;
    return margins(space.lg, space.sm);
}

// The standard brand colour stands for "as the theme has it": it gives the brand blue in the light
// theme and the dark side bar grey in the dark one. Another colour is returned unchanged in both
// themes. The comparison includes the alpha byte, so the brand colour with a different alpha
// counts as another colour.
QColor sidebarBackground(quint32 holderColor) {
    return holderColor == argb::brand ? current().sidebar : themeArgb(holderColor);
}

// Created at the first use and left alive until the process ends, so widgets that are destroyed
// late do not meet a notifier that is already gone.
ThemeNotifier& ThemeNotifier::instance() {
    static ThemeNotifier* notifier = new ThemeNotifier;
    return *notifier;
}

// Runs the restyling once at once and then after each change of theme, so a caller needs no
// separate first call. The connection ends with the context object; whatever the function captures
// must live at least as long. The direct call has to come before the move, which empties the
// function.
void follow(QObject* context, std::function<void()> restyle) {
    restyle();
    QObject::connect(&ThemeNotifier::instance(), &ThemeNotifier::changed, context, std::move(restyle));
}

// Setting a role without a colour group sets it for active, inactive and disabled widgets alike,
// so the palette does not grey out disabled ones. It serves what reads the palette directly; where
// the stylesheet names a colour, that one wins.
QPalette buildPalette(const Tokens& t) {
    QPalette p;
    p.setColor(QPalette::Window, t.pageBackground);
    p.setColor(QPalette::WindowText, t.text);
    p.setColor(QPalette::Base, t.inputFill);
    p.setColor(QPalette::AlternateBase, t.pageBackground);
    p.setColor(QPalette::Text, t.text);
    p.setColor(QPalette::PlaceholderText, t.inputHint);
    p.setColor(QPalette::Button, t.surface);
    p.setColor(QPalette::ButtonText, t.text);
    p.setColor(QPalette::BrightText, t.error);
    // The selection is filled with the brand tone and its text is onPrimary, so these two tokens
    // must keep reading on each other in both themes.
    p.setColor(QPalette::Highlight, t.primaryTone);
    p.setColor(QPalette::HighlightedText, t.onPrimary);
    p.setColor(QPalette::Link, t.secondary);
    p.setColor(QPalette::ToolTipBase, t.surface);
    p.setColor(QPalette::ToolTipText, t.text);
    p.setColor(QPalette::Mid, t.divider);
    p.setColor(QPalette::Dark, t.divider);
    return p;
}

// With a family, DejaVu Sans stands behind it for missing characters, and for the case that the
// font files were not found. Without one, the font keeps the family of the application's default.
QFont fontFor(const Tokens& t, const TextStyle& s) {
    QFont f;
    if (!t.fontFamily.isEmpty()) f.setFamilies({t.fontFamily, QStringLiteral("DejaVu Sans")});
    // The size is in points and must stay above zero, which also limits how far a negative
    // font-size offset may go.
    f.setPointSizeF(s.size);
    f.setWeight(static_cast<QFont::Weight>(s.weight));
    // Absolute spacing adds the value in pixels between letters; the percentage type would read
    // the same number as a share of the letter's width.
    f.setLetterSpacing(QFont::AbsoluteSpacing, s.spacing);
    return f;
}

namespace {

// The text fields of the design system (objectNames of ui/common's fields).
QString themeFieldRules(const Tokens& t) {
    // In these rules each arg() call fills the lowest numbers still open, at each place where they
    // occur, and a call with several strings fills as many. The chain must therefore follow the
    // numbers, not the order in which they appear in the text.
    QString css;
    // The resting border has the colour of the fill and so is not seen, but it takes up its 2 px.
    // An invalid or focused field changes the colour alone and its content does not move.
    css += QStringLiteral("QFrame#inputFrame { background: %1; border-radius: %2px; border: 2px solid %3; }\n"
                          "QFrame#inputFrame[disabled=\"true\"] { background: %4; border-color: %4; }\n"
                          "QFrame#inputFrame[invalid=\"true\"] { border-color: %5; }\n")
               .arg(themeCss(t.inputFill))
               .arg(t.radius.sm)
               .arg(themeCss(t.inputFill), themeCss(t.pageBackground), themeCss(t.danger));
    css += QStringLiteral("QFrame#formFieldFrame { background: %1; border-radius: %2px; border: 1px solid %3; }\n"
                          "QFrame#formFieldFrame[disabled=\"true\"] { background: %4; }\n")
               .arg(themeCss(t.inputFill))
               .arg(t.inputRadius)
               .arg(themeCss(t.inputOutline), themeCss(withAlpha(t.border, 102)));
    // An invalid field colours the outer frame, which shows as a band below the input, with the
    // message on it in white. The padding keeps the band's lower edge clear of the message.
    css += QStringLiteral("QFrame#customFieldInput { background: %1; border-radius: %2px; border: 1px solid %3; }\n"
                          "QFrame#customFieldFrame { background: transparent; }\n"
                          "QFrame#customFieldFrame[invalid=\"true\"] { background: %4; border-radius: %2px;"
                          " padding-bottom: %5px; }\n"
                          "QLabel#customFieldError { color: %6; }\n")
               .arg(themeCss(t.inputFill))
               .arg(t.radius.lg)
               .arg(themeCss(t.border), themeCss(t.inputError))
               .arg(t.space.xs + t.space.hairline)
               .arg(themeCss(t.onBadge));
    // The general rule in buildStyleSheet() gives line and text edits a fill, border and padding.
    // Inside these frames the frame draws the box, and without this rule there would be a second
    // box within it. The frame's name in the selector gives it more weight, so the order of the
    // two does not matter.
    css += QStringLiteral("QFrame#inputFrame QLineEdit, QFrame#inputFrame QPlainTextEdit,"
                          " QFrame#formFieldFrame QLineEdit, QFrame#formFieldFrame QPlainTextEdit,"
                          " QFrame#customFieldInput QLineEdit, QFrame#customFieldInput QPlainTextEdit,"
                          " QLineEdit[role=\"bareInput\"]"
                          " { background: transparent; border: none; padding: 0px; }\n");
    css += QStringLiteral("QFrame#inputErrorBox { background: %1; border-radius: %2px; }\n"
                          "QFrame#inputErrorMark { background: %3; border-radius: 10px; }\n"
                          "QLabel#inputErrorText { color: %3; }\n"
                          "QLabel#fieldError { color: %3; padding-top: %4px; }\n")
               .arg(themeCss(t.inputErrorTint))
               .arg(t.radius.sm)
               .arg(themeCss(t.inputError))
               .arg(t.space.xs);
    // These two are line edits without a frame around them, so their focus border below hangs on
    // the :focus state and not on the focused property.
    css += QStringLiteral("QLineEdit#regNumFirstLetter, QLineEdit#regNumSecondLetter { background: %1;"
                          " border: 1px solid %2; border-radius: %3px; }\n")
               .arg(themeCss(t.pageBackground), themeCss(t.border))
               .arg(t.radius.md);
    css += QStringLiteral("QFrame#autocompleteFrame { background: %1; border: 1px solid %2; border-radius: %3px; }\n"
                          "QFrame#autocompleteFrame[disabled=\"true\"] { background: %4; }\n"
                          "QFrame#autocompleteFrame QLineEdit { background: transparent; border: none; padding: 0px; }\n")
               .arg(themeCss(t.inputFill), themeCss(t.inputOutline))
               .arg(t.inputRadius)
               .arg(themeCss(t.pageBackground));
    // The frame of the field that holds the keyboard focus (focus_frame.h), after the rules above.
    css += QStringLiteral("QFrame#inputFrame[focused=\"true\"], QFrame#formFieldFrame[focused=\"true\"],"
                          " QFrame#customFieldInput[focused=\"true\"], QFrame#autocompleteFrame[focused=\"true\"],"
                          " QFrame#tableSearchField[focused=\"true\"] { border-color: %1; }\n"
                          "QLineEdit#regNumFirstLetter:focus, QLineEdit#regNumSecondLetter:focus { border-color: %1; }\n")
               .arg(themeCss(t.focusFrame));
    return css;
}

// The appointment calendar's cells and the hover card of a booked one; a payment status takes
// its colour from the payment status table.
QString themeCalendarCellRules(const Tokens& t) {
    namespace a = appointment;
    // The colours of the palettes are taken with in(t.dark), not by their plain conversion, which
    // would ask the current theme. The rules thus fit the tokens passed in even if those are not
    // the ones in use.
    QString css;
    // The payment entry is the colour for a status that the table does not list. The rules further
    // down match on two properties, weigh more, and so replace it for each code in the table.
    const std::pair<const char*, QColor> roles[] = {
        {"booked", themeArgb(a::onBookedCell.in(t.dark))},   {"fulfilled", themeArgb(a::fulfilledText.in(t.dark))},
        {"free", themeArgb(a::activeText.in(t.dark))},       {"dimmed", themeArgb(a::passedText.in(t.dark))},
        {"hover", t.onHoverCard},                 {"payment", t.onHoverCard},
    };
    for (const auto& [role, color] : roles)
        css += QStringLiteral("QLabel[calendarCell=\"%1\"] { color: %2; background: transparent; }\n")
                   .arg(QLatin1String(role), themeCss(color));
    css += QStringLiteral("QLabel[calendarCell=\"badge\"] { color: %1; background: %2; }\n")
               .arg(themeCss(themeArgb(a::onDurationBadge.in(t.dark))), themeCss(themeArgb(a::durationBadge.in(t.dark))));
    // Within this loop argb is the colour of the row and hides the namespace of the same name.
    for (const auto& [code, argb] : paymentStatusColor().rows())
        css += QStringLiteral("QLabel[calendarCell=\"payment\"][paymentStatus=\"%1\"] { color: %2; }\n")
                   .arg(QString::fromStdString(code), themeCss(themeArgb(argb)));
    return css;
}

// The frame: tab bar, banner, header badges and panels, list tiles.
QString themeFrameRules(const Tokens& t) {
    QString css;
    // The tinted chip uses ink, which is black in both themes, while the other two states change
    // with the theme.
    css += QStringLiteral("QWidget#tabBar { background: %1; border-bottom: 1px solid %2; }\n"
                          "QScrollArea#tabStripScroll, QWidget#tabStrip { background: transparent; }\n"
                          "QLabel[chipState=\"current\"] { color: %3; background: transparent; }\n"
                          "QLabel[chipState=\"other\"] { color: %4; background: transparent; }\n"
                          "QLabel[chipState=\"tinted\"] { color: %5; background: transparent; }\n")
               .arg(themeCss(t.surface), themeCss(t.tabBarBorder), themeCss(t.primaryTone), themeCss(t.mutedText),
                    themeCss(t.ink));
    // Without the property, or with any other value, the banner has the online colour;
    // offline="true" switches it to red. The white text is shared, so both grounds have to carry
    // it.
    css += QStringLiteral("QLabel#offlineBanner { background: %1; color: %3; }\n"
                          "QLabel#offlineBanner[offline=\"true\"] { background: %2; }\n")
               .arg(themeCss(t.online), themeCss(t.offline), themeCss(t.onBadge));
    css += QStringLiteral("QLabel[role=\"countBadge\"] { background: %1; color: %2; }\n"
                          "QLabel#failedRequestBadge { background: %1; color: %2; border-radius: 8px; padding: 0px; }\n"
                          "QWidget#messengerTileBadge { background: %3; border-radius: 5px; }\n")
               .arg(themeCss(t.badge), themeCss(t.onBadge), themeCss(t.primaryTone));
    css += QStringLiteral("QLabel#notificationTileTitle, QLabel#messengerTileName { color: %1; background: transparent; }\n"
                          "QLabel#messengerTileTime { color: %2; background: transparent; }\n"
                          "QLabel#messengerTileSubtitle { color: %3; background: transparent; }\n")
               .arg(themeCss(t.heading), themeCss(t.grey), themeCss(t.subtleText));
    // The side bar and the widgets in it get no fill, so that the colour painted under them shows
    // through. The scroll bar loses its arrow buttons through their zero height, and the handle
    // stays at least 24 px long, so it can still be gripped in a long menu.
    css += QStringLiteral("QFrame#sideBar, QFrame#sideBar QWidget { background: transparent; }\n"
                          "QScrollArea#sideBarMenu QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 0; }\n"
                          "QScrollArea#sideBarMenu QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
                          " min-height: 24px; }\n"
                          "QScrollArea#sideBarMenu QScrollBar::add-line:vertical,"
                          " QScrollArea#sideBarMenu QScrollBar::sub-line:vertical { height: 0; }\n"
                          "QScrollArea#sideBarMenu QScrollBar::add-page:vertical,"
                          " QScrollArea#sideBarMenu QScrollBar::sub-page:vertical { background: transparent; }\n")
               .arg(themeCss(t.sidebarScrollHandle));
    css += QStringLiteral("QLabel#loginGreeting, QLabel#loginTitle { color: %1; }\n"
                          "QLabel#loginToday { color: %2; }\n"
                          "QLabel#loginDate { color: %3; }\n"
                          "QFrame#loginCard { background: %4; border: 1px solid %5; border-radius: %6px; }\n")
               .arg(themeCss(t.primary), themeCss(t.mutedText), themeCss(t.primaryTone), themeCss(t.surface),
                    themeCss(t.cardBorder))
               .arg(t.radius.xl);
    css += QStringLiteral("QWidget#splashScreen { background: %1; }\n"
                          "QLabel#textSample { color: %2; background: transparent; }\n")
               .arg(themeCss(t.surface), themeCss(t.deepText));
    // The second rule has the extra property and so more weight: a dialog changes the corner
    // radius alone and keeps the fill of the first.
    css += QStringLiteral("QFrame#modalPanel { background: %1; border-radius: %2px; }\n"
                          "QFrame#modalPanel[kind=\"dialog\"] { border-radius: %3px; }\n"
                          "QLabel[role=\"popupHeading\"] { color: %4; }\n")
               .arg(themeCss(t.dialog))
               .arg(t.radius.lg)
               .arg(t.dialogRadius)
               .arg(themeCss(t.primaryTone));
    css += QStringLiteral("QScrollArea#dialogBody QScrollBar:vertical { width: 8px; background: transparent; }\n"
                          "QScrollArea#dialogBody QScrollBar::handle:vertical { background: %1; border-radius: 4px;"
                          " min-height: 24px; }\n"
                          "QScrollArea#dialogBody QScrollBar::add-line:vertical,"
                          " QScrollArea#dialogBody QScrollBar::sub-line:vertical { height: 0px; }\n")
               .arg(themeCss(t.scrollHandle));
    css += QStringLiteral("QLabel#appCounter { color: %1; }\n").arg(themeCss(t.primaryTone));
    css += QStringLiteral("QLabel#noteCounter { color: %1; }\n"
                          "QLabel#noteCounter[reached=\"true\"] { color: %2; }\n")
               .arg(themeCss(t.grey), themeCss(t.primaryTone));
    // Leaves 30 px free before the text. The object name outweighs the general input rule, whose
    // padding would apply otherwise.
    css += QStringLiteral("QLineEdit#patientSearchInput { padding: 0px %1px 0px 30px; }\n").arg(t.space.sm);
    // Each name must equal the part of the toastType property after "ToastType."; a toast with
    // "ToastType.success" is drawn in the colours of t.positive. A kind that is missing here gets
    // neither box nor text colour from these rules.
    const std::pair<const char*, const StatusColor*> toastKinds[] = {
        {"info", &t.info}, {"success", &t.positive}, {"warning", &t.caution}, {"error", &t.negative}};
    for (const auto& [kind, colour] : toastKinds)
        css += QStringLiteral("QWidget[toastType=\"ToastType.%1\"] QFrame#toastBox { background: %2; border-radius: %3px; }\n"
                              "QWidget[toastType=\"ToastType.%1\"] QLabel#toastHeadline,"
                              " QWidget[toastType=\"ToastType.%1\"] QLabel#toastDetail { color: %4; }\n")
                   .arg(QLatin1String(kind), themeCss(colour->tint))
                   .arg(t.radius.lg)
                   .arg(themeCss(colour->accent));
    // The two child steps reach the viewport and the content widget inside it, and no deeper, so
    // cards within the content keep their fills.
    css += QStringLiteral("QScrollArea[role=\"clearScroll\"], QScrollArea[role=\"clearScroll\"] > QWidget > QWidget"
                          " { background: transparent; }\n");
    return css;
}

} // namespace

// Joins the rules from the general to the particular. Where two rules weigh the same the later one
// wins, so the order of the parts matters: field, frame and widget rules come after the plain
// widget types. It depends on the tokens passed in, not on the current ones, as far as the rules
// here go.
QString buildStyleSheet(const Tokens& t) {
    const QString family =
        t.fontFamily.isEmpty() ? QString() : QStringLiteral("font-family: \"%1\";").arg(t.fontFamily);
    QString css;
    // Reaches each widget, so this is where the workstation's text colour takes effect; a rule
    // with its own colour overrides it by weight or by coming later.
    css += QStringLiteral("QWidget { color: %1; %2 }\n").arg(themeCss(t.text), family);
    css += themeCalendarCellRules(t);
    css += QStringLiteral("QMainWindow, QStackedWidget#routerStack { background: %1; }\n")
               .arg(themeCss(t.pageBackground));
    css += QStringLiteral("QFrame[card=\"true\"] { background: %1; border-radius: %2px; margin: 0; }\n")
               .arg(themeCss(t.card))
               .arg(t.cardRadius);
    css += QStringLiteral("QDialog { background: %1; border-radius: %2px; }\n")
               .arg(themeCss(t.dialog))
               .arg(t.dialogRadius);
    // The weight is that of the large headline, but the size is a token of its own, which the
    // font-size offset leaves alone.
    css += QStringLiteral("QLabel[role=\"dialogTitle\"] { color: %1; font-size: %2pt; font-weight: %3; }\n")
               .arg(themeCss(t.dialogTitle))
               .arg(t.dialogTitleSize)
               .arg(t.headlineLarge.weight);
    css += QStringLiteral("QLabel[role=\"headline\"] { font-size: %1pt; font-weight: %2; }\n")
               .arg(t.headlineLarge.size)
               .arg(t.headlineLarge.weight);
    css += QStringLiteral("QLabel[role=\"title\"] { font-size: %1pt; font-weight: %2; }\n")
               .arg(t.titleLarge.size)
               .arg(t.titleLarge.weight);
    css += QStringLiteral("QLabel[role=\"bodySmall\"] { font-size: %1pt; font-weight: %2; }\n")
               .arg(t.bodySmall.size)
               .arg(t.bodySmall.weight);
    const QString inputs = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDateEdit");
    // The four paddings follow the stylesheet order: top, right, bottom, left.
    css += QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: %4px; "
                          "padding: %5px %6px %7px %8px; }\n")
               .arg(inputs, themeCss(t.inputFill), themeCss(t.inputOutline))
               .arg(t.inputRadius)
               .arg(t.inputPadTop)
               .arg(t.inputPadRight)
               .arg(t.inputPadBottom)
               .arg(t.inputPadLeft);
    css += QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, "
                          "QSpinBox:focus, QDateEdit:focus { border-color: %1; }\n")
               .arg(themeCss(t.focusFrame));
    // The property outweighs the plain type rule above, so an input in error gets the red border.
    // A type with :focus outweighs the property in turn, so the same input shows the focus colour
    // while it is being edited, and red again afterwards.
    css += QStringLiteral("*[error=\"true\"] { border-color: %1; }\n"
                          "QLabel[role=\"errorText\"] { color: %1; }\n")
               .arg(themeCss(t.inputError));
    // No tick image is set: a checked box is filled with the colour of its border.
    css += QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; background: %1; "
                          "border: 1px solid %2; border-radius: 2px; }\n"
                          "QCheckBox::indicator:checked { background: %2; }\n"
                          "QCheckBox::indicator:focus { border-color: %3; }\n")
               .arg(themeCss(t.checkFill), themeCss(t.checkMark), themeCss(t.focusFrame));
    // A message's body lies on its bubble's colour; a notification's is a grey line of text.
    css += QStringLiteral("QTextEdit#msgBody, QTextEdit#msgNotificationBody { background: transparent; border: none; "
                          "padding: 0px; } QTextEdit#msgBody { color: %1; } QTextEdit#msgNotificationBody { color: %2; }\n")
               .arg(themeCss(QColor::fromRgba(messaging::bubbleText.in(t.dark))), themeCss(t.grey));
    // 4 and 5 are the values of QFrame::HLine and QFrame::VLine, so this colours separator lines
    // and leaves other frames alone.
    css += QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: %1; }\n")
               .arg(themeCss(t.divider));
    css += QStringLiteral("QTabBar::tab { color: %1; } QTabBar::tab:selected { color: %2; "
                          "border-bottom: 2px solid %3; }\n")
               .arg(themeCss(t.tabUnselected), themeCss(t.tabSelected), themeCss(t.tabIndicator));
    css += QStringLiteral("QCalendarWidget, QWidget[role=\"drawer\"] { background: %1; }\n")
               .arg(themeCss(t.drawer));
    css += themeFieldRules(t);
    css += themeFrameRules(t);
    css += widgetRules(t);
    // The data table's header search, page buttons and summary.
    css += QStringLiteral("QFrame#tableSearchField { background: %1; border: 1px solid %2; border-radius: %3px; }\n"
                          "QFrame#tableSearchField QLineEdit { border: none; background: transparent; padding: 2px 0px; }\n"
                          "QToolButton#tableSearchOperator, QToolButton#tableSummaryFunction { color: %4; }\n")
               .arg(themeCss(t.inputFill), themeCss(t.inputOutline))
               .arg(t.inputRadius)
               .arg(themeCss(t.primaryTone));
    css += QStringLiteral("QFrame#tableSearchField[focused=\"true\"] { border-color: %1; }\n").arg(themeCss(t.focusFrame));
    // The current page is marked by swapping the parts: deep text becomes the fill, with onPrimary
    // on it. That holds in both themes, as deep text is dark with white in the light one and light
    // with the page colour in the dark one.
    css += QStringLiteral("QToolButton#tablePageButton { border: none; border-radius: 5px; padding: 4px 6px; color: %1; }\n"
                          "QToolButton#tablePageButton[current=\"true\"] { background: %2; color: %3; }\n"
                          "QLabel#tablePageEllipsis { color: %1; }\n")
               .arg(themeCss(withAlpha(t.deepText, kFadedAlpha)), themeCss(t.deepText), themeCss(t.onPrimary));
    // The tab strip of kept-alive pages (TabsWidget).
    css += QStringLiteral("QWidget#tabsWidgetStrip { background: %1; }\n"
                          "QTabBar#tabsWidgetBar { background: transparent; }\n"
                          "QTabBar#tabsWidgetBar::tab { color: %2; background: transparent; padding: %4px %5px;"
                          " border: none; border-bottom: 2px solid transparent; }\n"
                          "QTabBar#tabsWidgetBar::tab:selected { color: %3; border-bottom: 2px solid %6; }\n")
               .arg(themeCss(t.pageBackground), themeCss(t.inputHint), themeCss(t.tabSelected))
               .arg(t.space.m)
               .arg(t.space.lg)
               .arg(themeCss(t.secondary));
    return css;
}

// Registers the font files once per process and returns how many were accepted. The result is kept
// even when it is zero, so files that appear later are not picked up. It needs a running
// application object, as Qt's font database does.
int loadFonts() {
    static const int loaded = [] {
        int count = 0;
        const QStringList dirs = {builtAssetRoot() + QStringLiteral("/fonts"),
                                  sourceAssetRoot() + QStringLiteral("/fonts")};
        for (const QString& dirPath : dirs) {
            const QDir dir(dirPath);
            for (const QString& name : dir.entryList({QStringLiteral("Manrope*.ttf")}, QDir::Files))
                if (QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0) ++count;
            // The second folder is a fallback: it is searched when the first gave no usable font,
            // so the same files are not registered twice.
            if (count > 0) break;
        }
        return count;
    }();
    return loaded;
}

// Installs a complete token set, without checking whether it is already in use. The order matters:
// fonts are registered before the font is set, the style comes before the palette and the
// stylesheet, and the tokens are replaced before anything that reads current() runs.
void apply(QApplication& app, const Tokens& tokens) {
    loadFonts();
    // The application takes ownership of the new style. Setting it is skipped when Fusion is
    // already there, as a new style means polishing the widgets again.
    if (app.style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    trackFocusFrames();
    trackPlaceholders();
    // Overwrites the shared set in place, so references obtained from current() earlier show the
    // new theme from here on.
    themeCurrent() = tokens;
    themeApplied() = ThemeApplied{};  // tokens of the caller's: the next apply(mode) applies again
    QApplication::setPalette(buildPalette(tokens));
    QApplication::setFont(fontFor(tokens, tokens.bodyMedium));
    app.setStyleSheet(buildStyleSheet(tokens));
    // Sent after palette, font and stylesheet are in place, so a listener that measures or
    // restyles widgets works with the finished theme.
    emit ThemeNotifier::instance().changed();
    // Painted widgets read the tokens when they paint.
    for (QWidget* widget : QApplication::allWidgets()) widget->update();
}

// Builds a record of what is wanted and returns at once if it equals the last one, so settings
// changes and repeated calls cost little.
void apply(QApplication& app, EThemeMode mode, const TextAdjust& adjust) {
    const bool dark = mode == EThemeMode::dark;
    // The dark theme takes no adjustments, so they are left out of its record. A new font size is
    // a change in the light theme and leads to a restyling; in the dark theme the record stays
    // equal and nothing happens.
    ThemeApplied wanted{true, dark, dark ? 0 : adjust.fontSizeOffset, std::nullopt};
    if (!dark && adjust.primaryText) wanted.primaryText = adjust.primaryText->rgba();
    if (themeApplied() == wanted) return;
    apply(app, dark ? darkTokens() : lightTokens(adjust));
    // Has to follow the call above, which clears the record; set before it, the record would be
    // lost and the same mode applied anew each time.
    themeApplied() = wanted;
}

// The usual way in: it starts following the stored settings at the first call and then applies the
// mode with what is stored now. Later changes arrive through that listener, which keeps the mode
// that is current at the time.
void apply(QApplication& app, EThemeMode mode) {
    followStoredTextAdjust(app);
    apply(app, mode, storedTextAdjust());
}

// Returns the live set and not a copy. A reference kept across an apply() changes its values; code
// that needs the old colours must copy them.
const Tokens& current() { return themeCurrent(); }

// Picks the light or dark value at the moment of conversion. A number stored from it stays with
// the old theme, so convert when painting or inside a function passed to follow().
ThemedArgb::operator std::uint32_t() const { return in(current().dark); }

} // namespace his::theme

#include "moc_theme.cpp"
