/*
 * Paints a half-circle gauge whose bands, labels and needle are all placed by angleOf, so they
 * agree on one scale. The constructor fixes the range and the bands, setValue stores the reading
 * and asks for a repaint, and paintEvent works the geometry out anew from the widget's current
 * size.
 */
#include "ui/common/radial_gauge.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <QPainter>
#include <QPainterPath>

#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kBandWidth = 18;
constexpr int kLabelRoom = 22;

// The sine is subtracted because y grows downwards in widgets: 90 degrees gives the point straight
// above the centre.
QPointF onCircle(const QPointF& centre, double radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    return {centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians)};
}

} // namespace HIS_LOCAL
} // namespace

// The maximum is held at least 1 above the minimum, since angleOf divides by their difference.
RadialGauge::RadialGauge(double minimum, double maximum, double interval, std::vector<Band> bands, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(std::max(maximum, minimum + 1)), interval_(interval),
      bands_(std::move(bands)) {
    setObjectName(QStringLiteral("radialGauge"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RadialGauge::setValue(std::optional<double> value) {
    value_ = value;
    update();
}

QStringList RadialGauge::scaleLabels() const {
    QStringList labels;
    // A step of zero or less would never reach the maximum, so the scale then has no labels.
    if (interval_ <= 0) return labels;
    // Repeated adding gathers rounding error (0.1 + 0.1 + 0.1 lands just above 0.3); the small
    // slack keeps the last label.
    for (double at = minimum_; at <= maximum_ + 1e-9; at += interval_) labels << QString::number(at);
    return labels;
}

// On a scale from 0 to 200, 50 is a share of 0.25 and so 135 degrees. Values outside the range
// stop at its ends.
double RadialGauge::angleOf(double value) const {
    const double share = (std::clamp(value, minimum_, maximum_) - minimum_) / (maximum_ - minimum_);
    return 180.0 * (1.0 - share);
}

std::optional<double> RadialGauge::needleAngle() const {
    if (!value_) return std::nullopt;
    return angleOf(*value_);
}

QSize RadialGauge::sizeHint() const { return {240, 140}; }

QSize RadialGauge::minimumSizeHint() const { return {160, 140}; }

void RadialGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& t = theme::current();
    // At 240 by 140 this is min(98, 96) = 96; the floor of 20 keeps the radius positive in a tiny
    // widget.
    const double radius = std::max(20.0, std::min(width() / 2.0 - HIS_LOCAL::kLabelRoom, height() - 2.0 * HIS_LOCAL::kLabelRoom));
    const QPointF centre(width() / 2.0, HIS_LOCAL::kLabelRoom + radius);
    const QRectF arc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    for (const Band& band : bands_) {
        QPen pen(QColor::fromRgba(band.colour), HIS_LOCAL::kBandWidth, Qt::SolidLine, Qt::FlatCap);
        p.setPen(pen);
        // Angles fall as values rise, so the arc begins at the band's upper end: 0 to 50 on a 0 to
        // 200 scale starts at 135 degrees and sweeps 45 back to 180.
        const double start = angleOf(band.from);
        const double end = angleOf(band.to);
        // Qt's arcs count sixteenths of a degree, counter-clockwise from three o'clock.
        p.drawArc(arc.adjusted(HIS_LOCAL::kBandWidth / 2.0, HIS_LOCAL::kBandWidth / 2.0, -HIS_LOCAL::kBandWidth / 2.0,
                               -HIS_LOCAL::kBandWidth / 2.0),
                  int(end * 16), int((start - end) * 16));
    }
    p.setFont(theme::fontFor(t, {11, 500, 0}));
    p.setPen(t.mutedText);
    for (const QString& label : scaleLabels()) {
        const QPointF at = HIS_LOCAL::onCircle(centre, radius + HIS_LOCAL::kLabelRoom / 2.0 + 2, angleOf(label.toDouble()));
        p.drawText(QRectF(at.x() - 16, at.y() - 8, 32, 16), Qt::AlignCenter, label);
    }
    if (const auto angle = needleAngle()) {
        p.setPen(QPen(t.text, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre, HIS_LOCAL::onCircle(centre, radius - HIS_LOCAL::kBandWidth - 4, *angle));
        p.setBrush(t.text);
        p.drawEllipse(centre, 5, 5);
    }
}

} // namespace his

#include "moc_radial_gauge.cpp"
