/*
 * Turns pad strokes into a picture and a picture into PNG bytes, using one line-drawing loop for
 * any painter.
 */
#include "ui/common/drawing/strokes.h"

#include <QBuffer>
#include <QPainter>

#include "ui/theme/theme.h"

namespace his {

QPen padPen() { return QPen(theme::current().ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void paintStrokes(QPainter& painter, const StrokePoints& points, const QPen& pen) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    // With points a, b, none, c, d the lines are a–b and c–d; a missing end skips the pair.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i] && points[i + 1]) painter.drawLine(*points[i], *points[i + 1]);
    painter.restore();
}

QImage renderStrokes(const StrokePoints& points, QSize size) {
    // A pad without width or height still gets one pixel, as a painter cannot draw on a null
    // image.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintStrokes(painter, points, padPen());
    return image;
}

QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
    return bytes;
}

} // namespace his
