/*
 * Asks for the width of one unbroken line but accepts the flow layout's own minimum, so a parent
 * can squeeze it into wrapping.
 */
#include "ui/emr/wrapping_row.h"

#include <algorithm>

#include "ui/common/flow_layout.h"

namespace his {

WrappingRow::WrappingRow(int spacing, QWidget* parent)
    : QWidget(parent), flow_(new FlowLayout(this, spacing, spacing)), spacing_(spacing) {}

QSize WrappingRow::sizeHint() const {
    int width = 0;
    int height = 0;
    bool first = true;
    for (int i = 0; i < flow_->count(); ++i) {
        const QLayoutItem* item = flow_->itemAt(i);
        // Unlike !isVisible(), this does not drop the controls of a row that is itself not shown
        // yet.
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize hint = item->sizeHint();
        // Widths 60, 80 and 50 with spacing 8 give 206.
        width += (first ? 0 : spacing_) + hint.width();
        height = std::max(height, hint.height());
        first = false;
    }
    const QMargins m = flow_->contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize WrappingRow::minimumSizeHint() const { return flow_->minimumSize(); }

} // namespace his

#include "moc_wrapping_row.cpp"
