#pragma once

// The list of ordered services ("/billing-list"): the period chooser over the grid of the order
// lines created in the period, 15 rows a page, newest first. A line booked neither onto a slot nor
// into a queue offers "Book" in its row menu, which opens the appointment-type choice for its
// patient. Every chosen period, the same days too, builds a new grid.

#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/billing/order_detail_list_state.h"
#include "ui/billing/period_grid_page.h"

namespace his {

class OrderDetailListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 15;
    static constexpr int kRowHeight = 34;
    // The window's 800 less 200.
    static constexpr int kGridMinimumHeight = 600;

    explicit OrderDetailListScreen(QWidget* parent = nullptr);
    ~OrderDetailListScreen() override;

    static TableColumns columns();

    OrderDetailListState& holder() { return holder_; }
    AppTable* table() const { return page_.table(); }
    AppSimpleCalendar* calendar() const { return page_.calendar; }
    RebuildHost* gridHost() const { return page_.gridHost; }

private:
    QWidget* buildGrid(QWidget* parent);

    OrderDetailListState holder_;
    PeriodGridPage page_;
};

} // namespace his
