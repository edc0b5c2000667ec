/*
 * Slides one content widget in and out by moving it inside a frame that clips it. One offset, 0 in
 * place and 1 slid out, drives the position; the animation changes it and place() turns it into
 * geometry.
 */
#include "ui/frame/switcher.h"

#include <QVariantAnimation>

namespace his {

Switcher::Switcher(QWidget* content, bool on, QWidget* parent)
    : QWidget(parent), content_(content), on_(on), offset_(on ? 0.0 : 1.0), animation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("switcher"));
    content_->setParent(this);
    setSizePolicy(content_->sizePolicy());
    animation_->setDuration(kDurationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        offset_ = value.toReal();
        place();
    });
    // The signal ends slides in both directions, so only one that ended off hides the widget.
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        if (!on_) setVisible(false);
    });
    setVisible(on_);
    place();
}

void Switcher::setOn(bool on, bool animated) {
    if (on == on_) return;
    on_ = on;
    animation_->stop();
    if (!animated) {
        offset_ = on_ ? 0.0 : 1.0;
        setVisible(on_);
        place();
        return;
    }
    if (on_) setVisible(true);
    // Starting from the present offset lets a change in mid-slide turn back without a jump.
    animation_->setStartValue(offset_);
    animation_->setEndValue(on_ ? 0.0 : 1.0);
    animation_->start();
}

QSize Switcher::sizeHint() const { return content_->sizeHint(); }

QSize Switcher::minimumSizeHint() const { return {0, content_->minimumSizeHint().height()}; }

void Switcher::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void Switcher::place() {
    const int w = width();
    // The content keeps its full width and only moves: at width 200 and offset 0.25 it sits at x =
    // -50.
    content_->setGeometry(-qRound(offset_ * w), 0, w, height());
}

} // namespace his

#include "moc_switcher.cpp"
