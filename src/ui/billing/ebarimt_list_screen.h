#pragma once

// The list of e-receipts ("/ebarimtList"): the period chooser over the grid of the receipts
// created in the period, 16 rows a page, each with its cancellation in the row menu. A new period
// builds a new grid; a cancelled receipt fetches the grid's current page again.

#include <QWidget>

#include "core/billing/ebarimt_provider.h"
#include "ui/billing/period_grid_page.h"

namespace his {


class EBarimtListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 16;
    static constexpr int kRowHeight = 34;
    // Sixteen rows with the header, the header search and the pager in view.
    static constexpr int kGridMinimumHeight = 700;

    explicit EBarimtListScreen(QWidget* parent = nullptr);
    ~EBarimtListScreen() override;

    EbarimtProvider& holder() { return holder_; }
    AppTable* table() const { return page_.table(); }
    AppSimpleCalendar* calendar() const { return page_.calendar; }
    RebuildHost* gridHost() const { return page_.gridHost; }

private:
    QWidget* buildGrid(QWidget* parent);
    void reloadPage();

    EbarimtProvider holder_;
    PeriodGridPage page_;
};

} // namespace his
