/*
 * Paints a framed label whose fixed size comes from its text, font and padding. textFont serves
 * both sizeHint and paintEvent, so the measured and the drawn text agree.
 */
#include "ui/common/table/status_card.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "ui/theme/theme.h"

namespace his {

StatusCard::StatusCard(QString text, QColor color, Options options, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), color_(color), options_(options) {
    setObjectName(QStringLiteral("statusCard"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusCard::setText(const QString& text) {
    text_ = text;
    // New text may need another width, so the layout is told; a new colour only needs a repaint.
    updateGeometry();
    update();
}

void StatusCard::setColor(const QColor& color) {
    color_ = color;
    update();
}

QFont StatusCard::textFont() const {
    theme::TextStyle style = theme::current().bodySmall;
    if (options_.fontSize) style.size = *options_.fontSize;
    return theme::fontFor(theme::current(), style);
}

QSize StatusCard::sizeHint() const {
    const QFontMetrics metrics(textFont());
    const QMargins& pad = options_.padding;
    // The 2 is the border, 1 px on each side: text 40 wide with 8 px of padding left and right
    // gives 58.
    return {metrics.horizontalAdvance(text_) + pad.left() + pad.right() + 2,
            metrics.height() + pad.top() + pad.bottom() + 2};
}

void StatusCard::paintEvent(QPaintEvent*) {
    const theme::Tokens& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half pixel puts the middle of the 1 px pen on pixel centres, which keeps the straight
    // sides sharp under antialiasing.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.radius.sm, t.radius.sm);
    p.setPen(QPen(color_, 1));
    p.drawPath(frame);
    // A data colour's text stays readable in the dark theme (the frame keeps the colour).
    p.setPen(theme::readableInk(t, color_, t.surface));
    p.setFont(textFont());
    p.drawText(rect().marginsRemoved(options_.padding), Qt::AlignCenter, text_);
}

} // namespace his

#include "moc_status_card.cpp"
