/*
 * Wraps items into lines, using one routine both to measure and to place. arrange() collects items
 * until the next one would overflow, then sets the line out and moves down; heightForWidth() runs
 * it without touching any widget, setGeometry() with placing on, so both agree on the breaks. The
 * layout owns its items and deletes them at the end.
 */
#include "ui/common/flow_layout.h"

#include <QWidget>

namespace his {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), horizontal_(horizontalSpacing), vertical_(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int y = area.y();
    int lineWidth = 0;
    int lineHeight = 0;
    QList<QPair<QLayoutItem*, QSize>> line;
    const auto placeLine = [&] {
        int x = area.x() + (centred_ ? qMax(0, (area.width() - lineWidth) / 2) : 0);
        for (const auto& [item, hint] : line) {
            if (place) item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + horizontal_;
        }
        line.clear();
    };
    for (QLayoutItem* item : items_) {
        // A hidden widget takes neither width nor spacing.
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize hint = item->sizeHint();
        // With a width of 100, a spacing of 5 and 60 used, an item of 35 still fits (exactly 100)
        // and one of 36 wraps. An empty line takes its first item however wide.
        if (!line.isEmpty() && area.x() + lineWidth + horizontal_ + hint.width() > area.right() + 1) {
            placeLine();
            y += lineHeight + vertical_;
            lineWidth = 0;
            lineHeight = 0;
        }
        lineWidth += (line.isEmpty() ? 0 : horizontal_) + hint.width();
        line.append({item, hint});
        lineHeight = qMax(lineHeight, hint.height());
    }
    // The last line has no following item to trigger it.
    placeLine();
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace his
