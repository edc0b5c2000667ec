/*
 * Paints a single glyph centred in whatever size the table gives the widget, asking the theme for
 * its colour at each paint.
 */
#include "ui/common/table/cell_glyph.h"

#include <QPainter>
#include <QRectF>

#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"

namespace his {

CellGlyph::CellGlyph(uint code, const QString& name, const QString& tooltip, QWidget* parent)
    : QWidget(parent), code_(code) {
    setObjectName(name);
    setProperty("codePoint", code);
    setToolTip(tooltip);
}

void CellGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // In a cell of 100 by 40 the box starts at (40, 10).
    const QRectF box(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
    Glyph::paint(p, box, code_, theme::current().primaryTone);
}

} // namespace his

#include "moc_cell_glyph.cpp"
