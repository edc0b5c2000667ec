/*
 * Holds the shapes a drag can produce. Movements update a shape's geometry through drawing(), and
 * draw() paints it with its own pen, leaving the geometry unchanged so it can be replayed any
 * number of times.
 */
#include "ui/common/drawing/board_contents.h"

#include <QLineF>
#include <QPainter>

namespace his {

namespace {
namespace HIS_LOCAL {

void stroke(QPainter& painter, const QPen& pen, const QPainterPath& path) {
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

Json offset(QPointF p) {
    Json o = Json::object();
    o["dx"] = p.x();
    o["dy"] = p.y();
    return o;
}

} // namespace HIS_LOCAL
} // namespace

void FreeLine::startDraw(QPointF start) {
    path_ = QPainterPath(start);
}

void FreeLine::drawing(QPointF now) { path_.lineTo(now); }

void FreeLine::draw(QPainter& painter) const {
    // A drag that has not moved yet is a dot.
    if (path_.elementCount() == 1) {
        painter.setPen(paint);
        painter.drawPoint(path_.currentPosition());
        return;
    }
    HIS_LOCAL::stroke(painter, paint, path_);
}

void SmoothLine::startDraw(QPointF start) {
    FreeLine::startDraw(start);
    last_ = start;
}

// Each earlier point becomes the control point of a curve ending halfway to the new one, which
// rounds the corners. From (0, 0) through (10, 0) to (10, 10), the curves end at (5, 0) and (10,
// 5).
void SmoothLine::drawing(QPointF now) {
    const QPointF middle = (last_ + now) / 2;
    path_.quadTo(last_, middle);
    last_ = now;
}

void SmoothLine::draw(QPainter& painter) const {
    QPainterPath path = path_;
    // The path stops at the last midpoint, so a copy is extended to the pointer; path_ itself must
    // stay free of this line.
    if (path.elementCount() > 1) path.lineTo(last_);
    HIS_LOCAL::stroke(painter, paint, path);
}

void Eraser::draw(QPainter& painter) const {
    painter.save();
    // Clear mode makes the covered pixels transparent, so the pen's width matters but its colour
    // does not.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    FreeLine::draw(painter);
    painter.restore();
}

void StraightLine::draw(QPainter& painter) const {
    painter.setPen(paint);
    painter.drawLine(start_, end_);
}

void Rectangle::draw(QPainter& painter) const {
    painter.setPen(paint);
    painter.setBrush(Qt::NoBrush);
    // Dragging up or left gives a negative size, which normalized() turns round.
    painter.drawRect(QRectF(start_, end_).normalized());
}

void Circle::draw(QPainter& painter) const {
    const qreal radius = QLineF(centre_, end_).length();
    painter.setPen(paint);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre_, radius, radius);
}

// From (10, 10) to (50, 40) the corners are (30, 10), (10, 40) and (50, 40).
void Triangle::drawing(QPointF now) {
    A = QPointF(startPoint.x() + (now.x() - startPoint.x()) / 2, startPoint.y());
    B = QPointF(startPoint.x(), now.y());
    C = now;
}

void Triangle::draw(QPainter& painter) const {
    QPainterPath path(A);
    path.lineTo(B);
    path.lineTo(C);
    path.closeSubpath();
    HIS_LOCAL::stroke(painter, paint, path);
}

Json Triangle::toContentJson() const {
    Json json = Json::object();
    json["startPoint"] = HIS_LOCAL::offset(startPoint);
    json["A"] = HIS_LOCAL::offset(A);
    json["B"] = HIS_LOCAL::offset(B);
    json["C"] = HIS_LOCAL::offset(C);
    Json pen = Json::object();
    // Written as one number with alpha in the highest byte, then red, green and blue.
    pen["color"] = paint.color().rgba();
    pen["strokeWidth"] = paint.widthF();
    json["paint"] = std::move(pen);
    return json;
}

} // namespace his
