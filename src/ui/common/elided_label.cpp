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

void ElidedLabel::setWholeText(const QString& whole) {
    if (whole == whole_) return;
    whole_ = whole;
    setToolTip(whole_);
    elide();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    const int extra = m.left() + m.right() + 2 * margin();
    return {fontMetrics().horizontalAdvance(whole_) + extra, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    // Three letters and the ellipsis, or the whole text when it is shorter.
    constexpr int kLettersKept = 3;
    const QMargins m = contentsMargins();
    const int extra = m.left() + m.right() + 2 * margin();
    const int least = whole_.size() <= kLettersKept + 1
                          ? fontMetrics().horizontalAdvance(whole_)
                          : fontMetrics().horizontalAdvance(whole_.left(kLettersKept) + QChar(0x2026));
    return {least + extra, QLabel::minimumSizeHint().height()};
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
