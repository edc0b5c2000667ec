#pragma once

// The nurse dashboard: the duty-roster shifts and the care-plan tasks of a chosen period, both
// searched at once, each at most 100 in ascending time order.

#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/net/load_slot.h"
#include "core/nursing/nursing_records.h"

namespace his {

class NurseDutyDashboardProvider : public QObject {
    Q_OBJECT
public:
    // The period is the clock's now, both ends; both searches start at once.
    explicit NurseDutyDashboardProvider(QObject* parent = nullptr);

    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    const std::vector<DutyRoster>& shifts() const { return shifts_; }
    const std::vector<CarePlanTask>& tasks() const { return tasks_; }

    // "startTime" (shifts) or "scheduledDate" (tasks) BET the whole period, ascending, page 0 of 100.
    BaseFilter periodFilter(const char* key) const;
    // Starts both searches without waiting for either.
    void fetch();
    // The shifts are emptied first; a failed search leaves them empty and tells nothing.
    QCoro::Task<void> dutyRoster();
    // A failed search keeps the tasks; either way the holder notifies.
    QCoro::Task<void> searchTask();
    void onChangeDate(DateTime start, DateTime end);

signals:
    void changed();

private:
    DateTime startDate_;
    DateTime endDate_;
    std::vector<DutyRoster> shifts_;
    std::vector<CarePlanTask> tasks_;
    LoadSlot shiftLoad_{this};
    LoadSlot taskLoad_{this};
};

} // namespace his
