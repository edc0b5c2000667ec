#include "ui/theme/theme.h"
#include "ui/theme/text_adjustment.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>

namespace his::theme {

namespace {

QColor themeArgb(quint32 argb) { return QColor::fromRgba(argb); }

QString themeCss(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

Tokens& themeCurrent() {
    static Tokens tokens = lightTokens();
    return tokens;
}

} // namespace

Tokens lightTokens(const TextAdjust& adjust) {
    Tokens t;
    t.fontFamily = QStringLiteral("Manrope");
    t.pageBackground = themeArgb(0xFFF6F8FE);
    t.primary = themeArgb(0xFF0A2999);
    t.primaryTone = themeArgb(0xFF2B4399);
    t.secondary = themeArgb(0xFF21C7F1);
    t.surface = Qt::white;
    t.error = themeArgb(0xFFCF6674);
    t.onSecondary = Qt::white;
    t.onSurface = Qt::white;
    t.onPrimary = Qt::white;
    t.text = adjust.primaryText.value_or(themeArgb(0xFF0A2999));
    t.card = Qt::white;
    t.cardRadius = 0;
    t.dialog = Qt::white;
    t.dialogRadius = 16;
    t.dialogTitle = themeArgb(0xFF2B4399);
    t.dialogTitleSize = 16;
    t.inputFill = Qt::white;
    t.inputOutline = themeArgb(0xFFDEE4F8);
    t.inputFocus = themeArgb(0xFF2DC0E5);
    t.inputError = themeArgb(0xFFD30D0D);
    t.inputHint = themeArgb(0x6C071E73);
    t.checkFill = Qt::white;
    t.checkMark = themeArgb(0xFF2B4399);
    t.divider = themeArgb(0xFFDEE4F8);
    t.drawer = Qt::white;
    t.datePicker = Qt::white;
    t.tabIndicator = themeArgb(0xFF2B4399);
    t.tabSelected = themeArgb(0xFF2B4399);
    t.tabUnselected = themeArgb(0xA3071F73);
    t.icon = themeArgb(0xFF0A2999);
    for (TextStyle* s : {&t.headlineLarge, &t.titleLarge, &t.titleMedium, &t.titleSmall,
                         &t.bodyMedium, &t.bodySmall, &t.labelSmall})
        s->size += adjust.fontSizeOffset;
    return t;
}

const Tokens& darkTokens() {
    static const Tokens tokens = [] {
        Tokens t;
        t.dark = true;
        t.compact = true;
        t.pageBackground = themeArgb(0xFF1A1C1E);
        t.primary = themeArgb(0xFFEBF0FA);
        t.primaryTone = themeArgb(0xFFEBF0FA);
        t.secondary = themeArgb(0xFFBBC7DB);
        t.surface = themeArgb(0xFF1A1C1E);
        t.error = themeArgb(0xFFFFB4AB);
        t.onSecondary = themeArgb(0xFF1A1C1E);
        t.onSurface = themeArgb(0xFFE2E2E6);
        t.onPrimary = themeArgb(0xFF1A1C1E);
        t.text = themeArgb(0xFFE2E2E6);
        t.card = themeArgb(0xFF1A1C1E);
        t.dialog = themeArgb(0xFF1A1C1E);
        t.dialogTitle = themeArgb(0xFFE2E2E6);
        t.inputFill = themeArgb(0xFF1A1C1E);
        t.inputOutline = themeArgb(0xFF44474E);
        t.inputFocus = themeArgb(0xFFEBF0FA);
        t.inputError = themeArgb(0xFFFFB4AB);
        t.inputHint = themeArgb(0x99E2E2E6);
        t.checkFill = themeArgb(0xFF1A1C1E);
        t.checkMark = themeArgb(0xFFEBF0FA);
        t.divider = themeArgb(0xFF44474E);
        t.drawer = themeArgb(0xFF1A1C1E);
        t.datePicker = themeArgb(0xFF1A1C1E);
        t.tabIndicator = themeArgb(0xFFEBF0FA);
        t.tabSelected = themeArgb(0xFFEBF0FA);
        t.tabUnselected = themeArgb(0xA3E2E2E6);
        t.icon = Qt::white;
        return t;
    }();
    return tokens;
}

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
    p.setColor(QPalette::Highlight, t.primaryTone);
    p.setColor(QPalette::HighlightedText, t.onPrimary);
    p.setColor(QPalette::Link, t.secondary);
    p.setColor(QPalette::ToolTipBase, t.surface);
    p.setColor(QPalette::ToolTipText, t.text);
    p.setColor(QPalette::Mid, t.divider);
    p.setColor(QPalette::Dark, t.divider);
    return p;
}

QFont fontFor(const Tokens& t, const TextStyle& s) {
    QFont f;
    if (!t.fontFamily.isEmpty()) f.setFamilies({t.fontFamily, QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(s.size);
    f.setWeight(static_cast<QFont::Weight>(s.weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, s.spacing);
    return f;
}

QString buildStyleSheet(const Tokens& t) {
    const QString family =
        t.fontFamily.isEmpty() ? QString() : QStringLiteral("font-family: \"%1\";").arg(t.fontFamily);
    QString css;
    css += QStringLiteral("QWidget { color: %1; %2 }\n").arg(themeCss(t.text), family);
    css += QStringLiteral("QMainWindow, QStackedWidget#routerStack { background: %1; }\n")
               .arg(themeCss(t.pageBackground));
    css += QStringLiteral("QFrame[card=\"true\"] { background: %1; border-radius: %2px; margin: 0; }\n")
               .arg(themeCss(t.card))
               .arg(t.cardRadius);
    css += QStringLiteral("QDialog { background: %1; border-radius: %2px; }\n")
               .arg(themeCss(t.dialog))
               .arg(t.dialogRadius);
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
               .arg(themeCss(t.inputFocus));
    css += QStringLiteral("*[error=\"true\"] { border-color: %1; }\n"
                          "QLabel[role=\"errorText\"] { color: %1; }\n")
               .arg(themeCss(t.inputError));
    css += QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; background: %1; "
                          "border: 1px solid %2; border-radius: 2px; }\n"
                          "QCheckBox::indicator:checked { background: %2; }\n")
               .arg(themeCss(t.checkFill), themeCss(t.checkMark));
    css += QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: %1; }\n")
               .arg(themeCss(t.divider));
    css += QStringLiteral("QTabBar::tab { color: %1; } QTabBar::tab:selected { color: %2; "
                          "border-bottom: 2px solid %3; }\n")
               .arg(themeCss(t.tabUnselected), themeCss(t.tabSelected), themeCss(t.tabIndicator));
    css += QStringLiteral("QCalendarWidget, QWidget[role=\"drawer\"] { background: %1; }\n")
               .arg(themeCss(t.drawer));
    return css;
}

int loadFonts() {
    static const int loaded = [] {
        int count = 0;
        const QStringList dirs = {QStringLiteral(HIS_FONTS_DIR),
                                  QStringLiteral(HIS_ASSETS_DIR "/fonts")};
        for (const QString& dirPath : dirs) {
            const QDir dir(dirPath);
            for (const QString& name : dir.entryList({QStringLiteral("Manrope*.ttf")}, QDir::Files))
                if (QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0) ++count;
            if (count > 0) break;
        }
        return count;
    }();
    return loaded;
}

void apply(QApplication& app, const Tokens& tokens) {
    loadFonts();
    if (app.style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    themeCurrent() = tokens;
    QApplication::setPalette(buildPalette(tokens));
    QApplication::setFont(fontFor(tokens, tokens.bodyMedium));
    app.setStyleSheet(buildStyleSheet(tokens));
}

void apply(QApplication& app, EThemeMode mode, const TextAdjust& adjust) {
    apply(app, mode == EThemeMode::dark ? darkTokens() : lightTokens(adjust));
}

void apply(QApplication& app, EThemeMode mode) {
    followStoredTextAdjust(app);
    apply(app, mode, storedTextAdjust());
}

const Tokens& current() { return themeCurrent(); }

} // namespace his::theme
