#pragma once

// The analysis tab of the laboratory settings: the orderable analyses (services that are no
// parameter of another) in a grid keyed by a redraw counter, 15 to a page, newest change first.
// A double click or the row menu's "Details" opens the detail dialog, a long press or the edit
// button the edit dialog; closing either draws the grid again at its page. The delete button
// asks for a reason and draws the grid again after the answer.

#include <memory>
#include <string>

#include <QCoroTask>
#include <QWidget>

#include "core/base/base_filter.h"
#include "core/lab/lab_records.h"

namespace his {

class AppTable;
class RebuildHost;

class LabAnalyzeTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 15;

    explicit LabAnalyzeTable(QWidget* parent = nullptr);
    ~LabAnalyzeTable() override;

    AppTable* table() const;
    int page() const { return page_; }
    int redrawCounter() const { return redraw_; }
    const BaseFilter& filter() const { return *filter_; }

    QCoro::Task<void> openDetails(LabAnalyze analyze);
    QCoro::Task<void> openEdit(LabAnalyze analyze);
    // Asks for the reason, then deletes; the grid is drawn again after the answer.
    QCoro::Task<void> remove(std::string id);
    void redraw();

private:
    QWidget* buildGrid(QWidget* parent);

    std::shared_ptr<BaseFilter> filter_;
    int page_ = 0;
    int redraw_ = 0;
    RebuildHost* host_ = nullptr;
};

} // namespace his
