#pragma once

// The list of e-receipts ("/ebarimtList"): the period chooser over the grid of the receipts
// created in the period, 16 rows a page, each with its cancellation in the row menu. A new period
// builds a new grid; a cancelled receipt fetches the grid's current page again.

#include <string>

#include <QWidget>

#include "core/billing/ebarimt_provider.h"

namespace his {

class AppSimpleCalendar;
class AppTable;
class RebuildHost;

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
    AppTable* table() const;
    AppSimpleCalendar* calendar() const { return calendar_; }
    RebuildHost* gridHost() const { return host_; }

private:
    QWidget* buildGrid(QWidget* parent);
    void render();
    void reloadPage();

    EbarimtProvider holder_;
    // The period value of the grid shown; another one builds a new grid.
    std::string gridKey_;
    int revision_ = 0;
    AppSimpleCalendar* calendar_ = nullptr;
    RebuildHost* host_ = nullptr;
};

} // namespace his
