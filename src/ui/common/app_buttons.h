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

class QLabel;

namespace his {

using AsyncAction = std::function<QCoro::Task<void>()>;

// A label style given by the caller; its colour wins over the button's label colour.
struct ButtonTextStyle {
    QFont font;
    QColor color;
};

class AppSolidButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppSolidButton(const QString& text, AsyncAction onPressed = {}, QWidget* parent = nullptr);

    void setOnPressed(AsyncAction action) { onPressed_ = std::move(action); }
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    void setRadius(qreal radius);
    // The caller's `enabled`: sets isDisabled to its opposite (each rebuild).
    void setButtonEnabled(bool enabled);
    void setTextStyle(std::optional<ButtonTextStyle> style);
    void setPadding(QMargins padding);
    void setBox(std::optional<int> width, std::optional<int> height);

    bool isButtonDisabled() const { return disabled_; }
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
    QColor color_ = QColor::fromRgba(0xFF2B4399);
    qreal radius_ = 4;
    std::optional<ButtonTextStyle> textStyle_;
    QMargins padding_{24, 16, 24, 16};
    std::optional<int> boxWidth_, boxHeight_;
    bool disabled_ = false;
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
    void setBorderColor(const QColor& color);
    void setTextColor(const QColor& color);
    QColor borderColor() const { return border_; }
    QColor textColor() const { return textColor_; }
    void setPadding(QMargins padding);
    void setMinimumBox(QSize size) { setMinimumSize(size); }
    bool isButtonDisabled() const { return disabled_; }

    void press();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> onPressed_, onLongPress_;
    QColor border_ = QColor::fromRgba(0xFF21C7F1);
    QColor textColor_ = QColor::fromRgba(0xFF2B4399);
    QMargins padding_{24, 16, 24, 16};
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
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};

// An icon of the icon font in a box, with a tooltip (empty when none). The code point is the
// "codePoint" property.
class AppIconButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(uint codePoint READ codePoint)
public:
    struct Options {
        QColor color = QColor::fromRgba(0xA6071F73);
        int iconSize = 20;
        int width = 40;
        int height = 40;
        QString tooltip;
    };
    AppIconButton(uint codePoint, std::function<void()> onPressed, Options options, QWidget* parent = nullptr);
    AppIconButton(uint codePoint, std::function<void()> onPressed, QWidget* parent = nullptr)
        : AppIconButton(codePoint, std::move(onPressed), Options{}, parent) {}
    uint codePoint() const { return code_; }
    void setCodePoint(uint codePoint);
    const Options& options() const { return options_; }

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
        QColor iconColor = QColor::fromRgba(0xFF2B4399);
        QMargins padding{24, 16, 24, 16};
    };
    AppIconTextButton(const QString& label, std::function<void()> onPressed, Options options,
                      QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options options_;
};

// The painted switch (scaled to 80 %): on track 0xFF2B4399, off track 0x6C071E73.
class AppSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QColor trackColor() const;

protected:
    void paintEvent(QPaintEvent*) override;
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
