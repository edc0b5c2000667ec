#pragma once

// The outpatient tab of the doctor's work list: the FHIR and query-builder tools above one grid of
// the practitioner's appointments and queue entries of the day range, paged, searched and grouped
// by the holder; each row calls its patient in, ends the call, opens the visit's record or the
// encounter's audit history.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/lookup/opd_work_list_controller.h"
#include "ui/common/table/app_table.h"

namespace his {

class AppCard;
class AppProvider;
class DialogRegistry;

// What the grid's own cells look up per visit: the holder's clinical facts and claim lines.
struct OpdTableSources {
    const Json* openEhrData = nullptr;                                // visit id → facts
    const std::map<std::string, EmdDiagnosis>* claimLines = nullptr;  // visit id → claim line
    // Whether own cells are made now; none: always.
    std::function<bool()> cellsWanted;
};

// What the grid's buttons and row menu do with a row.
struct OpdRowActions {
    std::function<void(const LcAppointmentQueue& row)> call;
    std::function<void(const LcAppointmentQueue& row)> endCall;
    // The visit's record (the row's map and its "patientId").
    std::function<void(const TableRow& row)> openRecord;
    std::function<void(const LcAppointmentQueue& row)> encounterHistory;
};

// The grid's description: the columns in their order with their own cells, the grouping by item
// type, the tint of fulfilled rows and the row menu. Paging values and handlers are the caller's.
std::shared_ptr<AppTableMeta> opdAppointmentsMeta(OpdTableSources sources, OpdRowActions actions);

// The tab's grid over that description (`configure` adds the caller's values). It groups its rows
// a frame after it takes them; its own cells are made only once the grouping shown is that of the
// rows it holds, so each cell of a page is made once, not again a frame later.
AppTable* buildOpdAppointmentsTable(OpdTableSources sources, OpdRowActions actions, AppTable::Options options,
                                    const std::function<void(AppTableMeta&)>& configure, QWidget* parent);

// The audit path of an encounter's history, its id one encoded segment.
std::string encounterAuditPath(const std::string& id);

class OpdAppointmentsTab : public QWidget {
    Q_OBJECT
public:
    OpdAppointmentsTab(AppProvider& app, std::string dateRange, QWidget* parent = nullptr);

    OpdWorkListController& holder() { return holder_; }
    AppTable* table() const { return table_; }
    // The host's rebuild with the calendar's range: page 0, rows and header terms emptied, a new search.
    void setDateRange(std::string dateRange) { holder_.setDateRange(std::move(dateRange)); }

private:
    QWidget* buildTools();
    QWidget* buildToolbar();
    void buildTable();
    void render();
    void openRecord(const TableRow& row);

    OpdWorkListController holder_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    int builtRevision_ = 0;
};

// The stand-in of the query builder's dialog until its area registers it.
void registerOpdToolStandIns(DialogRegistry& dialogs);

} // namespace his
