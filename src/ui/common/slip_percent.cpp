/*
 * Draws the gauge in two layers, a full track and an arc over it. The first show starts an
 * animation whose ticks write shown_ and ask for a repaint. paintEvent takes the arc's length from
 * shown_ but its colour from percent_, so a complete gauge is green from the first frame.
 */
#include "ui/common/slip_percent.h"

#include <algorithm>
#include <cmath>

#include <QConicalGradient>
#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include "core/app/chart/graph_card_model.h"
#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The toolkit's "ease" curve: cubic (0.25, 0.1) (0.25, 1).
QEasingCurve easeCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace HIS_LOCAL
} // namespace

// The percentage is clamped before anything reads it, so 130 is stored as exactly 100 and passes
// the equality test in isComplete().
SlipPercent::SlipPercent(double percent, QWidget* parent)
    : QWidget(parent), percent_(std::clamp(percent, 0.0, 100.0)), grow_(new QVariantAnimation(this)),
      check_(new AppGlyph(Glyph::checkCircle, kCheckSize, &theme::Tokens::gaugeDone, this)) {
    setObjectName(QStringLiteral("slipPercent"));
    check_->setObjectName(QStringLiteral("slipPercentCheck"));
    check_->setVisible(isComplete());
    grow_->setDuration(kGrowMs);
    grow_->setEasingCurve(HIS_LOCAL::easeCurve());
    connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.toDouble();
        update();
    });
    theme::follow(this, [this] { update(); });
}

bool SlipPercent::isComplete() const { return percent_ == 100.0; }

QColor SlipPercent::pointerColor() const {
    const auto& t = theme::current();
    return isComplete() ? t.gaugeDone : t.gaugePointer;
}

void SlipPercent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The growth runs once per widget; hiding and showing it again keeps the arc as it was.
    if (grown_) return;
    grown_ = true;
    if (!ChartMotion::enabled()) {
        shown_ = percent_;
        return;
    }
    grow_->setStartValue(0.0);
    grow_->setEndValue(percent_);
    grow_->start();
}

void SlipPercent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    check_->move((width() - check_->width()) / 2, (height() - check_->height()) / 2);
}

void SlipPercent::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    const qreal side = std::min(width(), height());
    const qreal thickness = std::max<qreal>(3, side * 0.15);
    // The pen straddles the ring's line, so the ring is inset by half the thickness. At 48 pixels
    // the pen is 7.2 wide and the ring 40.8 across, starting at 3.6.
    const QRectF ring(QPointF((width() - side + thickness) / 2, (height() - side + thickness) / 2),
                      QSizeF(side - thickness, side - thickness));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.gaugeTrack, thickness, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ring);
    if (shown_ <= 0) return;
    QBrush brush(t.gaugeDone);
    if (!isComplete()) {
        // The gradient turns counter-clockwise from the top; the pointer grows clockwise.
        QConicalGradient sweep(ring.center(), 90);
        // The clockwise pointer meets the stops in reverse: light up to 25 percent, blending until
        // 75, dark from there.
        sweep.setColorAt(0.0, t.gaugeSweepDark);
        sweep.setColorAt(0.25, t.gaugeSweepDark);
        sweep.setColorAt(0.75, t.gaugeSweepLight);
        sweep.setColorAt(1.0, t.gaugeSweepLight);
        brush = QBrush(sweep);
    }
    // A negative span runs clockwise: 75 percent gives -4320, which is 270 degrees.
    p.setPen(QPen(brush, thickness, Qt::SolidLine, Qt::RoundCap));
    // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
    p.drawArc(ring, 90 * 16, -int(std::round(shown_ / 100.0 * 360.0 * 16)));
}

} // namespace his

#include "moc_slip_percent.cpp"
