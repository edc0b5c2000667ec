/*
 * Builds the rounded cards of the interface: a general one around a content widget, one for a
 * dashboard figure, and a shadowed box for the sign-in button. The cards paint their own
 * background from the current theme on each repaint, while sizes, margins and fonts are read once
 * during construction. Shadow and title colours are set in theme::follow callbacks, which read the
 * theme at the time they run. Each shadow is a graphics effect, and a widget holds just one of
 * those.
 */
#include "ui/common/default_card.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/common/app_buttons.h"
#include "ui/theme/theme.h"

namespace his {

DefaultCard::DefaultCard(QWidget* content, std::optional<int> width, std::optional<int> height, QMargins padding,
                         QWidget* parent)
    : QFrame(parent), content_(content) {
    setObjectName(QStringLiteral("defaultCard"));
    // A side without a value stays free and follows the layout.
    if (width) setFixedWidth(*width);
    if (height) setFixedHeight(*height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    // Adding the content to the layout makes the card its parent. A null content leaves an empty
    // card.
    if (content) layout->addWidget(content);
    // The shadow is drawn around the card, outside its own rectangle.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(theme::current().space.lg);
    shadow->setOffset(0, theme::current().space.xxs);
    theme::follow(shadow, [shadow] { shadow->setColor(theme::current().shadow); });
    // The widget takes over the effect, and setting another one later deletes this one.
    setGraphicsEffect(shadow);
}

void DefaultCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& t = theme::current();
    p.setPen(QPen(t.cardBorder, 1));
    p.setBrush(t.surface);
    // The half-pixel inset keeps the whole 1-pixel border inside the card.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.radius.lg, t.radius.lg);
}

namespace {
namespace HIS_LOCAL {

// Replaces any graphics effect the widget already has, so it cannot be combined with an opacity or
// blur effect on the same widget.
void addSoftShadow(QWidget* widget, int blur, int offset) {
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(blur);
    shadow->setOffset(0, offset);
    theme::follow(shadow, [shadow] { shadow->setColor(theme::current().shadow); });
    widget->setGraphicsEffect(shadow);
}

} // namespace HIS_LOCAL
} // namespace

DefaultCard* backgroundCard(QWidget* column, QWidget* parent) {
    return new DefaultCard(column, std::nullopt, std::nullopt, QMargins(), parent);
}

QWidget* buttonAuthScreenButtonStyle(AppSolidButton* button, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("authScreenButtonBox"));
    box->setFixedHeight(48);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The colour is handed over as a token member rather than a fixed colour value.
    button->setColorRole(&theme::Tokens::primaryTone);
    button->setRadius(4);
    button->setBox(std::nullopt, 48);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // From here on the box is the button's parent, so the button is deleted together with it.
    layout->addWidget(button);
    // The box paints nothing of its own, so the shadow takes the outline of the button inside it.
    HIS_LOCAL::addSoftShadow(box, theme::current().space.sm, theme::current().space.xxs);
    return box;
}

DashboardCard::DashboardCard(const QString& title, const QString& value, const QFont& valueFont, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("dashboardCard"));
    const auto& t = theme::current();
    setMinimumWidth(200);
    setMinimumHeight(88);
    // The height comes from the size hint and is not stretched by a layout, but it cannot drop
    // below the 88 set above.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.sm, t.space.lg, t.space.sm);
    column->setSpacing(t.space.md);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("dashboardCardTitle"));
    QFont titleFont = theme::fontFor(t, theme::TextStyle{14, 500, 0});
    title_->setFont(titleFont);
    // The callback holds the label itself, not the card, and changes a single role in a copy of
    // the label's palette so that the others stay.
    theme::follow(title_, [label = title_] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme::current().figureTitle);
        label->setPalette(palette);
    });
    column->addWidget(title_);
    value_ = new QLabel(value, this);
    value_->setObjectName(QStringLiteral("dashboardCardValue"));
    value_->setFont(valueFont);
    value_->setWordWrap(true);
    // Starting at the top matters with the height limit below: the first lines stay visible and
    // the later ones are cut.
    value_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines at most: what wraps further is cut.
    value_->setMaximumHeight(2 * QFontMetrics(valueFont).lineSpacing());
    column->addWidget(value_);
    // Takes up spare height, so title and value stay together at the top.
    column->addStretch(1);
    HIS_LOCAL::addSoftShadow(this, t.space.sm, t.space.xxs);
}

void DashboardCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& t = theme::current();
    p.setPen(Qt::NoPen);
    p.setBrush(t.surface);
    // With no pen there is no border to keep inside, so the full rectangle is filled without an
    // inset.
    p.drawRoundedRect(QRectF(rect()), t.radius.lg, t.radius.lg);
}

DashboardCard* dashboardCardWidget(const QString& title, const QString& value, const QFont& valueFont, QWidget* parent) {
    return new DashboardCard(title, value, valueFont, parent);
}

} // namespace his

#include "moc_default_card.cpp"
