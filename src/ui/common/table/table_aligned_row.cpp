/*
 * Keeps a row of widgets lined up with the sections of a QHeaderView. place() works out all
 * positions afresh from the header's present state; it runs on the header's signals, on sideways
 * scrolling, and when the row is resized or shown. setCell and truncate only change the list of
 * cells, so place() has to run after them.
 */
#include "ui/common/table/table_aligned_row.h"

#include "ui/theme/theme.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace his {

TableAlignedRow::TableAlignedRow(QHeaderView* header, int gap, QWidget* parent)
    : QWidget(parent), header_(header), gap_(gap) {
    connect(header, &QHeaderView::sectionResized, this, &TableAlignedRow::place);
    connect(header, &QHeaderView::sectionMoved, this, &TableAlignedRow::place);
    connect(header, &QHeaderView::geometriesChanged, this, &TableAlignedRow::place);
    connect(header, &QHeaderView::sectionCountChanged, this, &TableAlignedRow::place);
    // The view moves the header's offset first; the row follows it.
    if (auto* view = qobject_cast<QAbstractItemView*>(header->parentWidget()))
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TableAlignedRow::place);
}

// While the header is being destroyed it is for a time still a QWidget but no longer a
// QHeaderView; the cast sees that and gives null.
QHeaderView* TableAlignedRow::header() const { return qobject_cast<QHeaderView*>(header_.data()); }

QWidget* TableAlignedRow::cellAt(int section) const {
    return section >= 0 && section < cellCount() ? cells_[std::size_t(section)].data() : nullptr;
}

void TableAlignedRow::setCell(int section, QWidget* cell) {
    // Growing fills the gap with null places: setting section 4 in a row of 2 leaves 2 and 3
    // empty, and place() skips them. The section must not be negative.
    if (section >= cellCount()) cells_.resize(std::size_t(section) + 1);
    // Setting the same widget again keeps it; only a different one is deleted.
    if (cells_[std::size_t(section)] && cells_[std::size_t(section)] != cell) delete cells_[std::size_t(section)].data();
    cells_[std::size_t(section)] = cell;
    if (cell) cell->setParent(this);
}

void TableAlignedRow::truncate(int count) {
    while (cellCount() > count) {
        delete cells_.back().data();
        cells_.pop_back();
    }
}

void TableAlignedRow::place() {
    // The view's scroll bar still moves while the view is destroyed.
    QHeaderView* view = header();
    if (!view) return;
    // The sections are measured in the header's viewport, which need not start where this row does.
    const int origin = view->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    for (int section = 0; section < cellCount(); ++section) {
        QWidget* cell = cells_[std::size_t(section)];
        if (!cell) continue;
        bool shown = section < view->count() && !view->isSectionHidden(section);
        const QRect inside = contentsRect();
        // A section of 80 with a gap of 8 gives 72; one narrower than the gap gives 0, not a
        // negative width.
        QRect place(origin + view->sectionViewportPosition(section), inside.top(),
                    std::max(0, view->sectionSize(section) - gap_), inside.height());
        if (shown && keptInside_) {
            // In a row 300 wide, a widget 80 wide at x 280 is cut to 20, and hidden if its minimum
            // is 40.
            place = place.intersected(inside);
            shown = place.width() >= cell->minimumSizeHint().width();
        }
        cell->setVisible(shown);
        if (shown) cell->setGeometry(place);
    }
}

void TableAlignedRow::setKeptInside(bool inside) {
    keptInside_ = inside;
    place();
}

void TableAlignedRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void TableAlignedRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    place();
}

} // namespace his

namespace his {

void TableAlignedRow::setBottomLine(bool line) {
    bottomLine_ = line;
    update();
}

void TableAlignedRow::paintEvent(QPaintEvent*) {
    if (!bottomLine_) return;
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme::current().divider);
}

} // namespace his

#include "moc_table_aligned_row.cpp"
