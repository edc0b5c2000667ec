#pragma once

// The shift list: the shifts of a chosen period across all departments, newest start first, a
// page of 16 at a time, and the delete of one shift with a reason. A period change keeps the
// page; a search overtaken by a newer one changes nothing.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_records.h"

namespace his {

class NurseShiftListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    // The period is the clock's now, both ends; searches at once.
    explicit NurseShiftListProvider(QObject* parent = nullptr);

    const std::vector<DutyRoster>& rows() const { return rows_; }
    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    bool loading() const { return loading_; }
    const DateTime& periodStart() const { return periodStart_; }
    const DateTime& periodEnd() const { return periodEnd_; }

    // The grid's terms with "startTime" BET the whole period, the page of 16 and the sort
    // replaced by "startTime", newest first.
    BaseFilter searchFilter() const;
    // A failed search keeps the rows and totals and tells nothing.
    QCoro::Task<void> dutyRoster();
    void onChangePage(int page);
    // The grid's header-search terms; the page stays.
    void onChangeFilter(BaseFilter filter);
    // The page stays as it was.
    void onChangeDate(DateTime start, DateTime end);
    // Sends the reason as the delete's body; a success searches again, a failure tells nothing.
    QCoro::Task<ResponseHelper<NoResult>> deleteShift(std::string shiftId, std::string reason);

signals:
    void changed();

private:
    std::vector<DutyRoster> rows_;
    int page_ = 0;
    int totalPage_ = 0;
    int totalCount_ = 0;
    bool loading_ = false;
    BaseFilter filter_;
    DateTime periodStart_;
    DateTime periodEnd_;
    LoadSlot search_{this};
};

} // namespace his
