#include "ui/common/app_glyph.h"

#include <QPainter>
#include <QPainterPath>

namespace his {

namespace Glyph {

void paint(QPainter& p, const QRectF& box, uint code, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    QPen pen(color, qMax<qreal>(1.2, s / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto crossIn = [&](const QRectF& c) {
        p.drawLine(c.topLeft(), c.bottomRight());
        p.drawLine(c.topRight(), c.bottomLeft());
    };
    switch (code) {
    case clear: {  // a ring with a cross
        p.setPen(pen);
        p.drawEllipse(r.adjusted(s * .1, s * .1, -s * .1, -s * .1));
        crossIn(r.adjusted(s * .35, s * .35, -s * .35, -s * .35));
        break;
    }
    case remove:
    case cross:
        p.setPen(pen);
        crossIn(r.adjusted(s * .2, s * .2, -s * .2, -s * .2));
        break;
    case badge: {  // a tick
        p.setPen(pen);
        QPainterPath path;
        path.moveTo(r.left() + s * .2, r.top() + s * .52);
        path.lineTo(r.left() + s * .42, r.top() + s * .72);
        path.lineTo(r.left() + s * .8, r.top() + s * .3);
        p.drawPath(path);
        break;
    }
    case arrowDownward:
    case arrowUpward: {  // a shaft with its head at the bottom or the top
        p.setPen(pen);
        const qreal head = code == arrowDownward ? r.bottom() - s * .18 : r.top() + s * .18;
        const qreal tail = code == arrowDownward ? r.top() + s * .18 : r.bottom() - s * .18;
        const qreal barb = code == arrowDownward ? -s * .25 : s * .25;
        p.drawLine(QPointF(r.center().x(), tail), QPointF(r.center().x(), head));
        p.drawLine(QPointF(r.center().x(), head), QPointF(r.center().x() - s * .25, head + barb));
        p.drawLine(QPointF(r.center().x(), head), QPointF(r.center().x() + s * .25, head + barb));
        break;
    }
    case back: {  // an arrow pointing to the start
        p.setPen(pen);
        p.drawLine(QPointF(r.left() + s * .2, r.center().y()), QPointF(r.right() - s * .2, r.center().y()));
        p.drawLine(QPointF(r.left() + s * .2, r.center().y()), QPointF(r.left() + s * .45, r.top() + s * .25));
        p.drawLine(QPointF(r.left() + s * .2, r.center().y()), QPointF(r.left() + s * .45, r.bottom() - s * .25));
        break;
    }
    case errorFilled:
    case errorOutline: {  // an exclamation mark, in a ring for the outline kind
        p.setPen(pen);
        if (code == errorOutline) p.drawEllipse(r.adjusted(s * .1, s * .1, -s * .1, -s * .1));
        p.drawLine(QPointF(r.center().x(), r.top() + s * .28), QPointF(r.center().x(), r.top() + s * .56));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(r.center().x(), r.top() + s * .72), s * .06, s * .06);
        break;
    }
    case help: {
        p.setPen(pen);
        p.drawEllipse(r.adjusted(s * .1, s * .1, -s * .1, -s * .1));
        QFont f = p.font();
        f.setPixelSize(qMax(6, int(s * .55)));
        f.setBold(true);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case swapTurn:
    case refresh: {  // three quarters of a ring ending in an arrow head
        p.setPen(pen);
        const QRectF ring = r.adjusted(s * .2, s * .2, -s * .2, -s * .2);
        p.drawArc(ring, 90 * 16, 270 * 16);
        const QPointF tip(ring.center().x(), ring.top());
        p.drawLine(tip, tip + QPointF(-s * .16, -s * .12));
        p.drawLine(tip, tip + QPointF(-s * .16, s * .12));
        break;
    }
    case visibility:
    case visibilityOff: {  // an eye, struck through for the "off" kind
        p.setPen(pen);
        QPainterPath eye;
        eye.moveTo(r.left() + s * .08, r.center().y());
        eye.quadTo(r.center().x(), r.top() + s * .1, r.right() - s * .08, r.center().y());
        eye.quadTo(r.center().x(), r.bottom() - s * .1, r.left() + s * .08, r.center().y());
        p.drawPath(eye);
        p.drawEllipse(r.center(), s * .13, s * .13);
        if (code == visibilityOff) p.drawLine(QPointF(r.left() + s * .18, r.bottom() - s * .18),
                                              QPointF(r.right() - s * .18, r.top() + s * .18));
        break;
    }
    case notification: {  // a bell with its clapper
        p.setPen(pen);
        QPainterPath bell;
        bell.moveTo(r.left() + s * .2, r.top() + s * .72);
        bell.lineTo(r.left() + s * .28, r.top() + s * .6);
        bell.lineTo(r.left() + s * .28, r.top() + s * .42);
        bell.cubicTo(r.left() + s * .28, r.top() + s * .16, r.right() - s * .28, r.top() + s * .16,
                     r.right() - s * .28, r.top() + s * .42);
        bell.lineTo(r.right() - s * .28, r.top() + s * .6);
        bell.lineTo(r.right() - s * .2, r.top() + s * .72);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(r.center().x(), r.top() + s * .12), QPointF(r.center().x(), r.top() + s * .2));
        p.drawArc(QRectF(r.center().x() - s * .1, r.top() + s * .72, s * .2, s * .16), 180 * 16, 180 * 16);
        break;
    }
    case chat: {  // a rounded bubble with a tail and two text lines
        p.setPen(pen);
        const QRectF b = r.adjusted(s * .14, s * .16, -s * .14, -s * .3);
        QPainterPath bubble;
        bubble.addRoundedRect(b, s * .12, s * .12);
        QPainterPath tail;
        tail.moveTo(b.left() + s * .16, b.bottom() - 1);
        tail.lineTo(b.left() + s * .14, b.bottom() + s * .16);
        tail.lineTo(b.left() + s * .34, b.bottom() - 1);
        p.drawPath(bubble.united(tail));
        p.drawLine(QPointF(b.left() + s * .16, b.top() + b.height() * .38),
                   QPointF(b.right() - s * .16, b.top() + b.height() * .38));
        p.drawLine(QPointF(b.left() + s * .16, b.top() + b.height() * .68),
                   QPointF(b.right() - s * .3, b.top() + b.height() * .68));
        break;
    }
    case search: {  // a ring with a handle
        p.setPen(pen);
        const QRectF lens(r.left() + s * .16, r.top() + s * .16, s * .46, s * .46);
        p.drawEllipse(lens);
        p.drawLine(QPointF(lens.right() - s * .04, lens.bottom() - s * .04),
                   QPointF(r.right() - s * .16, r.bottom() - s * .16));
        break;
    }
    case more: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (const qreal y : {.25, .5, .75}) p.drawEllipse(QPointF(r.center().x(), r.top() + s * y), s * .08, s * .08);
        break;
    }
    case dropDown: {
        p.setPen(pen);
        p.drawLine(QPointF(r.left() + s * .25, r.top() + s * .38), QPointF(r.center().x(), r.top() + s * .63));
        p.drawLine(QPointF(r.right() - s * .25, r.top() + s * .38), QPointF(r.center().x(), r.top() + s * .63));
        break;
    }
    case arrowDown: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const QPointF tri[3] = {{r.left() + s * .25, r.top() + s * .4}, {r.right() - s * .25, r.top() + s * .4},
                                {r.center().x(), r.top() + s * .65}};
        p.drawPolygon(tri, 3);
        break;
    }
    case checkBox:
    case tickedSquare:
    case emptySquare:
    case checkBoxBlank: {  // a rounded box, filled with a cut-out tick when checked
        const QRectF b = r.adjusted(s * .14, s * .14, -s * .14, -s * .14);
        if (code == checkBoxBlank || code == emptySquare) {
            p.setPen(pen);
            p.drawRoundedRect(b, s * .08, s * .08);
            break;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(b, s * .08, s * .08);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        QPainterPath tick;
        tick.moveTo(b.left() + b.width() * .2, b.top() + b.height() * .52);
        tick.lineTo(b.left() + b.width() * .42, b.top() + b.height() * .74);
        tick.lineTo(b.left() + b.width() * .8, b.top() + b.height() * .3);
        p.strokePath(tick, pen);
        break;
    }
    case calendar:
    case dateTime: {  // a sheet with two rings on top; a small clock in its corner for date-times
        p.setPen(pen);
        const QRectF sheet = r.adjusted(s * .14, s * .2, -s * .14, -s * .1);
        p.drawRoundedRect(sheet, s * .08, s * .08);
        p.drawLine(QPointF(sheet.left(), sheet.top() + s * .2), QPointF(sheet.right(), sheet.top() + s * .2));
        for (const qreal x : {.34, .66})
            p.drawLine(QPointF(r.left() + s * x, r.top() + s * .1), QPointF(r.left() + s * x, r.top() + s * .28));
        if (code == dateTime) {
            const QPointF c(sheet.right() - s * .16, sheet.bottom() - s * .16);
            p.drawEllipse(c, s * .13, s * .13);
            p.drawLine(c, c + QPointF(0, -s * .07));
        }
        break;
    }
    case clock: {  // a ring with two hands
        p.setPen(pen);
        p.drawEllipse(r.adjusted(s * .12, s * .12, -s * .12, -s * .12));
        p.drawLine(r.center(), r.center() + QPointF(0, -s * .24));
        p.drawLine(r.center(), r.center() + QPointF(s * .18, 0));
        break;
    }
    case chevronLeft:
    case chevronRight:
    case pagePrevious:
    case pageNext: {
        p.setPen(pen);
        const qreal dir = code == chevronLeft || code == pagePrevious ? 1 : -1;
        const QPointF tip(r.center().x() - dir * s * .14, r.center().y());
        p.drawLine(tip, tip + QPointF(dir * s * .26, -s * .26));
        p.drawLine(tip, tip + QPointF(dir * s * .26, s * .26));
        break;
    }
    case groupRows: {  // a heading line over two indented lines
        p.setPen(pen);
        p.drawLine(QPointF(r.left() + s * .18, r.top() + s * .28), QPointF(r.right() - s * .18, r.top() + s * .28));
        for (const qreal y : {.52, .76})
            p.drawLine(QPointF(r.left() + s * .36, r.top() + s * y), QPointF(r.right() - s * .18, r.top() + s * y));
        break;
    }
    case plus:
        p.setPen(pen);
        p.drawLine(QPointF(r.center().x(), r.top() + s * .2), QPointF(r.center().x(), r.bottom() - s * .2));
        p.drawLine(QPointF(r.left() + s * .2, r.center().y()), QPointF(r.right() - s * .2, r.center().y()));
        break;
    case clearDrawing: {  // a bin with a lid
        p.setPen(pen);
        const QRectF bin(r.left() + s * .28, r.top() + s * .34, s * .44, s * .5);
        p.drawRoundedRect(bin, s * .05, s * .05);
        p.drawLine(QPointF(r.left() + s * .2, r.top() + s * .26), QPointF(r.right() - s * .2, r.top() + s * .26));
        p.drawLine(QPointF(r.left() + s * .42, r.top() + s * .16), QPointF(r.right() - s * .42, r.top() + s * .16));
        break;
    }
    case undo:
    case redo: {  // half a ring ending in an arrow head, mirrored for redo
        p.setPen(pen);
        p.save();
        if (code == redo) {
            p.translate(r.center().x() * 2, 0);
            p.scale(-1, 1);
        }
        QPainterPath arc;
        arc.moveTo(r.left() + s * .24, r.top() + s * .42);
        arc.cubicTo(r.left() + s * .5, r.top() + s * .18, r.right() - s * .1, r.top() + s * .4,
                    r.right() - s * .3, r.bottom() - s * .22);
        p.drawPath(arc);
        const QPointF tip(r.left() + s * .24, r.top() + s * .42);
        p.drawLine(tip, tip + QPointF(0, -s * .2));
        p.drawLine(tip, tip + QPointF(s * .2, 0));
        p.restore();
        break;
    }
    case palette: {  // a round palette with three paint spots
        p.setPen(pen);
        p.drawEllipse(r.adjusted(s * .12, s * .12, -s * .12, -s * .12));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (const QPointF& c : {QPointF(.36, .36), QPointF(.6, .3), QPointF(.34, .6)})
            p.drawEllipse(QPointF(r.left() + s * c.x(), r.top() + s * c.y()), s * .06, s * .06);
        break;
    }
    case freeLine: {  // a wave
        p.setPen(pen);
        QPainterPath wave;
        wave.moveTo(r.left() + s * .15, r.top() + s * .6);
        wave.cubicTo(r.left() + s * .35, r.top() + s * .1, r.left() + s * .5, r.top() + s * .9,
                     r.right() - s * .15, r.top() + s * .4);
        p.drawPath(wave);
        break;
    }
    case triangle: {
        p.setPen(pen);
        const QPointF tri[3] = {{r.center().x(), r.top() + s * .2}, {r.left() + s * .18, r.bottom() - s * .22},
                                {r.right() - s * .18, r.bottom() - s * .22}};
        p.drawPolygon(tri, 3);
        break;
    }
    case smoothLine: {  // a pen, tip at the bottom left
        p.setPen(pen);
        p.drawLine(QPointF(r.left() + s * .22, r.bottom() - s * .22), QPointF(r.right() - s * .24, r.top() + s * .24));
        p.drawLine(QPointF(r.left() + s * .22, r.bottom() - s * .22), QPointF(r.left() + s * .3, r.bottom() - s * .36));
        break;
    }
    case straightLine:
        p.setPen(pen);
        p.drawLine(QPointF(r.left() + s * .2, r.bottom() - s * .2), QPointF(r.right() - s * .2, r.top() + s * .2));
        break;
    case rectangle:
        p.setPen(pen);
        p.drawRect(r.adjusted(s * .2, s * .2, -s * .2, -s * .2));
        break;
    case circle:
        p.setPen(pen);
        p.drawEllipse(r.adjusted(s * .18, s * .18, -s * .18, -s * .18));
        break;
    case eraser: {  // a tilted block
        p.setPen(pen);
        p.save();
        p.translate(r.center());
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-s * .34, -s * .15, s * .68, s * .3), s * .04, s * .04);
        p.drawLine(QPointF(-s * .06, -s * .15), QPointF(-s * .06, s * .15));
        p.restore();
        break;
    }
    case print: {  // a printer: the body, the paper above and below
        p.setPen(pen);
        p.drawRoundedRect(QRectF(r.left() + s * .12, r.top() + s * .36, s * .76, s * .34), s * .05, s * .05);
        p.drawRect(QRectF(r.left() + s * .28, r.top() + s * .14, s * .44, s * .22));
        p.drawRect(QRectF(r.left() + s * .28, r.top() + s * .58, s * .44, s * .28));
        break;
    }
    case settings: {  // a cog wheel: a ring with eight teeth
        p.setPen(pen);
        p.drawEllipse(r.center(), s * .14, s * .14);
        p.drawEllipse(r.center(), s * .27, s * .27);
        for (int tooth = 0; tooth < 8; ++tooth) {
            p.save();
            p.translate(r.center());
            p.rotate(45.0 * tooth);
            p.drawLine(QPointF(0, -s * .27), QPointF(0, -s * .38));
            p.restore();
        }
        break;
    }
    case verified:
    case savedCheck: {  // a ring holding a tick
        p.setPen(pen);
        p.drawEllipse(r.adjusted(s * .12, s * .12, -s * .12, -s * .12));
        const QPointF tick[] = {QPointF(r.left() + s * .32, r.top() + s * .52), QPointF(r.left() + s * .45, r.top() + s * .64),
                                QPointF(r.left() + s * .69, r.top() + s * .38)};
        p.drawPolyline(tick, 3);
        break;
    }
    case notVerified:
    case unsavedChange: {  // a ring holding an exclamation mark
        p.setPen(pen);
        p.drawEllipse(r.adjusted(s * .12, s * .12, -s * .12, -s * .12));
        p.drawLine(QPointF(r.center().x(), r.top() + s * .3), QPointF(r.center().x(), r.top() + s * .56));
        p.drawPoint(QPointF(r.center().x(), r.top() + s * .68));
        break;
    }
    case openInNew: {  // an open box, an arrow from its middle out of the top right
        p.setPen(pen);
        const QPointF box[] = {QPointF(r.left() + s * .46, r.top() + s * .18), QPointF(r.left() + s * .18, r.top() + s * .18),
                               QPointF(r.left() + s * .18, r.top() + s * .82), QPointF(r.left() + s * .82, r.top() + s * .82),
                               QPointF(r.left() + s * .82, r.top() + s * .54)};
        p.drawPolyline(box, 5);
        p.drawLine(QPointF(r.left() + s * .46, r.top() + s * .54), QPointF(r.left() + s * .84, r.top() + s * .16));
        const QPointF head[] = {QPointF(r.left() + s * .60, r.top() + s * .16), QPointF(r.left() + s * .84, r.top() + s * .16),
                                QPointF(r.left() + s * .84, r.top() + s * .40)};
        p.drawPolyline(head, 3);
        break;
    }
    case flag: {  // a pole with a filled pennant
        p.setPen(pen);
        p.drawLine(QPointF(r.left() + s * .25, r.top() + s * .15), QPointF(r.left() + s * .25, r.bottom() - s * .1));
        const QPointF pennant[] = {QPointF(r.left() + s * .25, r.top() + s * .15), QPointF(r.right() - s * .15, r.top() + s * .3),
                                   QPointF(r.left() + s * .25, r.top() + s * .55)};
        p.setBrush(color);
        p.drawPolygon(pennant, 3);
        break;
    }
    case fastForward: {  // two filled triangles side by side
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (const qreal start : {s * .1, s * .5}) {
            const QPointF wedge[] = {QPointF(r.left() + start, r.top() + s * .25), QPointF(r.left() + start + s * .4, r.center().y()),
                                     QPointF(r.left() + start, r.bottom() - s * .25)};
            p.drawPolygon(wedge, 3);
        }
        break;
    }
    case radioChecked:
    case radioBlank: {  // a ring, with a dot when checked
        p.setPen(pen);
        p.drawEllipse(r.adjusted(s * .12, s * .12, -s * .12, -s * .12));
        if (code == radioChecked) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(r.adjusted(s * .32, s * .32, -s * .32, -s * .32));
        }
        break;
    }
    default:
        p.setPen(pen);
        p.drawEllipse(r.adjusted(s * .25, s * .25, -s * .25, -s * .25));
        break;
    }
    p.restore();
}

} // namespace Glyph

AppGlyph::AppGlyph(uint codePoint, int size, const QColor& color, QWidget* parent)
    : QWidget(parent), code_(codePoint), size_(size), color_(color) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

AppGlyph::AppGlyph(uint codePoint, int size, QColor theme::Tokens::* role, QWidget* parent)
    : AppGlyph(codePoint, size, QColor(), parent) {
    role_ = role;
}

QColor AppGlyph::color() const { return role_ ? theme::current().*role_ : color_; }

void AppGlyph::setColor(const QColor& color) {
    role_ = nullptr;
    color_ = color;
    update();
}

void AppGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Glyph::paint(p, rect(), code_, color());
}

} // namespace his

#include "moc_app_glyph.cpp"
