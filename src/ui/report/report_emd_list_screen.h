#pragma once

// The sick-leave certificate report: the period above a grid that loads the certificates created
// in it, 16 to a page; a draft is confirmed and a confirmed one sent from its row. The grid is
// made anew, from its first page, for a new period and after each step.

#include <memory>

#include <QWidget>

#include "core/orders/emd_list_report_model.h"

namespace his {

class AppCard;
class AppSimpleCalendar;
class AppTable;
struct AppTableMeta;

class ReportEmdListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kAuditPath = "emd/emdDiagnosis-audit/entity/audit";

    explicit ReportEmdListScreen(QWidget* parent = nullptr);
    ~ReportEmdListScreen() override;

    EmdListReportModel& model() { return model_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    AppTable* table() const { return table_; }

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void buildTable();
    void render();

    EmdListReportModel model_;
    AppCard* tableCard_ = nullptr;
    AppSimpleCalendar* calendar_ = nullptr;
    AppTable* table_ = nullptr;
    int builtRevision_ = -1;
};

} // namespace his
