#include "ui/common/default_card.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QVBoxLayout>

namespace his {

DefaultCard::DefaultCard(QWidget* content, std::optional<int> width, std::optional<int> height, QMargins padding,
                         QWidget* parent)
    : QFrame(parent), content_(content) {
    setObjectName(QStringLiteral("defaultCard"));
    if (width) setFixedWidth(*width);
    if (height) setFixedHeight(*height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (content) layout->addWidget(content);
    // The shadow is drawn around the card, outside its own rectangle.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor::fromRgba(0x370C33C0));
    setGraphicsEffect(shadow);
}

void DefaultCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(0xFFF0F3FC), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace his
