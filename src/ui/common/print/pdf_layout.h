#pragma once

// The page elements every printed document is made of: texts, rows, columns, boxes with borders,
// tables, images, bars, fixed gaps and flexible space. A print layout builds a tree of them once;
// the document lays the tree out in points (1 unit = 1 pt) and paints it.
//
//     using namespace his::print;
//     El page = column({text("Title", fonts.bold(10)), vgap(4), divider(), text(name, fonts.regular(8))});

#include <limits>
#include <memory>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QString>

#include "ui/theme/print_ink.h"

class QPainter;
class QPaintDevice;

namespace his::print {

inline constexpr qreal kUnbounded = std::numeric_limits<qreal>::infinity();

struct TextStyle {
    QString family;
    qreal size = 10;  // pt
    bool bold = false;
    QColor color = theme::printInk();
    qreal letterSpacing = 0;  // pt between letters

    QFont font() const;
    TextStyle withColor(QColor c) const { TextStyle s = *this; s.color = c; return s; }
    TextStyle spaced(qreal spacing) const { TextStyle s = *this; s.letterSpacing = spacing; return s; }
};

struct Limits {
    qreal width = kUnbounded;
    qreal height = kUnbounded;
    // The element must take exactly the bounded extent (a flexible child's share).
    bool tightWidth = false;
    bool tightHeight = false;
};

// What layout measures text against: the document's paint device.
struct LayoutContext {
    QPaintDevice* device = nullptr;
};

class Element {
public:
    virtual ~Element() = default;
    // Lays the element out within the limits; keeps and returns its size.
    virtual QSizeF layout(const LayoutContext& context, const Limits& limits) = 0;
    // Paints into the area its parent gives it (at least its size).
    virtual void paint(QPainter& painter, const QRectF& area) const = 0;
    // A share of the free space along its parent's axis; 0 for a fixed element.
    virtual int flex() const { return 0; }
    // A flexible child that takes no more than it needs of its share (the rest goes to the
    // parent's other flexible children that fill their share).
    virtual bool looseFlex() const { return false; }
    // Takes the whole width its parent column has.
    virtual bool fillsWidth() const { return false; }
    QSizeF size() const { return size_; }

protected:
    QSizeF size_;
};

using El = std::shared_ptr<Element>;
using Els = std::vector<El>;

enum class MainAlign { start, center, end, spaceBetween };
enum class CrossAlign { start, center, end };

struct Borders {
    qreal left = 0, top = 0, right = 0, bottom = 0;
    QColor color = theme::printInk();
    static Borders all(qreal width) { return {width, width, width, width}; }
};

struct BoxStyle {
    QMarginsF padding;
    Borders borders;
    qreal width = -1;   // fixed when not negative
    qreal height = -1;
    bool fillWidth = false;
    CrossAlign align = CrossAlign::start;  // the child's place across the box
    QColor ground;                         // painted under the child when valid
};

struct TableStyle {
    std::vector<qreal> widthRatios;  // one per column
    qreal border = 1;
    qreal cellPadding = 0;
    std::vector<qreal> minRowHeights;  // per row; missing rows size to their cells
};

// A text; wraps at the width it is given. A centred or right-aligned text takes the whole width.
El text(const QString& value, const TextStyle& style, Qt::Alignment align = Qt::AlignLeft,
        int maxLines = 0);
// Texts of several styles in one run that wraps together.
El richText(const std::vector<std::pair<QString, TextStyle>>& runs);
El row(Els children, MainAlign main = MainAlign::start, CrossAlign cross = CrossAlign::start);
El column(Els children, CrossAlign cross = CrossAlign::start, MainAlign main = MainAlign::start);
El vgap(qreal height);
El hgap(qreal width);
El sizedBox(qreal width, qreal height, El child = nullptr);
// Flexible space along the parent's axis.
El spacer(int flex = 1);
// The child takes a share of the free space along the parent's axis.
El expanded(El child, int flex = 1);
// Along a row: at most a share of the free space, only as wide as the child needs; what it
// leaves goes to the row's expanded children.
El flexible(El child, int flex = 1);
El box(El child, const BoxStyle& style);
El padded(El child, QMarginsF padding);
// A full-width horizontal rule.
El divider(qreal thickness = 1, QColor color = theme::printInk());
El table(std::vector<Els> rows, const TableStyle& style);
// Scaled to fit the box, centred.
El image(const QImage& picture, qreal width, qreal height);
// Dark bars at x, y, width, height in a frame of frameWidth × frameHeight, scaled into the box.
struct BarPattern {
    std::vector<QRectF> bars;
    qreal frameWidth = 0;
    qreal frameHeight = 0;
};
El bars(BarPattern pattern, qreal width, qreal height);
// Scaled to cover the box, centred, the overflow cut off.
El coverImage(const QImage& picture, qreal width, qreal height);
// Children placed left to right, a new line when the next one does not fit; `spacing` between
// children of a line, `runSpacing` between lines.
El wrap(Els children, qreal spacing, qreal runSpacing);
// A drawn check mark, size × size.
El checkMark(qreal size, QColor color = theme::printInk());

// A table's rows as one-row tables of the same columns, for a flow that breaks between rows.
Els splitTableRows(const El& element);

} // namespace his::print
