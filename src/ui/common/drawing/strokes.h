#pragma once

// Free-hand strokes as the drawing pad keeps them: points in the pad's own coordinates, a
// stroke being a run of present points and an absent point ending it.

#include <optional>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QSize>

class QPainter;

namespace his {

using StrokePoints = std::vector<std::optional<QPointF>>;

// The pad's pen: the theme's ink, width 5, round ends.
QPen padPen();
// A line between every two consecutive present points.
void paintStrokes(QPainter& painter, const StrokePoints& points, const QPen& pen);
// The strokes on a transparent picture of `size`.
QImage renderStrokes(const StrokePoints& points, QSize size);
// The picture as PNG bytes; empty when it cannot be encoded.
QByteArray encodePng(const QImage& image);

} // namespace his
