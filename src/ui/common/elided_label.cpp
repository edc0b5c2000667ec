#include "ui/common/elided_label.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>

namespace his {

ElidedLabel::ElidedLabel(QString whole, QWidget* parent) : QLabel(parent), whole_(std::move(whole)) {
    setTextFormat(Qt::PlainText);
    setToolTip(whole_);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QLabel::setText(whole_);
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    elide();
    QLabel::resizeEvent(event);
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) elide();
}

void ElidedLabel::elide() { QLabel::setText(fontMetrics().elidedText(whole_, Qt::ElideRight, std::max(0, width()))); }

} // namespace his
