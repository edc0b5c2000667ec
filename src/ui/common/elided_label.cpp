#include "ui/common/elided_label.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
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
    return {wholeWidth() + extra, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    // Three letters and the ellipsis, or the whole text when it is shorter.
    constexpr int kLettersKept = 3;
    const QMargins m = contentsMargins();
    const int extra = m.left() + m.right() + 2 * margin();
    const int least = whole_.size() <= kLettersKept + 1
                          ? wholeWidth()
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

// The whole text's width rounded up: the rounded advance can fall short of the text by a fraction,
// and the text would then be cut at the width it asked for.
int ElidedLabel::wholeWidth() const { return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(whole_))); }

void ElidedLabel::elide() {
    const int room = std::max(0, contentsRect().width() - 2 * margin());
    QLabel::setText(room >= wholeWidth() ? whole_ : fontMetrics().elidedText(whole_, Qt::ElideRight, room));
}

} // namespace his
