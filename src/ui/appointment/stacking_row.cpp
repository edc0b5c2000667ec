/*
 * Switches one box layout between row and column as the space changes. Resizes and layout requests
 * both lead to follow(), which compares the current width with the sum of the minimum widths. The
 * layout's own direction is the only record of the current form, so stacked() and the size hints
 * read it from there.
 */
#include "ui/appointment/stacking_row.h"

#include <algorithm>

#include <QBoxLayout>
#include <QEvent>

namespace his {

StackingRow::StackingRow(QWidget* parent) : QWidget(parent), row_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    row_->setContentsMargins(0, 0, 0, 0);
}

bool StackingRow::stacked() const { return row_->direction() == QBoxLayout::TopToBottom; }

int StackingRow::sideBySideWidth() const {
    // The layout puts its spacing between the shown widgets only, none around stretches.
    int width = 0;
    int shown = 0;
    // Hidden widgets and stretches report themselves empty, so they add neither width nor a gap.
    for (int i = 0; i < row_->count(); ++i) {
        QLayoutItem* item = row_->itemAt(i);
        if (item->isEmpty()) continue;
        width += item->minimumSize().width();
        ++shown;
    }
    const QMargins m = row_->contentsMargins();
    // Three shown widgets of 100, 80 and 60 with a spacing of 10 need 240 + 2 * 10 = 260, plus
    // margins. The inner max keeps a negative spacing from shrinking the sum.
    return width + std::max(0, shown - 1) * std::max(0, row_->spacing()) + m.left() + m.right();
}

int StackingRow::stackedWidth() const {
    int width = 0;
    for (int i = 0; i < row_->count(); ++i)
        if (QLayoutItem* item = row_->itemAt(i); !item->isEmpty()) width = std::max(width, item->minimumSize().width());
    const QMargins m = row_->contentsMargins();
    return width + m.left() + m.right();
}

QSize StackingRow::minimumSizeHint() const { return {stackedWidth(), row_->minimumSize().height()}; }

QSize StackingRow::sizeHint() const {
    QSize hint = row_->sizeHint();
    return {std::max(hint.width(), stackedWidth()), hint.height()};
}

void StackingRow::follow() {
    const QBoxLayout::Direction wanted = width() >= sideBySideWidth() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Turning the layout causes further layout requests; this return stops them from turning it
    // again.
    if (row_->direction() == wanted) return;
    row_->setDirection(wanted);
    updateGeometry();
}

bool StackingRow::event(QEvent* event) {
    // A widget of the row grew or shrank: it may fit beside the others no longer, or again.
    if (event->type() == QEvent::LayoutRequest) follow();
    return QWidget::event(event);
}

void StackingRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    follow();
}

} // namespace his

#include "moc_stacking_row.cpp"
