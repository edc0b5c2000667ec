#pragma once

// The two themes of the workstation, built from one token table each, turned into a palette
// and one application stylesheet.

#include <functional>
#include <optional>

#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPalette>
#include <QString>

#include "core/app/theme_mode.h"

class QApplication;
class QFont;
class QWidget;

namespace his::theme {

// One text style: size in points, weight (100..900), letter spacing in pixels.
struct TextStyle {
    double size = 14;
    int weight = 500;
    double spacing = 0;
};

// The spacing scale of layouts, in pixels: margins, gaps and paddings take one of these.
struct Spacing {
    int hairline = 1;
    int xxs = 2;
    int xs = 4;
    int s = 6;
    int sm = 8;
    int m = 10;
    int md = 12;
    int lg = 16;
    int xl = 24;
    int xxl = 32;
    int xxxl = 48;
};

// Corner radii, in pixels.
struct Radius {
    int xs = 2;
    int sm = 4;
    int md = 6;
    int lg = 8;
    int xl = 12;
    int xxl = 16;
    int fold = 10;  // a folded expansion panel
};

// A state colour with its light tint (toasts, error boxes).
struct StatusColor {
    QColor accent;
    QColor tint;
};

// Everything that carries the product's look. Screens read colours and sizes from here.
struct Tokens {
    bool dark = false;
    QString fontFamily;  // empty: the platform's default family
    QColor pageBackground;
    QColor primary, primaryTone, secondary, surface, error;
    QColor onSecondary, onSurface, onPrimary;
    QColor text;
    QColor card;
    int cardRadius = 0;
    QColor dialog;
    int dialogRadius = 16;
    QColor dialogTitle;
    double dialogTitleSize = 16;
    QColor inputFill, inputOutline, inputFocus, inputError, inputHint;
    QColor focusFrame;      // the frame around the field or box that holds the keyboard focus
    int inputRadius = 4;
    // Content padding of inputs: left, top, right, bottom.
    int inputPadLeft = 12, inputPadTop = 12, inputPadRight = 10, inputPadBottom = 12;
    QColor checkFill, checkMark;
    int checkSplashRadius = 10;
    QColor divider, drawer, datePicker;
    QColor tabIndicator, tabSelected, tabUnselected;
    QColor icon;
    bool compact = false;
    TextStyle headlineLarge{24, 800, 0.15};
    TextStyle titleLarge{16, 700, 0.5};
    TextStyle titleMedium{14, 700, 0.25};
    TextStyle titleSmall{12, 700, 0.4};
    TextStyle bodyMedium{14, 500, 0.1};
    TextStyle bodySmall{12, 500, 0.5};
    TextStyle labelSmall{10, 600, 0.4};

    // Semantic roles, for widgets and screens. `primaryTone` is the brand colour of buttons,
    // icons and headings; `onPrimary` what is drawn on it.
    QColor onSurfaceText;   // text on `surface` (the light theme's `onSurface` is white)
    QColor accent;          // focus rings, outlined-button borders, highlights
    QColor heading;         // list titles and field labels
    QColor deepText;        // the deep blue of sample and body texts
    QColor mutedText;       // secondary labels, unselected tabs, idle icons
    QColor subtleText;      // times and minor captions
    QColor fieldHint;       // hint of the design system's text fields
    QColor grey;            // neutral grey (times, sample page)
    QColor border;          // outlines and dividers
    QColor tabBarBorder;    // the line under the tab bar
    QColor cardBorder;      // the hairline around cards and panels
    QColor outlineSoft;     // outline of quiet buttons
    QColor scrollHandle;
    QColor shadow;          // elevation shadows
    QColor scrim;           // behind modal panels
    QColor overlay;         // soft lines and fades over the page
    QColor veil;            // over content that is loading
    QColor disabledFill;    // background of a disabled button
    QColor danger;          // destructive actions, highlighted words, field errors
    QColor ruleMet, ruleUnmet;  // the marks of a password rule that is met or not yet
    QColor warning, success;
    QColor ink;             // text on a colour given as data (a tab's fill); drawing pens
    QColor swatchMark;      // the check mark over a chosen colour swatch
    QColor paper;           // the white behind printed marks (barcodes), in both themes
    QColor online, offline; // the connectivity banner
    QColor badge;           // count badges
    QColor onBadge;
    QColor tileFill;        // light grey list tiles
    QColor shimmerBase, shimmerHighlight;
    QColor chipFill, chipMark;  // the painted avatar placeholder
    QColor rowHighlight;    // the light-blue of the current row and the chosen day of a strip
    StatusColor info, positive, caution, negative;  // toast kinds
    QColor inputErrorTint;  // background of an error box
    QColor sidebar;         // default sidebar background
    QColor sidebarText, sidebarSelectedText, onSidebar;
    QColor sidebarHover, sidebarPressed, sidebarSelected, sidebarScrollHandle;
    QColor sidebarBorder;
    QColor hoverCard, onHoverCard;  // the dark popup of hover cards and its text
    QColor figureTitle;             // the title of a dashboard figure card
    QColor samplePage;              // behind the text-sample page's sample
    QColor payAmount{QRgb(0xFF009BC2)};  // what the patient still pays, on the payment desk
    // The patient profile header: its title, the completeness ring, the id block and the
    // download button, the category badge, the consent state and the status buttons.
    QColor profileTitle{QRgb(0xFF163194)};
    QColor profileRing{QRgb(0xFF21C7F1)};
    QColor profileBlock{QRgb(0xFF2B4399)};
    QColor onProfileBlock{QRgb(0xFFF6F8FE)};
    QColor categoryBadge{QRgb(0xFF2F5FD0)};
    QColor categoryBadgeBorder{QRgb(0xFFDEE4F8)};
    QColor consentGiven{QRgb(0xFF00695C)};
    QColor consentMissing{QRgb(0xFFD32F2F)};  // also the red status button
    QColor onConsentMissing{QRgb(0xFFFFFFFF)};
    QColor statusLight{QRgb(0xFFE5F6FB)};
    QColor onStatusLight{QRgb(0xFF2B4399)};
    QColor onCategoryBadge{QRgb(0xFFFFFFFF)};
    // The record's templates column: behind it, the index's texts and panel titles, and the
    // index entry of a filled template with its text.
    QColor templateColumn{QRgb(0xFFF6F8FE)};
    QColor templateHeading{QRgb(0xFF2B4399)};
    QColor templateFilled{QRgb(0xFF00796B)};
    QColor onTemplateFilled{QRgb(0xFFFFFFFF)};
    // Texts of the record's small pieces in the brand colour: label blocks, pop-up titles and
    // their radio labels.
    QColor brandText{QRgb(0xFF2B4399)};
    // The percentage gauge: its track, the pointer below 100 and at 100, the pointer's sweep.
    QColor gaugeTrack{QRgb(0xFFE8ECF8)};
    QColor gaugePointer{QRgb(0xFF00A8B5)};
    QColor gaugeDone{QRgb(0xFF4CAF50)};
    QColor gaugeSweepLight{QRgb(0xFF8BC34A)};
    QColor gaugeSweepDark{QRgb(0xFF1B5E20)};
    // The thin line between the vital-sign boxes.
    QColor vitalSplitter{QRgb(0xFFF6F8FE)};
    Spacing space;
    Radius radius;
};

// The workstation's text adjustments: a font-size offset and a colour in place of the brand
// text colour (per-workstation settings).
struct TextAdjust {
    double fontSizeOffset = 0;
    std::optional<QColor> primaryText;
};

Tokens lightTokens(const TextAdjust& adjust = {});
// Built once and fixed.
const Tokens& darkTokens();

QPalette buildPalette(const Tokens& tokens);
QString buildStyleSheet(const Tokens& tokens);
QFont fontFor(const Tokens& tokens, const TextStyle& style);

// Loads the Manrope faces from the asset folder's "fonts"; answers the number of faces loaded.
// Runs once per process.
int loadFonts();

// Puts the tokens' palette, font and stylesheet on the application; every widget restyles.
void apply(QApplication& app, const Tokens& tokens);
void apply(QApplication& app, EThemeMode mode, const TextAdjust& adjust);
// With the stored text adjustments, followed from then on (text_adjustment.h).
void apply(QApplication& app, EThemeMode mode);

// The tokens last applied (light until something is applied).
const Tokens& current();

// The padding of the design system's buttons: 24 across, 16 down.
QMargins buttonPadding();
// Equal margins of one spacing step; or one step across and one down.
QMargins margins(int step);
QMargins margins(int horizontal, int vertical);
// The padding inside cards and list tiles: 16 across, 8 down.
QMargins cardPadding();

// The contrast ratio of text in `text` on `background` (1..21), the text's alpha blended over
// the background first.
double contrastRatio(const QColor& text, const QColor& background);

// What a text in a colour given as data (a status colour) must reach on its ground in either
// theme: 4.5:1 with room for the anti-aliased edges of small text.
inline constexpr double kDataInkContrast = 6.0;
// `top` (with its alpha) laid over the opaque `ground`.
QColor over(const QColor& top, const QColor& ground);
// The colour to draw a data colour's text in on `ground`, kept where it reads kDataInkContrast
// there: else the dark theme lightens it, keeping its hue, and the light theme moves it away from
// the ground (darker on a light chip, lighter on a dark one) until it reads.
QColor readableInk(const Tokens& tokens, const QColor& ink, const QColor& ground);
// The fill to draw a data colour's box in under `ink`: where the ink does not read
// kDataInkContrast on it, its lightness moves away from the ink's, keeping its hue, until it does.
QColor readableFill(const Tokens& tokens, const QColor& fill, const QColor& ink);

// The alpha of a faded text (85 %): labels beside their value, 4.5:1 and more on white and on the
// page in the brand text colours.
inline constexpr int kFadedAlpha = 217;

// `color` at the given alpha (0..255).
QColor withAlpha(QColor color, int alpha);
// `color` as a stylesheet value.
QString css(const QColor& color);

// A colour given as data (a status's, a record's, the caller's) on one widget: the widget's own
// sheet, which wins over the application's. Shapes and token colours are the application
// stylesheet's, by object name or property.
// None: the widget's own sheet cleared, its colour the stylesheet's again.
void setDataInk(QWidget* widget, const std::optional<QColor>& ink);
// A fill under which the ink does not read kDataInkContrast is drawn in a readable shade of it.
void setDataColours(QWidget* widget, const QColor& fill, const QColor& ink);
// A field frame (by its object name) whose idle border is the caller's colour: its own sheet,
// the error and focus borders of the tokens over it. None: the stylesheet's border, own sheet
// cleared.
void setFieldBorder(QWidget* frame, const std::optional<QColor>& idle);

// The sidebar's background: the holder's colour, except that the product's default brand colour
// follows the theme (a colour configured for the deployment is kept in both themes).
QColor sidebarBackground(quint32 holderColor);

// Tells when another set of tokens was applied. Palette and stylesheet restyle by themselves and
// every widget is repainted; what a widget builds from the tokens once (a font, an inline
// value) it rebuilds from `changed`.
class ThemeNotifier : public QObject {
    Q_OBJECT
public:
    static ThemeNotifier& instance();
signals:
    void changed();
};

// Runs `restyle` now and after every theme change, while `context` lives.
void follow(QObject* context, std::function<void()> restyle);

} // namespace his::theme
