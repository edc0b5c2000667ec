#pragma once

// The overtime list: the entries that start on one chosen day, earliest first, a page of 16 at a
// time; and the values of the add-overtime form with the rules its Save checks.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/net/load_slot.h"
#include "core/nursing/nursing_records.h"

namespace his {

class NurseOvertimeListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    // The day is the clock's now; searches at once.
    explicit NurseOvertimeListProvider(QObject* parent = nullptr);

    const DateTime& day() const { return day_; }
    const std::vector<NursingOvertime>& rows() const { return rows_; }
    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    bool loading() const { return loading_; }

    // "startTime" BET the whole day, the grid's page of 16, "startTime" ascending.
    BaseFilter searchFilter() const;
    // A failed search keeps the rows and totals and tells nothing; an overtaken one changes nothing.
    QCoro::Task<void> searchList();
    void onChangePage(int page);
    // One day back or on, or today; each starts at the first page.
    void subtractDate();
    void addDate();
    void todayDate();

signals:
    void changed();

private:
    void showDay(DateTime day);

    DateTime day_;
    std::vector<NursingOvertime> rows_;
    int page_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    bool loading_ = false;
    LoadSlot search_{this};
};

// The add-overtime form's values by field id, as the described form reports them: the department
// and the employee as their ids, the two dates and the description as their texts.
class AddOverTimeState {
public:
    enum Field { department = 1, employee = 2, start = 3, end = 4, description = 5 };

    // Start and end are today ("yyyy-MM-dd"); the employee field waits for a department.
    AddOverTimeState();

    const std::map<int, std::string>& values() const { return values_; }
    bool employeeEnabled() const { return employeeEnabled_; }
    // The chosen department's id, "" while none is chosen.
    std::string departmentId() const;

    // A department or employee arrives as its record's written form (a value that does not read
    // as one leaves the field unset); the other fields as they are.
    void onChangePatientValues(const std::map<int, QString>& changed);

    // "Please_fill_all_fields" while the department, the employee or a date is missing (or a date
    // does not read), "End_before_start" for an end before the start; null when it can be sent.
    const char* refusal() const;
    // The entry to send; only when refusal() is null.
    CreateBodyNursingOvertime body() const;

private:
    std::optional<DateTime> dateOf(int field) const;

    std::map<int, std::string> values_;
    bool employeeEnabled_ = false;
};

} // namespace his
