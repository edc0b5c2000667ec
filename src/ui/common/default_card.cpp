#include "ui/common/default_card.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/theme.h"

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
    shadow->setBlurRadius(theme::current().space.lg);
    shadow->setOffset(0, theme::current().space.xxs);
    theme::follow(shadow, [shadow] { shadow->setColor(theme::current().shadow); });
    setGraphicsEffect(shadow);
}

void DefaultCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& t = theme::current();
    p.setPen(QPen(t.cardBorder, 1));
    p.setBrush(t.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.radius.lg, t.radius.lg);
}

} // namespace his
