/*
 * Builds trees of printable elements and draws them with QPainter. The factory functions at the
 * end wrap children into elements; a parent then lays out its children within width and height
 * limits and later paints each one into a rectangle worked out from the size it reported. Layout
 * has to come before paint, because it stores the sizes, line breaks, column widths and positions
 * that painting reads. An infinite limit asks for the natural size, while a tight one asks for
 * exactly that extent. Elements are held by shared pointers and keep only their latest layout, so
 * one element used in two places paints both from the last result.
 */
#include "ui/common/print/pdf_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace his::print {
namespace {
namespace HIS_LOCAL {

// NaN counts as unbounded too, since only a finite number is taken as a real limit.
bool bounded(qreal extent) { return std::isfinite(extent); }

// With room 100 and extent 40, center gives 30 and end gives 60. An extent of 120 gives 0 for
// both, so content that is too large starts at the near edge and overflows only at the far one.
qreal alignOffset(CrossAlign align, qreal room, qreal extent) {
    switch (align) {
    case CrossAlign::center: return std::max<qreal>(0, (room - extent) / 2);
    case CrossAlign::end: return std::max<qreal>(0, room - extent);
    case CrossAlign::start: break;
    }
    return 0;
}

} // namespace HIS_LOCAL
} // namespace

// The size is set in points, which matches the layout units only while the device has 72 units per
// inch. Hinting is declined so that glyphs are not fitted to a pixel grid, which would make their
// widths depend on the device.
QFont TextStyle::font() const {
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

namespace detail {

// Runs of styled text laid out into lines that wrap at the width given.
class TextElement final : public Element {
public:
    // Text whose runs together form one paragraph. The runs are joined into a single string so
    // that a line can break anywhere, even in the middle of a run, and maxLines of 0 or less means
    // no limit.
    TextElement(std::vector<std::pair<QString, TextStyle>> runs, Qt::Alignment align, int maxLines)
        : runs_(std::move(runs)), align_(align), maxLines_(maxLines) {
        for (const auto& [value, style] : runs_) whole_ += value;
        // The layout breaks lines only at its own separator.
        whole_.replace(QLatin1Char('\n'), QChar::LineSeparator);
    }

    // Makes a new QTextLayout on every call, so an element may be laid out again at another width,
    // as a column without a width does with its full-width children. The base font is that of the
    // first run, or of a default style when there are no runs.
    QSizeF layout(const LayoutContext& context, const Limits& limits) override {
        const TextStyle& first = runs_.empty() ? fallbackStyle() : runs_.front().second;
        layout_ = std::make_unique<QTextLayout>(whole_, first.font(), context.device);
        // One run takes its font from the layout and its colour from the pen.
        if (runs_.size() > 1) {
            QList<QTextLayout::FormatRange> formats;
            // Ranges are offsets into the joined string: runs "ab" and "cde" give start 0 length 2
            // and start 2 length 3. This holds because the newline replacement in the constructor
            // swaps one character for one and leaves the lengths as they were.
            int start = 0;
            for (const auto& [value, style] : runs_) {
                QTextLayout::FormatRange range;
                range.start = start;
                range.length = static_cast<int>(value.size());
                range.format.setFont(style.font());
                range.format.setForeground(style.color);
                formats.append(range);
                start += range.length;
            }
            layout_->setFormats(formats);
        }
        QTextOption option;
        option.setWrapMode(HIS_LOCAL::bounded(limits.width) ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                            : QTextOption::NoWrap);
        option.setUseDesignMetrics(true);
        layout_->setTextOption(option);
        // Without a limit the line is made so wide that only separators end it. With one, the
        // floor of 1 covers a zero or negative width, which a box passes down when its padding and
        // borders take up all the room.
        const qreal lineWidth = HIS_LOCAL::bounded(limits.width) ? std::max<qreal>(limits.width, 1) : 1e6;
        qreal y = 0;
        qreal widest = 0;
        int lines = 0;
        layout_->beginLayout();
        for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
            line.setLineWidth(lineWidth);
            // Lines over the limit are not counted and add nothing to the height: with a limit of
            // 2, a five-line text reports the height of two lines. paint() stops at lineCount_ and
            // so does not reach them.
            if (maxLines_ > 0 && lines == maxLines_) {
                line.setNumColumns(0);
                line.setPosition(QPointF(0, 1e9));  // cut off: drawn nowhere
                continue;
            }
            line.setPosition(QPointF(0, y));
            y += line.height();
            widest = std::max(widest, line.naturalTextWidth());
            ++lines;
        }
        layout_->endLayout();
        lineCount_ = lines;
        // Centred and right-aligned text claims the whole width, as it needs the spare room to
        // shift its lines in; left-aligned text reports just its widest line.
        const qreal width = fillsWidth() && HIS_LOCAL::bounded(limits.width) ? limits.width : widest;
        size_ = QSizeF(width, y);
        return size_;
    }

    // Each line is shifted by its own spare room: in an area 200 wide, a line of 120 moves by 80
    // when right-aligned and by 40 when centred. Only the horizontal shift is added here, because
    // the line already holds its vertical position from layout().
    void paint(QPainter& painter, const QRectF& area) const override {
        if (!layout_) return;
        const qreal factor = (align_ & Qt::AlignRight) ? 1.0 : (align_ & Qt::AlignHCenter) ? 0.5 : 0.0;
        // Lines are drawn at their offset rather than under a saved, translated state: every save
        // and restore is written into the page's stream.
        const QPen pen = painter.pen();
        // A single run has no format range to carry its colour, so the pen supplies it and is put
        // back afterwards. Several runs bring their own foreground colours.
        if (runs_.size() == 1) painter.setPen(runs_.front().second.color);
        for (int i = 0; i < lineCount_; ++i) {
            const QTextLine line = layout_->lineAt(i);
            const qreal dx = std::max<qreal>(0, area.width() - line.naturalTextWidth()) * factor;
            line.draw(&painter, area.topLeft() + QPointF(dx, 0));
        }
        if (runs_.size() == 1) painter.setPen(pen);
    }

    bool fillsWidth() const override { return (align_ & (Qt::AlignRight | Qt::AlignHCenter)) != 0; }

private:
    static const TextStyle& fallbackStyle() {
        static const TextStyle style;
        return style;
    }

    std::vector<std::pair<QString, TextStyle>> runs_;
    QString whole_;
    Qt::Alignment align_;
    int maxLines_ = 0;
    int lineCount_ = 0;
    std::unique_ptr<QTextLayout> layout_;
};

// A row or a column, with the main axis horizontal or vertical. Null children are dropped on
// construction, so the loops need no null checks, and extents_ runs parallel to children_ with the
// main-axis space given to each child, which can differ from the size the child reports.
class LinearElement final : public Element {
public:
    LinearElement(Els children, bool horizontal, MainAlign main, CrossAlign cross)
        : children_(std::move(children)), horizontal_(horizontal), main_(main), cross_(cross) {
        std::erase(children_, nullptr);
    }

    QSizeF layout(const LayoutContext& context, const Limits& limits) override {
        return horizontal_ ? layoutRow(context, limits) : layoutColumn(context, limits);
    }

    // Spare room is measured against the area handed in, not the size from layout(). With extents
    // 50, 70 and 60 in a width of 300, 120 is free: center starts at 60, end at 120, and
    // spaceBetween puts 60 into each of the two gaps. A lone child under spaceBetween stays at the
    // start.
    void paint(QPainter& painter, const QRectF& area) const override {
        const qreal mainRoom = horizontal_ ? area.width() : area.height();
        const qreal crossRoom = horizontal_ ? area.height() : area.width();
        qreal used = 0;
        for (const qreal e : extents_) used += e;
        const qreal free = std::max<qreal>(0, mainRoom - used);
        qreal position = 0;
        qreal between = 0;
        switch (main_) {
        case MainAlign::center: position = free / 2; break;
        case MainAlign::end: position = free; break;
        case MainAlign::spaceBetween:
            between = children_.size() > 1 ? free / static_cast<qreal>(children_.size() - 1) : 0;
            break;
        case MainAlign::start: break;
        }
        for (std::size_t i = 0; i < children_.size(); ++i) {
            const El& child = children_[i];
            const QSizeF s = child->size();
            QRectF place;
            // In a row a child keeps its own height and is aligned within the row's; it is not
            // stretched. In a column a child that fills the width gets all of it, so the cross
            // alignment affects only the others.
            if (horizontal_) {
                const qreal y = HIS_LOCAL::alignOffset(cross_, crossRoom, s.height());
                place = QRectF(area.x() + position, area.y() + y, extents_[i], s.height());
            } else {
                const bool fill = child->fillsWidth();
                const qreal w = fill ? crossRoom : s.width();
                const qreal x = fill ? 0 : HIS_LOCAL::alignOffset(cross_, crossRoom, s.width());
                place = QRectF(area.x() + x, area.y() + position, w, extents_[i]);
            }
            child->paint(painter, place);
            position += extents_[i] + between;
        }
    }

    int flex() const override { return 0; }
    // A column fills the width as soon as one child does. A row does so when it has spare room to
    // distribute, which is the case with a flexible child or with any main alignment other than
    // start.
    bool fillsWidth() const override {
        if (!horizontal_) return std::any_of(children_.begin(), children_.end(), [](const El& c) { return c->fillsWidth(); });
        return main_ != MainAlign::start ||
               std::any_of(children_.begin(), children_.end(), [](const El& c) { return c->flex() > 0; });
    }

private:
    // Works in three passes, because each needs the result of the one before: fixed children, then
    // loose flexible ones, then tight ones. In a width of 300 with a fixed child of 60, 240 is
    // free. A loose child of flex 1 beside a tight one of flex 2 may use up to 80; if it takes 50,
    // the tight child gets the remaining 190.
    QSizeF layoutRow(const LayoutContext& context, const Limits& limits) {
        extents_.assign(children_.size(), 0);
        qreal fixed = 0;
        qreal height = 0;
        int flexTotal = 0;
        for (std::size_t i = 0; i < children_.size(); ++i) {
            const El& child = children_[i];
            if (child->flex() > 0) {
                flexTotal += child->flex();
                continue;
            }
            // As wide as they like: a text that should wrap in a row is made flexible.
            const QSizeF s = child->layout(context, Limits{kUnbounded, limits.height});
            extents_[i] = s.width();
            fixed += s.width();
            height = std::max(height, s.height());
        }
        const bool room = HIS_LOCAL::bounded(limits.width);
        // With no width there is nothing to share out, and the flexible children below are laid
        // out unbounded at their natural width.
        qreal free = room ? std::max<qreal>(0, limits.width - fixed) : 0;
        // Loose children first: each within its share, taking what it needs; the tight ones
        // share what is left.
        int tightTotal = 0;
        qreal looseUsed = 0;
        for (std::size_t i = 0; i < children_.size(); ++i) {
            const El& child = children_[i];
            if (child->flex() == 0) continue;
            if (!child->looseFlex()) {
                tightTotal += child->flex();
                continue;
            }
            // The share is taken from the full free width and the flex of loose and tight children
            // together, so the order of loose children does not change what each may use.
            Limits share{room ? free * child->flex() / flexTotal : kUnbounded, limits.height};
            const QSizeF s = child->layout(context, share);
            // Capped at the share, so that a child reporting more than it was offered does not
            // push its neighbours along.
            extents_[i] = room ? std::min(s.width(), share.width) : s.width();
            looseUsed += extents_[i];
            height = std::max(height, s.height());
        }
        free = std::max<qreal>(0, free - looseUsed);
        for (std::size_t i = 0; i < children_.size(); ++i) {
            const El& child = children_[i];
            if (child->flex() == 0 || child->looseFlex()) continue;
            Limits share{kUnbounded, limits.height};
            if (room) {
                // tightTotal cannot be zero here, since this child was itself counted in the pass
                // above. The extent is set to the share whatever the child reports, which keeps
                // columns of stacked rows lined up.
                share.width = free * child->flex() / tightTotal;
                share.tightWidth = true;
            }
            const QSizeF s = child->layout(context, share);
            extents_[i] = room ? share.width : s.width();
            height = std::max(height, s.height());
        }
        qreal width = std::accumulate(extents_.begin(), extents_.end(), qreal(0));
        // The width may now exceed the sum of the extents; paint() finds that difference again as
        // free room for the main alignment.
        if (room && (fillsWidth() || limits.tightWidth)) width = limits.width;
        if (limits.tightHeight && HIS_LOCAL::bounded(limits.height)) height = limits.height;
        size_ = QSizeF(width, height);
        return size_;
    }

    // Fixed children get an unbounded height and flexible ones share what height is left over.
    // Loose and tight flex are treated alike here, unlike in a row.
    QSizeF layoutColumn(const LayoutContext& context, const Limits& limits) {
        extents_.assign(children_.size(), 0);
        const bool room = HIS_LOCAL::bounded(limits.width);
        qreal fixed = 0;
        qreal width = 0;
        int flexTotal = 0;
        for (std::size_t i = 0; i < children_.size(); ++i) {
            const El& child = children_[i];
            if (child->flex() > 0) {
                flexTotal += child->flex();
                continue;
            }
            const QSizeF s = child->layout(context, Limits{limits.width, kUnbounded});
            extents_[i] = s.height();
            fixed += s.height();
            // Without a width, what a full-width child reports is provisional: a rule gives 0 and
            // a table a default. Those children are settled in the passes below.
            if (!child->fillsWidth() || room) width = std::max(width, s.width());
        }
        if (room && fillsWidth()) width = limits.width;
        // Without a width to fill, full-width children take the width of the others.
        if (!room) {
            // The widest natural width still counts, so a full-width child can widen the column
            // too. Only then are these children laid out again at the agreed width: a rule beside
            // a text of 120 first reports 0 and is then laid out at 120. Their heights are swapped
            // in fixed, because text or table cells may wrap differently at the new width.
            for (std::size_t i = 0; i < children_.size(); ++i) {
                const El& child = children_[i];
                if (child->flex() > 0 || !child->fillsWidth()) continue;
                const QSizeF natural = child->size();
                if (natural.width() > width) width = natural.width();
            }
            for (std::size_t i = 0; i < children_.size(); ++i) {
                const El& child = children_[i];
                if (child->flex() > 0 || !child->fillsWidth()) continue;
                fixed -= extents_[i];
                extents_[i] = child->layout(context, Limits{width, kUnbounded}).height();
                fixed += extents_[i];
            }
        }
        const bool tall = HIS_LOCAL::bounded(limits.height);
        // With a height of 500 and 380 taken by fixed children, 120 is free, and flex 1 and 2
        // receive 40 and 80. If the fixed children already exceed the limit, the flexible ones get
        // 0.
        const qreal free = tall ? std::max<qreal>(0, limits.height - fixed) : 0;
        for (std::size_t i = 0; i < children_.size(); ++i) {
            const El& child = children_[i];
            if (child->flex() == 0) continue;
            // Has to follow the passes above, since without a limit the flexible children are
            // given the width agreed there.
            Limits share{room ? limits.width : width, kUnbounded};
            if (tall) {
                share.height = free * child->flex() / flexTotal;
                share.tightHeight = true;
            }
            const QSizeF s = child->layout(context, share);
            extents_[i] = tall ? share.height : s.height();
            width = std::max(width, s.width());
        }
        qreal height = std::accumulate(extents_.begin(), extents_.end(), qreal(0));
        // The full height is claimed only when told to or when the alignment needs spare room;
        // otherwise the column ends with its last child.
        if (tall && (limits.tightHeight || main_ != MainAlign::start)) height = limits.height;
        if (room && limits.tightWidth) width = limits.width;
        size_ = QSizeF(width, height);
        return size_;
    }

    Els children_;
    bool horizontal_;
    MainAlign main_;
    CrossAlign cross_;
    std::vector<qreal> extents_;  // along the main axis
};

// A box with ground, borders and padding around an optional child. Borders and padding both lie
// inside the outer size and reduce the child's room. A negative width or height in the style means
// not set, whereas 0 is a real size.
class BoxElement final : public Element {
public:
    BoxElement(El child, BoxStyle style) : child_(std::move(child)), style_(std::move(style)) {}

    QSizeF layout(const LayoutContext& context, const Limits& limits) override {
        const Borders& b = style_.borders;
        const qreal extraW = style_.padding.left() + style_.padding.right() + b.left + b.right;
        const qreal extraH = style_.padding.top() + style_.padding.bottom() + b.top + b.bottom;
        qreal outerW = style_.width >= 0 ? style_.width : limits.width;
        qreal outerH = style_.height >= 0 ? style_.height : limits.height;
        // A fixed side keeps its outer size whatever the child reports; otherwise the box shrinks
        // to the child. With a limit of 200, padding of 10 and borders of 1 on each side, the
        // child may use 178, and a child 50 wide makes a box of 72.
        const bool fixedW = style_.width >= 0 || ((style_.fillWidth || limits.tightWidth) && HIS_LOCAL::bounded(limits.width));
        const bool fixedH = style_.height >= 0 || (limits.tightHeight && HIS_LOCAL::bounded(limits.height));
        QSizeF inner;
        if (child_) {
            // Subtracting from an infinite limit leaves it infinite, so an unbounded side stays
            // unbounded for the child. A fixed height is passed on as tight, which lets a column
            // inside spread over it; a fixed width is passed only as an upper limit.
            Limits childLimits{outerW - extraW, outerH - extraH};
            childLimits.tightHeight = fixedH && HIS_LOCAL::bounded(childLimits.height);
            inner = child_->layout(context, childLimits);
        }
        if (!fixedW) outerW = inner.width() + extraW;
        if (!fixedH) outerH = inner.height() + extraH;
        size_ = QSizeF(outerW, outerH);
        return size_;
    }

    void paint(QPainter& painter, const QRectF& area) const override {
        // A filling box follows the area's width, which can be greater than the one it was laid
        // out with, but its height comes from layout() in either case.
        const QRectF outer(area.topLeft(), fillsWidth() ? QSizeF(area.width(), size_.height()) : size_);
        const Borders& b = style_.borders;
        if (style_.ground.isValid()) painter.fillRect(outer, style_.ground);
        if (b.left > 0) painter.fillRect(QRectF(outer.left(), outer.top(), b.left, outer.height()), b.color);
        if (b.right > 0) painter.fillRect(QRectF(outer.right() - b.right, outer.top(), b.right, outer.height()), b.color);
        if (b.top > 0) painter.fillRect(QRectF(outer.left(), outer.top(), outer.width(), b.top), b.color);
        if (b.bottom > 0) painter.fillRect(QRectF(outer.left(), outer.bottom() - b.bottom, outer.width(), b.bottom), b.color);
        if (!child_) return;
        const QRectF inner = outer.adjusted(b.left + style_.padding.left(), b.top + style_.padding.top(),
                                            -(b.right + style_.padding.right()), -(b.bottom + style_.padding.bottom()));
        // Alignment here is horizontal only. The child starts at the top and receives the whole
        // inner height, from which a column can work out its own vertical alignment.
        const bool fill = child_->fillsWidth();
        const qreal w = fill ? inner.width() : child_->size().width();
        const qreal x = fill ? 0 : HIS_LOCAL::alignOffset(style_.align, inner.width(), w);
        child_->paint(painter, QRectF(inner.x() + x, inner.y(), w, inner.height()));
    }

    bool fillsWidth() const override { return style_.fillWidth; }

private:
    El child_;
    BoxStyle style_;
};

// Gives a child a flex weight that the enclosing row or column reads; on its own it just passes
// limits and painting through. A tight limit overrides the child's size, so the reported size
// matches the share the parent reserved. The child may be null, which makes pure space.
class FlexElement final : public Element {
public:
    FlexElement(El child, int flex, bool loose = false) : child_(std::move(child)), flex_(flex), loose_(loose) {}
    QSizeF layout(const LayoutContext& context, const Limits& limits) override {
        size_ = child_ ? child_->layout(context, limits) : QSizeF();
        if (limits.tightWidth) size_.setWidth(limits.width);
        if (limits.tightHeight) size_.setHeight(limits.height);
        return size_;
    }
    void paint(QPainter& painter, const QRectF& area) const override {
        if (child_) child_->paint(painter, area);
    }
    int flex() const override { return flex_; }
    bool looseFlex() const override { return loose_; }

private:
    El child_;
    int flex_;
    bool loose_;
};

// A horizontal line. It reports no width when there is no limit, so that it does not widen a
// column, and when painting it spans whatever area it is given.
class RuleElement final : public Element {
public:
    RuleElement(qreal thickness, QColor color) : thickness_(thickness), color_(color) {}
    QSizeF layout(const LayoutContext&, const Limits& limits) override {
        size_ = QSizeF(HIS_LOCAL::bounded(limits.width) ? limits.width : 0, thickness_);
        return size_;
    }
    void paint(QPainter& painter, const QRectF& area) const override {
        painter.fillRect(QRectF(area.x(), area.y(), area.width(), thickness_), color_);
    }
    bool fillsWidth() const override { return true; }

private:
    qreal thickness_;
    QColor color_;
};

// A table whose column count comes from widthRatios: cells beyond it are neither laid out nor
// painted, and a short row or null cell leaves an empty cell. Border lines take up room of their
// own, one more than there are columns or rows.
class TableElement final : public Element {
public:
    TableElement(std::vector<Els> rows, TableStyle style) : rows_(std::move(rows)), style_(std::move(style)) {}

    QSizeF layout(const LayoutContext& context, const Limits& limits) override {
        const std::size_t columns = style_.widthRatios.size();
        const qreal b = style_.border;
        const qreal total = std::accumulate(style_.widthRatios.begin(), style_.widthRatios.end(), qreal(0));
        const qreal width = HIS_LOCAL::bounded(limits.width) ? limits.width : 400;
        // The vertical lines come off before the ratios are applied. A width of 203 with border 1
        // and ratios 1 and 3 leaves 200 for cells, giving columns of 50 and 150.
        const qreal cellRoom = std::max<qreal>(0, width - b * static_cast<qreal>(columns + 1));
        widths_.clear();
        for (const qreal ratio : style_.widthRatios) widths_.push_back(total > 0 ? cellRoom * ratio / total : 0);
        heights_.clear();
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            // The minimum covers the padding but not the border lines. Content 12 high with
            // padding 4 needs 20, so a minimum of 18 gives way to it and one of 30 holds.
            qreal height = r < style_.minRowHeights.size() ? style_.minRowHeights[r] : 0;
            for (std::size_t c = 0; c < columns && c < rows_[r].size(); ++c) {
                if (!rows_[r][c]) continue;
                const qreal inner = std::max<qreal>(0, widths_[c] - 2 * style_.cellPadding);
                const QSizeF s = rows_[r][c]->layout(context, Limits{inner, kUnbounded});
                height = std::max(height, s.height() + 2 * style_.cellPadding);
            }
            heights_.push_back(height);
        }
        const qreal height = std::accumulate(heights_.begin(), heights_.end(), qreal(0)) +
                             b * static_cast<qreal>(rows_.size() + 1);
        size_ = QSizeF(width, height);
        return size_;
    }

    void paint(QPainter& painter, const QRectF& area) const override {
        const qreal b = style_.border;
        const QColor black = theme::printInk();
        qreal y = area.y();
        // Both loops run one step past the end, to draw the closing bottom line and the closing
        // right-hand line before they break.
        for (std::size_t r = 0; r <= rows_.size(); ++r) {
            if (b > 0) painter.fillRect(QRectF(area.x(), y, size_.width(), b), black);
            if (r == rows_.size()) break;
            y += b;
            qreal x = area.x();
            for (std::size_t c = 0; c <= widths_.size(); ++c) {
                if (b > 0) painter.fillRect(QRectF(x, y, b, heights_[r]), black);
                if (c == widths_.size()) break;
                x += b;
                if (c < rows_[r].size() && rows_[r][c]) {
                    const qreal p = style_.cellPadding;
                    const El& cell = rows_[r][c];
                    // A cell that fills the width gets the whole inner width, so centred text can
                    // be centred in the column; others sit at the left with their own width.
                    const qreal w = widths_[c] - 2 * p;
                    cell->paint(painter, QRectF(x + p, y + p, cell->fillsWidth() ? w : cell->size().width(),
                                                heights_[r] - 2 * p));
                }
                x += widths_[c];
            }
            y += heights_[r];
        }
    }

    bool fillsWidth() const override { return true; }

    // Makes a one-row table of each row, each with its own minimum height, so that a table can be
    // divided between rows. The cells are shared with this table, not copied, and every piece has
    // to be laid out before it is painted. Each piece has both a top and a bottom line: three rows
    // with border 1 make up 6 of border as pieces, against 4 as one table.
    Els splitRows() const {
        Els pieces;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            TableStyle style = style_;
            style.minRowHeights = {r < style_.minRowHeights.size() ? style_.minRowHeights[r] : 0};
            pieces.push_back(std::make_shared<TableElement>(std::vector<Els>{rows_[r]}, style));
        }
        return pieces;
    }

private:
    std::vector<Els> rows_;
    TableStyle style_;
    std::vector<qreal> widths_;
    std::vector<qreal> heights_;
};

// A picture in a box of fixed size, which is reported whatever the limits are. A picture of 200 ×
// 100 in a box of 50 × 50 is drawn at 50 × 25, starting 12.5 down; with cover it is drawn at 100 ×
// 50, starting 25 left of the box, and the overhang is clipped.
class ImageElement final : public Element {
public:
    ImageElement(QImage picture, qreal width, qreal height, bool cover = false)
        : picture_(std::move(picture)), box_(width, height), cover_(cover) {}
    QSizeF layout(const LayoutContext&, const Limits&) override {
        size_ = box_;
        return size_;
    }
    void paint(QPainter& painter, const QRectF& area) const override {
        if (picture_.isNull()) return;
        QSizeF fitted = QSizeF(picture_.size()).scaled(box_, cover_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        const QPointF origin = area.topLeft() + QPointF((box_.width() - fitted.width()) / 2,
                                                        (box_.height() - fitted.height()) / 2);
        // The clip would otherwise stay on the painter and cut off elements drawn later.
        painter.save();
        if (cover_) painter.setClipRect(QRectF(area.topLeft(), box_), Qt::IntersectClip);
        painter.drawImage(QRectF(origin, fitted), picture_);
        painter.restore();
    }

private:
    QImage picture_;
    QSizeF box_;
    bool cover_;
};

// Places children from left to right and starts a new line when the next one does not fit. The
// positions found in layout() are kept relative to the area and reused by paint().
class WrapElement final : public Element {
public:
    WrapElement(Els children, qreal spacing, qreal runSpacing)
        : children_(std::move(children)), spacing_(spacing), runSpacing_(runSpacing) {
        std::erase(children_, nullptr);
    }

    QSizeF layout(const LayoutContext& context, const Limits& limits) override {
        const qreal room = HIS_LOCAL::bounded(limits.width) ? limits.width : kUnbounded;
        places_.clear();
        qreal x = 0, y = 0, lineHeight = 0, widest = 0;
        for (const El& child : children_) {
            const QSizeF s = child->layout(context, Limits{limits.width, kUnbounded});
            // The test on x keeps a child wider than the room on the line it starts, rather than
            // leaving an empty line above it. With room 100, spacing 10 and widths 40, 40 and 30,
            // the first two start at 0 and 50; the third would start at 100 and goes to the next
            // line.
            if (x > 0 && x + s.width() > room) {
                y += lineHeight + runSpacing_;
                x = 0;
                lineHeight = 0;
            }
            places_.push_back(QPointF(x, y));
            widest = std::max(widest, x + s.width());
            x += s.width() + spacing_;
            lineHeight = std::max(lineHeight, s.height());
        }
        size_ = QSizeF(widest, children_.empty() ? 0 : y + lineHeight);
        return size_;
    }

    void paint(QPainter& painter, const QRectF& area) const override {
        for (std::size_t i = 0; i < children_.size(); ++i)
            children_[i]->paint(painter, QRectF(area.topLeft() + places_[i], children_[i]->size()));
    }

private:
    Els children_;
    qreal spacing_;
    qreal runSpacing_;
    std::vector<QPointF> places_;
};

// Draws a tick as two strokes scaled to a square. At size 10 it runs from (1, 5.5) through (4,
// 8.5) to (9, 1.5) with a pen 1.5 wide.
class CheckMarkElement final : public Element {
public:
    CheckMarkElement(qreal size, QColor color) : extent_(size), color_(color) {}
    QSizeF layout(const LayoutContext&, const Limits&) override {
        size_ = QSizeF(extent_, extent_);
        return size_;
    }
    void paint(QPainter& painter, const QRectF& area) const override {
        const QPointF o = area.topLeft();
        QPainterPath path(o + QPointF(0.1 * extent_, 0.55 * extent_));
        path.lineTo(o + QPointF(0.4 * extent_, 0.85 * extent_));
        path.lineTo(o + QPointF(0.9 * extent_, 0.15 * extent_));
        QPen pen(color_, extent_ * 0.15);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.save();
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.restore();
    }

private:
    qreal extent_;
    QColor color_;
};

// Scales a bar pattern from its own frame to the box, each axis separately, so the proportions may
// change. A frame 100 wide in a box of 150 turns a bar at 10 of width 2 into one at 15 of width 3.
// An empty frame would mean dividing by zero; nothing is drawn for it, though the box still takes
// its space.
class BarsElement final : public Element {
public:
    BarsElement(BarPattern pattern, qreal width, qreal height) : pattern_(std::move(pattern)), box_(width, height) {}
    QSizeF layout(const LayoutContext&, const Limits&) override {
        size_ = box_;
        return size_;
    }
    void paint(QPainter& painter, const QRectF& area) const override {
        if (pattern_.frameWidth <= 0 || pattern_.frameHeight <= 0) return;
        const qreal sx = box_.width() / pattern_.frameWidth;
        const qreal sy = box_.height() / pattern_.frameHeight;
        const QColor black = theme::printInk();
        for (const QRectF& bar : pattern_.bars)
            painter.fillRect(QRectF(area.x() + bar.x() * sx, area.y() + bar.y() * sy, bar.width() * sx,
                                    bar.height() * sy), black);
    }

private:
    BarPattern pattern_;
    QSizeF box_;
};

} // namespace detail

El text(const QString& value, const TextStyle& style, Qt::Alignment align, int maxLines) {
    return std::make_shared<detail::TextElement>(std::vector<std::pair<QString, TextStyle>>{{value, style}}, align, maxLines);
}

// Left-aligned and without a line limit; each run keeps its own font and colour.
El richText(const std::vector<std::pair<QString, TextStyle>>& runs) {
    return std::make_shared<detail::TextElement>(runs, Qt::AlignLeft, 0);
}

El row(Els children, MainAlign main, CrossAlign cross) {
    return std::make_shared<detail::LinearElement>(std::move(children), true, main, cross);
}

// Takes the cross alignment before the main one, the reverse of row().
El column(Els children, CrossAlign cross, MainAlign main) {
    return std::make_shared<detail::LinearElement>(std::move(children), false, main, cross);
}

// A negative width or height leaves that side to the content or to the parent's tight limit.
El sizedBox(qreal width, qreal height, El child) {
    BoxStyle style;
    style.width = width;
    style.height = height;
    return std::make_shared<detail::BoxElement>(std::move(child), style);
}

// The 0 is a fixed size, so the gap adds nothing across the axis it is meant for.
El vgap(qreal height) { return sizedBox(0, height); }
El hgap(qreal width) { return sizedBox(width, 0); }
El spacer(int flex) { return std::make_shared<detail::FlexElement>(nullptr, flex); }
El expanded(El child, int flex) { return std::make_shared<detail::FlexElement>(std::move(child), flex); }
// Differs from expanded() only within a row that has a width: the child may stay narrower than its
// share, and what it leaves goes to the tight children.
El flexible(El child, int flex) { return std::make_shared<detail::FlexElement>(std::move(child), flex, true); }
El box(El child, const BoxStyle& style) { return std::make_shared<detail::BoxElement>(std::move(child), style); }

El padded(El child, QMarginsF padding) {
    BoxStyle style;
    style.padding = padding;
    return box(std::move(child), style);
}

El divider(qreal thickness, QColor color) { return std::make_shared<detail::RuleElement>(thickness, color); }

El table(std::vector<Els> rows, const TableStyle& style) {
    return std::make_shared<detail::TableElement>(std::move(rows), style);
}

El image(const QImage& picture, qreal width, qreal height) {
    return std::make_shared<detail::ImageElement>(picture, width, height);
}

El bars(BarPattern pattern, qreal width, qreal height) {
    return std::make_shared<detail::BarsElement>(std::move(pattern), width, height);
}

El coverImage(const QImage& picture, qreal width, qreal height) {
    return std::make_shared<detail::ImageElement>(picture, width, height, true);
}

El wrap(Els children, qreal spacing, qreal runSpacing) {
    return std::make_shared<detail::WrapElement>(std::move(children), spacing, runSpacing);
}

El checkMark(qreal size, QColor color) { return std::make_shared<detail::CheckMarkElement>(size, color); }

// Only a table passed in directly is split; one nested in a box or column comes back whole, as the
// single entry of the list. A table without rows gives an empty list.
Els splitTableRows(const El& element) {
    if (const auto* t = dynamic_cast<const detail::TableElement*>(element.get())) return t->splitRows();
    return {element};
}

} // namespace his::print
