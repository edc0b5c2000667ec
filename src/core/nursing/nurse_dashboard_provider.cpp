/*
 * Loads the shifts and care-plan tasks of one period through two independent searches. Both read
 * the shared dates when they start, so the dates must be set before fetch. Each search has its own
 * LoadSlot, so a newer one overtakes only its own kind. They treat failure differently: shifts end
 * up empty without a signal, while tasks keep their last content and signal.
 */
#include "core/nursing/nurse_dashboard_provider.h"

#include <exception>
#include <utility>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json.h"
#include "core/base/list_response.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_repo.h"

namespace his {

// The clock is read once and copied, so both ends are the same moment.
NurseDutyDashboardProvider::NurseDutyDashboardProvider(QObject* parent)
    : QObject(parent), startDate_(Clock::now()), endDate_(startDate_) {
    fetch();
}

// The same field serves as condition and sort order, so results come in the order of the time they
// were chosen by.
BaseFilter NurseDutyDashboardProvider::periodFilter(const char* key) const {
    BaseFilter filter;
    filter.setFilterAnd(key, "BET", Json(Helper::dateToBaseFilterBet(startDate_, endDate_)));
    filter.setSort(true, key);
    return filter;
}

void NurseDutyDashboardProvider::fetch() {
    (void)dutyRoster();
    (void)searchTask();
}

QCoro::Task<void> NurseDutyDashboardProvider::dutyRoster() {
    const LoadSlot::Ticket ticket = shiftLoad_.begin();
    // Cleared without a signal; a view learns of it at the next one, which may come from the task
    // search.
    shifts_.clear();
    ResponseHelper<ListResponse<DutyRoster>> found;
    try {
        found = co_await NursingRepoImpl::searchDutyRoster(periodFilter("startTime"));
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket || !found.isSuccess) co_return;
    if (found.result) shifts_ = std::move(found.result->data);
    emit changed();
}

QCoro::Task<void> NurseDutyDashboardProvider::searchTask() {
    const LoadSlot::Ticket ticket = taskLoad_.begin();
    ResponseHelper<ListResponse<CarePlanTask>> found;
    try {
        found = co_await NursingRepoImpl::searchCarePlanTask(periodFilter("scheduledDate"));
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket) co_return;
    // A success without a result clears the tasks; only a failure keeps the old ones.
    if (found.isSuccess) {
        if (found.result) tasks_ = std::move(found.result->data);
        else tasks_.clear();
    }
    emit changed();
}

void NurseDutyDashboardProvider::onChangeDate(DateTime start, DateTime end) {
    startDate_ = start;
    endDate_ = end;
    fetch();
}

} // namespace his

#include "moc_nurse_dashboard_provider.cpp"
