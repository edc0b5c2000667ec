/*
 * Builds an edge description, falling back to the theme's border colour, and strokes the chosen
 * edges of a rectangle with it.
 */
#include "ui/common/table/table_border.h"

#include <QPainter>
#include <QRect>

#include "ui/theme/theme.h"

namespace his {

TableBorder buildBorder(BorderSides sides, std::optional<QColor> borderColor) {
    return TableBorder{sides, borderColor ? *borderColor : theme::current().border, 1};
}

void TableBorder::paint(QPainter& painter, const QRect& rect) const {
    const QRect& r = rect;  // right() and bottom() are the last pixels inside
    // The pen change stays between save() and restore(), so whatever the caller paints next keeps
    // its own pen.
    painter.save();
    painter.setPen(QPen(color, width));
    if (sides.top) painter.drawLine(r.topLeft(), r.topRight());
    if (sides.bottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (sides.left) painter.drawLine(r.topLeft(), r.bottomLeft());
    if (sides.right) painter.drawLine(r.topRight(), r.bottomRight());
    painter.restore();
}

} // namespace his
