#pragma once

// The nurse's task list: the care-plan tasks scheduled on one chosen day, a page of 16 at a time
// in scheduled order with their patients, and the status change of one task from its row. A search overtaken by a
// newer one changes nothing.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/string_extensions.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_records.h"
#include "core/patient/patient.h"

namespace his {

// A task status's label: the activity vocabulary's, "Cancelled" and "On_hold" for the two words
// it lacks, else the word as it came ("" for none).
QString taskStatusLabel(const std::optional<std::string>& status);
// Its chip colour: the service-request colour of the lower-cased word, else blue.
Argb taskStatusColor(const std::optional<std::string>& status);

class NurseTaskListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;
    static constexpr const char* kAuditPath = "nursing/nursing-task-audit/entity/audit";
    // The words of a row's status menu, in its order.
    static const std::vector<std::string>& statusChoices();

    // The day is the clock's now; searches at once.
    explicit NurseTaskListProvider(QObject* parent = nullptr);

    const DateTime& day() const { return day_; }
    const std::vector<CarePlanTask>& tasks() const { return tasks_; }
    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    bool loading() const { return loading_; }
    // The task's patient from the entity map; null while it is not known.
    const Patient* patientOf(const CarePlanTask& task) const;

    // The search of the current state: the grid's own terms, "scheduledDate" BET the whole day,
    // the grid's page of 16 and "scheduledDate" ascending.
    BaseFilter searchFilter() const;
    // A failed search keeps the rows and totals; the rows' patients are asked after it.
    QCoro::Task<void> searchList();
    QCoro::Task<void> getPatients();
    // The grid's terms changed; it goes back to its first page.
    void onChangeFilter(BaseFilter filter);
    void onChangePage(int page);
    // One day back or on, or today; each starts at the first page.
    void subtractDate();
    void addDate();
    void todayDate();
    // Sends the one task's new status; on success the row shows the word (the list is not
    // searched again) and "Successfully" pops up; on failure the row keeps its word and the
    // server's message pops up as an error.
    QCoro::Task<ResponseHelper<NoResult>> changeActivityStatus(std::string taskId, std::string status);

signals:
    void changed();

private:
    void showDay(DateTime day);

    DateTime day_;
    std::vector<CarePlanTask> tasks_;
    int page_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    bool loading_ = false;
    BaseFilter filter_;
    std::unordered_map<std::string, Patient> patients_;  // id → record
    LoadSlot search_{this};
    LoadSlot patientLookup_{this};
    LoadSlot status_{this};
};

} // namespace his
