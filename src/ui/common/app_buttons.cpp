/*
 * Draws the application's buttons and its switch with QPainter in the colours of the current
 * theme. A colour given as a role, a pointer to a member of theme::Tokens, is looked up at each
 * painting and so follows a theme switch; a fixed colour, where one is set, wins over the role.
 * The solid and the outlined button drop further presses for a shared pause after an action, and
 * the solid one first awaits its asynchronous action behind a spinner. The text and icon buttons
 * have no pause and are disabled when made without an action.
 */
#include "ui/common/app_buttons.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "ui/theme/theme.h"
#include "ui/common/app_glyph.h"

namespace his {

namespace {

// One value for the whole program, read anew after each press by the solid and the outlined button
// alike, so a change reaches buttons that already exist.
int& buttonPauseMs() {
    static int ms = 1000;
    return ms;
}

QFont buttonLabelFont() {
    const auto& t = theme::current();
    QFont f = theme::fontFor(t, t.bodySmall);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize buttonTextSize(const QFont& font, const QString& text, QMargins pad) {
    const QFontMetrics fm(font);
    return QSize(fm.horizontalAdvance(text) + pad.left() + pad.right(), fm.height() + pad.top() + pad.bottom());
}

} // namespace

void AppSolidButton::setPauseMs(int ms) { buttonPauseMs() = ms; }
int AppSolidButton::pauseMs() { return buttonPauseMs(); }

AppSolidButton::AppSolidButton(const QString& text, AsyncAction onPressed, QWidget* parent)
    : QAbstractButton(parent), onPressed_(std::move(onPressed)) {
    setText(text);
    setFont(buttonLabelFont());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { press(); });
}

void AppSolidButton::setColor(const QColor& color) { color_ = color; update(); }
void AppSolidButton::setColorRole(QColor theme::Tokens::* role) { colorRole_ = role; update(); }
void AppSolidButton::setLabelRole(QColor theme::Tokens::* role) { labelRole_ = role; update(); }
QColor AppSolidButton::color() const { return color_.value_or(theme::current().*colorRole_); }
void AppSolidButton::setRadius(qreal radius) { radius_ = radius; update(); }
void AppSolidButton::setButtonEnabled(bool enabled) {
    // The button's own flag, which press() also raises for its pause; Qt's enabled state is left
    // alone.
    disabled_ = !enabled;
    update();
}
void AppSolidButton::setTextStyle(std::optional<ButtonTextStyle> style) {
    textStyle_ = std::move(style);
    if (textStyle_) setFont(textStyle_->font);
    updateGeometry();
    update();
}
void AppSolidButton::setPadding(QMargins padding) { padding_ = padding; updateGeometry(); }
// A given side is fixed and also replaces its part of sizeHint(); a side left out follows the text
// and padding.
void AppSolidButton::setBox(std::optional<int> width, std::optional<int> height) {
    boxWidth_ = width;
    boxHeight_ = height;
    if (width) setFixedWidth(*width);
    if (height) setFixedHeight(*height);
    updateGeometry();
}

QColor AppSolidButton::labelColor() const {
    const auto& t = theme::current();
    // The order decides: the disabled look comes first, then a label role of the caller's, then
    // the theme's pair of primaryTone and onPrimary, and only another fill is judged by contrast.
    if (isButtonDisabled()) {
        QColor c = t.primary;
        c.setAlphaF(0.48);
        return c;
    }
    if (labelRole_) return t.*labelRole_;
    const QColor fill = color();
    if (fill == t.primaryTone) return t.onPrimary;
    // A fill of the caller's takes the white label or the theme's dark one (the brand's blue in
    // the light theme; in the dark, whose brand colour is light, the page's), whichever reads
    // better on it.
    const QColor dark = t.dark ? t.onPrimary : t.primaryTone;
    // If the dark ink has a ratio of 6 and onBadge 3.5, the dark one is taken; on a tie onBadge
    // wins.
    return theme::contrastRatio(dark, fill) > theme::contrastRatio(t.onBadge, fill) ? dark : t.onBadge;
}

QColor AppSolidButton::backgroundColor() const {
    return isButtonDisabled() || loading_ ? theme::current().disabledFill : color();
}

QSize AppSolidButton::sizeHint() const {
    // The four extra pixels of height make up for the strip that paintEvent() leaves under the
    // fill for the shadow.
    QSize s = buttonTextSize(font(), text(), padding_) + QSize(0, 4);
    if (boxWidth_) s.setWidth(*boxWidth_);
    if (boxHeight_) s.setHeight(*boxHeight_);
    return s;
}

// Three states follow each other: loading_ while the action runs, disabled_ for the pause, then
// ready. The first two both drop a new press, so a double click starts the action once. The local
// copy of the action also keeps a lambda's captures alive while its coroutine is suspended.
QCoro::Task<void> AppSolidButton::press() {
    if (isButtonDisabled() || loading_ || !onPressed_) co_return;
    QPointer<AppSolidButton> self(this);
    loading_ = true;
    auto* spinner = new QTimer(this);
    // A step of 30 degrees every 60 ms makes a full turn in 720 ms; the remainder takes 330 + 30
    // back to 0.
    connect(spinner, &QTimer::timeout, this, [this] { spin_ = (spin_ + 30) % 360; update(); });
    spinner->start(60);
    update();
    AsyncAction action = onPressed_;  // the button may be rebuilt or removed meanwhile
    try {
        co_await action();
    } catch (...) {
        // A failing action still ends the busy state.
    }
    // Nothing of the button may be touched before this check. The spinner is its child and is gone
    // together with it.
    if (self) {
        spinner->deleteLater();
        self->disabled_ = true;
        self->loading_ = false;
        self->update();
        // With the button as its context, the timer's call is dropped if the button is destroyed
        // during the pause.
        QTimer::singleShot(buttonPauseMs(), self, [self] {
            if (!self) return;
            self->disabled_ = false;
            self->update();
        });
    }
}

void AppSolidButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fill ends 3 above the bottom edge; the farthest shadow is shifted by 3 * 0.8 = 2.4 and
    // so still fits.
    const QRectF r = QRectF(rect()).adjusted(1, 0, -1, -3);
    const auto& t = theme::current();
    const bool idle = isButtonDisabled() || loading_;
    // Elevation 4 in the shadow colour.
    if (!idle) {
        // Painted from the farthest layer to the nearest, with 0.1, 0.2 and 0.3 of the shadow's
        // own opacity, so the shadow grows denser towards the button.
        for (int i = 3; i >= 1; --i) {
            QColor c = t.shadow;
            c.setAlphaF(c.alphaF() * 0.3 * (4 - i) / 3.0);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(r.translated(0, i * 0.8), radius_, radius_);
        }
    }
    const QColor ink = textStyle_ && textStyle_->color.isValid() ? textStyle_->color : labelColor();
    QColor bg = backgroundColor();
    // The fill under its text (a status's colour, a role's): darkened or lightened, keeping its
    // hue, until the text reads.
    if (!idle) bg = theme::readableFill(t, bg, ink);
    if (!idle && isDown()) bg = bg.darker(110);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(r, radius_, radius_);
    if (hasFocus()) {
        p.setPen(QPen(t.accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(.75, .75, -.75, -.75), radius_, radius_);
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, text());
    if (loading_) {
        const QRectF ring(r.center().x() - 5, r.center().y() - 5, 10, 10);
        p.setPen(QPen(t.primaryTone, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree and anticlockwise, so the negative start turns
        // the ring clockwise; 270 degrees leave a quarter open.
        p.drawArc(ring, -spin_ * 16, 270 * 16);
    }
}

AppOutlinedButton::AppOutlinedButton(const QString& text, std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent), onPressed_(std::move(onPressed)) {
    setText(text);
    setFont(buttonLabelFont());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Qt emits clicked after the release that ends a long press as well; the flag raised by the
    // hold timer swallows that click, so the normal action does not run too.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (longPressed_) {
            longPressed_ = false;
            return;
        }
        press();
    });
}

void AppOutlinedButton::setOnLongPress(std::function<void()> action) {
    onLongPress_ = std::move(action);
    // With auto-repeat a held button would report pressed and released over and over, and each
    // report would restart or stop the hold timer.
    setAutoRepeat(false);
    // The timer is found again by its name, so a second call swaps the action without connecting
    // the signals twice.
    auto* hold = findChild<QTimer*>(QStringLiteral("longPressTimer"));
    if (!hold) {
        hold = new QTimer(this);
        hold->setObjectName(QStringLiteral("longPressTimer"));
        hold->setSingleShot(true);
        hold->setInterval(500);
        connect(this, &QAbstractButton::pressed, hold, qOverload<>(&QTimer::start));
        connect(this, &QAbstractButton::released, hold, &QTimer::stop);
        connect(hold, &QTimer::timeout, this, [this] {
            if (!onLongPress_) return;
            longPressed_ = true;
            onLongPress_();
        });
    }
}

void AppOutlinedButton::setBorderColor(const QColor& color) { border_ = color; update(); }
void AppOutlinedButton::setTextColor(const QColor& color) { textColor_ = color; update(); }
void AppOutlinedButton::setBorderRole(QColor theme::Tokens::* role) { borderRole_ = role; update(); }
void AppOutlinedButton::setTextRole(QColor theme::Tokens::* role) { textRole_ = role; update(); }
QColor AppOutlinedButton::borderColor() const {
    // These colours follow Qt's enabled state and not disabled_, so the pause after a press does
    // not grey the button; textColor() does likewise.
    if (!isEnabled()) return theme::current().border;
    return border_.value_or(theme::current().*borderRole_);
}
QColor AppOutlinedButton::textColor() const {
    if (!isEnabled()) return theme::current().mutedText;
    return textColor_.value_or(theme::current().*textRole_);
}
void AppOutlinedButton::setPadding(QMargins padding) { padding_ = padding; updateGeometry(); }

QSize AppOutlinedButton::sizeHint() const { return buttonTextSize(font(), text(), padding_); }

void AppOutlinedButton::press() {
    if (isButtonDisabled() || !onPressed_) return;
    QPointer<AppOutlinedButton> self(this);
    // The action runs at once and may remove the button, so a copy of it is called and self is
    // checked before a member is used again.
    auto action = onPressed_;
    action();
    if (!self) return;
    disabled_ = true;
    update();
    QTimer::singleShot(AppSolidButton::pauseMs(), self, [self] {
        if (!self) return;
        self->disabled_ = false;
        self->update();
    });
}

void AppOutlinedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the one-pixel pen falls on whole pixels instead of being
    // spread over two.
    const QRectF r = QRectF(rect()).adjusted(.5, .5, -.5, -.5);
    const QColor label = textColor();
    QColor fill = Qt::transparent;
    if (isEnabled() && (isDown() || underMouse())) {
        fill = label;
        fill.setAlphaF(isDown() ? 0.12 : 0.05);
    }
    const qreal radius = theme::current().radius.sm;
    p.setBrush(fill);
    p.setPen(QPen(hasFocus() ? label : borderColor(), 1));
    p.drawRoundedRect(r, radius, radius);
    p.setPen(label);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, text());
}

AppTextButton::AppTextButton(const QString& text, std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setFont(buttonLabelFont());
    setCursor(Qt::PointingHandCursor);
    setEnabled(bool(onPressed));
    if (onPressed) connect(this, &QAbstractButton::clicked, this, std::move(onPressed));
}

void AppTextButton::setTextColor(const QColor& color) { color_ = color; update(); }
QColor AppTextButton::textColor() const { return color_.value_or(theme::current().primaryTone); }
QSize AppTextButton::sizeHint() const {
    return buttonTextSize(font(), text(), theme::margins(theme::current().space.sm));
}

void AppTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A highlight colour given as its text (the accent's cyan) is moved until it reads on the card.
    QColor c = theme::readableInk(theme::current(), textColor(), theme::current().surface);
    if (!isEnabled()) c.setAlphaF(0.38);
    p.setPen(c);
    QFont f = font();
    f.setUnderline(hasFocus());
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, text());
}

AppIconButton::AppIconButton(uint codePoint, std::function<void()> onPressed, Options options, QWidget* parent)
    : QAbstractButton(parent), code_(codePoint), options_(std::move(options)) {
    setFixedSize(options_.width, options_.height);
    setToolTip(options_.tooltip);
    setCursor(Qt::PointingHandCursor);
    setEnabled(bool(onPressed));
    if (onPressed) connect(this, &QAbstractButton::clicked, this, std::move(onPressed));
}

void AppIconButton::setColorRole(QColor theme::Tokens::* role) {
    if (options_.colorRole == role) return;
    options_.colorRole = role;
    update();
}

void AppIconButton::setCodePoint(uint codePoint) {
    code_ = codePoint;
    update();
}

QColor AppIconButton::iconColor() const { return options_.color.value_or(theme::current().*options_.colorRole); }

void AppIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = iconColor();
    // A fully transparent icon gets no circle: setAlphaF() below would replace its zero opacity
    // and make the circle visible.
    if (color.alpha() > 0 && (underMouse() || isDown() || hasFocus())) {
        QColor hover = color;
        hover.setAlphaF(isDown() ? 0.16 : 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    const int s = options_.iconSize;
    QColor c = color;
    // Scaled rather than set, so a translucent colour stays in proportion: 0.5 becomes 0.2.
    if (!isEnabled()) c.setAlphaF(c.alphaF() * 0.4);
    Glyph::paint(p, QRectF((width() - s) / 2.0, (height() - s) / 2.0, s, s), code_, c);
}

AppIconTextButton::AppIconTextButton(const QString& label, std::function<void()> onPressed, Options options,
                                     QWidget* parent)
    : QAbstractButton(parent), options_(std::move(options)) {
    setText(label);
    setFont(buttonLabelFont());
    setFixedSize(options_.width, options_.height);
    setCursor(Qt::PointingHandCursor);
    setEnabled(bool(onPressed));
    if (onPressed) connect(this, &QAbstractButton::clicked, this, std::move(onPressed));
}

void AppIconTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const auto& t = theme::current();
    const QColor iconColor = options_.iconColor.value_or(t.primaryTone);
    p.setBrush(options_.backgroundColor);
    p.drawRoundedRect(rect(), t.radius.sm, t.radius.sm);
    const QFontMetrics fm(font());
    const int s = options_.iconSize, gap = t.space.sm;
    const int total = s + gap + fm.horizontalAdvance(text());
    // Icon, gap and text are centred as one block: with 16 + 8 + 60 = 84 in a width of 120 it
    // starts at 18. A block wider than the button starts at 0, and its text is cut at the right.
    const int x = qMax(0, (width() - total) / 2);
    Glyph::paint(p, QRectF(x, (height() - s) / 2.0, s, s), options_.icon, iconColor);
    p.setPen(options_.backgroundColor.alpha() == 0 ? iconColor : t.onBadge);
    p.drawText(QRect(x + s + gap, 0, width() - x - s - gap, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

AppSwitch::AppSwitch(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("appSwitch"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

// Cut down to whole pixels: 41.6 by 25.6 becomes 41 by 25.
QSize AppSwitch::sizeHint() const { return QSize(int(52 * 0.8), int(32 * 0.8)); }

QColor AppSwitch::trackColor() const {
    const auto& t = theme::current();
    if (isChecked() && activeTrack_) return QColor::fromRgba(*activeTrack_);
    return isChecked() ? t.primaryTone : t.inputHint;
}

void AppSwitch::setActiveTrack(std::optional<theme::ThemedArgb> colour) {
    activeTrack_ = colour;
    update();
}

void AppSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    if (hasFocus()) {  // the focus frame along the track's edge
        p.setPen(QPen(theme::current().focusFrame, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2 - 1, r.height() / 2 - 1);
        // Without this the knob would be outlined with the focus pen.
        p.setPen(Qt::NoPen);
    }
    // At 41 by 25 the knob is 25 - 6 = 19 wide and keeps 3 from the edges: it starts at 3 when off
    // and at 41 - 3 - 19 = 19 when on.
    const qreal d = r.height() - 6;
    const qreal x = isChecked() ? r.right() - 3 - d : r.left() + 3;
    p.setBrush(theme::current().onPrimary);
    p.drawEllipse(QRectF(x, 3, d, d));
}

AppToggleButton::AppToggleButton(bool value, const QString& label, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), switch_(new AppSwitch(this)), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("appToggleButton"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.m);
    auto* text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("toggleLabel"));
    QFont f = font();
    f.setPointSizeF(14);
    f.setWeight(QFont::Bold);
    text->setFont(f);
    row->addWidget(text);
    row->addStretch(1);
    row->addWidget(switch_);
    // Set before the connection below, so the starting value does not reach onChanged_.
    switch_->setChecked(value);
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
        if (onChanged_) onChanged_(on);
    });
}

bool AppToggleButton::value() const { return switch_->isChecked(); }

void AppToggleButton::setValue(bool value) {
    // Holds back toggled, so a value set from code does not come back through onChanged_.
    const QSignalBlocker block(switch_);
    switch_->setChecked(value);
    switch_->update();
}

} // namespace his

namespace his {

namespace {
QString languageTogglerText() {
    auto* providers = AppProviders::current();
    // The button names the language it switches to, so it reads ENG while mn is active. Without
    // providers it falls back to MN.
    const bool mongolian = providers && providers->app().languageCode() == u"mn";
    return mongolian ? QStringLiteral("ENG") : QStringLiteral("MN");
}
} // namespace

LanguageToggler::LanguageToggler(QWidget* parent)
    : AppTextButton(languageTogglerText(), [] {
          if (auto* providers = AppProviders::current()) providers->app().toggleLanguage();
      }, parent) {
    setObjectName(QStringLiteral("languageToggler"));
    if (auto* providers = AppProviders::current())
        connect(&providers->app(), &AppProvider::changed, this, [this] {
            setText(languageTogglerText());
            updateGeometry();
        });
}

} // namespace his

#include "moc_app_buttons.cpp"
