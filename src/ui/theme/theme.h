#pragma once

// The two themes of the workstation, built from one token table each, turned into a palette
// and one application stylesheet.

#include <optional>

#include <QColor>
#include <QPalette>
#include <QString>

#include "core/app/theme_mode.h"

class QApplication;
class QFont;

namespace his::theme {

// One text style: size in points, weight (100..900), letter spacing in pixels.
struct TextStyle {
    double size = 14;
    int weight = 500;
    double spacing = 0;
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

} // namespace his::theme
