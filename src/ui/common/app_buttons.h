#pragma once

// The buttons of the design system. The solid and outlined buttons guard against double
// submission themselves: the solid one refuses presses while its action runs and one second
// more, the outlined one for one second after each press.

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPointer>

#include <QCoroTask>

#include "ui/theme/theme.h"
#include "ui/theme/themed_argb.h"

class QLabel;

namespace his {

using AsyncAction = std::function<QCoro::Task<void>()>;

// A label style given by the caller; its colour, when valid, wins over the button's label colour.
struct ButtonTextStyle {
    QFont font;
    QColor color;
};

class AppSolidButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppSolidButton(const QString& text, AsyncAction onPressed = {}, QWidget* parent = nullptr);

    void setOnPressed(AsyncAction action) { onPressed_ = std::move(action); }
    // Without a colour of its own the button takes the theme's brand colour.
    void setColor(const QColor& color);
    // Without a colour of its own: the theme's colour of `role` (the brand colour unless told).
    void setColorRole(QColor theme::Tokens::* role);
    // The label in the theme's colour of `role` (none: the label colour follows the fill).
    void setLabelRole(QColor theme::Tokens::* role);
    QColor color() const;
    void setRadius(qreal radius);
    // The caller's `enabled` (each rebuild): the widget's own enabled state, so that a disabled
    // button takes no input and looks disabled however it was disabled.
    void setButtonEnabled(bool enabled);
    void setTextStyle(std::optional<ButtonTextStyle> style);
    void setPadding(QMargins padding);
    void setBox(std::optional<int> width, std::optional<int> height);

    // Disabled by its caller (or a disabled parent) or resting after a press.
    bool isButtonDisabled() const { return disabled_ || !isEnabled(); }
    bool isLoading() const { return loading_; }
    // The label colour of the current state (ignoring a caller's text style).
    QColor labelColor() const;
    // The colour the background is drawn with now.
    QColor backgroundColor() const;

    // Runs the press sequence (what a click does). Refused while disabled or busy.
    QCoro::Task<void> press();

    // The pause after an action (1000 ms; tests shorten it).
    static void setPauseMs(int ms);
    static int pauseMs();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AsyncAction onPressed_;
    std::optional<QColor> color_;
    QColor theme::Tokens::* colorRole_ = &theme::Tokens::primaryTone;
    QColor theme::Tokens::* labelRole_ = nullptr;
    qreal radius_ = 4;
    std::optional<ButtonTextStyle> textStyle_;
    QMargins padding_ = theme::buttonPadding();
    std::optional<int> boxWidth_, boxHeight_;
    bool disabled_ = false;  // the rest after a press
    bool loading_ = false;
    int spin_ = 0;
};

class AppOutlinedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppOutlinedButton(const QString& text, std::function<void()> onPressed = {},
                               QWidget* parent = nullptr);

    void setOnPressed(std::function<void()> action) { onPressed_ = std::move(action); }
    void setOnLongPress(std::function<void()> action);
    // Without colours of their own: the theme's accent border and brand text.
    void setBorderColor(const QColor& color);
    void setTextColor(const QColor& color);
    // The theme's colours to take while no colour of its own is set.
    void setBorderRole(QColor theme::Tokens::* role);
    void setTextRole(QColor theme::Tokens::* role);
    // The colours of the current state: while the widget is disabled the theme's border and
    // muted text, whatever colours or roles are set.
    QColor borderColor() const;
    QColor textColor() const;
    void setPadding(QMargins padding);
    void setMinimumBox(QSize size) { setMinimumSize(size); }
    bool isButtonDisabled() const { return disabled_ || !isEnabled(); }

    void press();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> onPressed_, onLongPress_;
    std::optional<QColor> border_, textColor_;
    QColor theme::Tokens::* borderRole_ = &theme::Tokens::accent;
    QColor theme::Tokens::* textRole_ = &theme::Tokens::primaryTone;
    QMargins padding_ = theme::buttonPadding();
    bool disabled_ = false;
    bool longPressed_ = false;
};

// A plain text button; without an action it is disabled.
class AppTextButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppTextButton(const QString& text, std::function<void()> onPressed = {},
                           QWidget* parent = nullptr);
    void setTextColor(const QColor& color);
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QColor> color_;  // none: the theme's brand colour
};

// An icon of the icon font in a box, with a tooltip (empty when none). The code point is the
// "codePoint" property.
class AppIconButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(uint codePoint READ codePoint)
public:
    struct Options {
        std::optional<QColor> color;  // a fixed colour; none: the theme's colour of `colorRole`
        int iconSize = 20;
        int width = 40;
        int height = 40;
        QString tooltip;
        QColor theme::Tokens::* colorRole = &theme::Tokens::mutedText;
    };
    AppIconButton(uint codePoint, std::function<void()> onPressed, Options options, QWidget* parent = nullptr);
    AppIconButton(uint codePoint, std::function<void()> onPressed, QWidget* parent = nullptr)
        : AppIconButton(codePoint, std::move(onPressed), Options{}, parent) {}
    uint codePoint() const { return code_; }
    void setCodePoint(uint codePoint);
    const Options& options() const { return options_; }
    // The theme colour the icon is drawn in from now on (without a fixed colour).
    void setColorRole(QColor theme::Tokens::* role);
    // The icon's colour now: the option's, or the theme's.
    QColor iconColor() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    uint code_;
    Options options_;
};

// A text button with a leading icon, white foreground, corner radius 4.
class AppIconTextButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        uint icon = 0;
        QColor backgroundColor = Qt::transparent;
        int width = 120, height = 40, iconSize = 16;
        std::optional<QColor> iconColor;  // none: the theme's brand colour
        QMargins padding = theme::buttonPadding();
    };
    AppIconTextButton(const QString& label, std::function<void()> onPressed, Options options,
                      QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options options_;
};

// The painted switch (scaled to 80 %): the brand colour on, the hint colour off.
class AppSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QColor trackColor() const;
    // The track's colour while on, in place of the brand colour (read at paint time, so a theme
    // switch follows); none restores it.
    void setActiveTrack(std::optional<theme::ThemedArgb> colour);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<theme::ThemedArgb> activeTrack_;
};

// A label at the start and a switch at the end. A change shows at once and is reported.
class AppToggleButton : public QWidget {
    Q_OBJECT
public:
    AppToggleButton(bool value, const QString& label, std::function<void(bool)> onChanged = {},
                    QWidget* parent = nullptr);
    bool value() const;
    // The caller's rebuild with a new value (not reported).
    void setValue(bool value);
    AppSwitch* switchButton() const { return switch_; }

private:
    AppSwitch* switch_;
    std::function<void(bool)> onChanged_;
};

// The language switch of the sign-in screens: "MN" while the interface is not Mongolian, "ENG"
// while it is; a tap toggles the application's language.
class LanguageToggler : public AppTextButton {
    Q_OBJECT
public:
    explicit LanguageToggler(QWidget* parent = nullptr);
};

} // namespace his
