/*
 * Keeps one page of duty rosters in step with the chosen period, page and grid terms. Each change
 * handler stores its value and starts dutyRoster(), which builds the filter from the current
 * members and announces changed() both when loading starts and when the rows are in. Searches may
 * overlap; the ticket from search_ lets only the latest one write its result.
 */
#include "core/nursing/shift_list_provider.h"

#include <algorithm>
#include <utility>

#include <QPointer>

#include "core/base/base_bodies.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json.h"
#include "core/base/list_response.h"
#include "core/net/guarded_reply.h"
#include "core/nursing/nursing_page.h"
#include "core/nursing/nursing_repo.h"

namespace his {

NurseShiftListProvider::NurseShiftListProvider(QObject* parent)
    : QObject(parent), periodStart_(Clock::now()), periodEnd_(periodStart_) {
    (void)dutyRoster();
}

BaseFilter NurseShiftListProvider::searchFilter() const {
    // Works on a copy, so filter_ keeps just the grid's own terms and the period, range and sort
    // are set afresh for each search.
    BaseFilter filter = filter_;
    filter.setFilterAnd("startTime", "BET", Json(Helper::dateToBaseFilterBet(periodStart_, periodEnd_)));
    filter.setRange(kPageSize, page_);
    filter.setSort(false, "startTime");
    return filter;
}

QCoro::Task<void> NurseShiftListProvider::dutyRoster() {
    const LoadSlot::Ticket ticket = search_.begin();
    loading_ = true;
    emit changed();
    ResponseHelper<ListResponse<DutyRoster>> found = co_await guardedReply(NursingRepoImpl::searchDutyRoster(searchFilter()));
    // An overtaken search leaves loading_ set as well, because the newer one is still running and
    // will clear it.
    if (!ticket) co_return;
    takeNursingPage(found, rows_, totalPage_, totalCount_);
    loading_ = false;
    emit changed();
}

void NurseShiftListProvider::onChangePage(int page) {
    page_ = std::max(0, page);
    (void)dutyRoster();
}

void NurseShiftListProvider::onChangeFilter(BaseFilter filter) {
    filter_ = std::move(filter);
    (void)dutyRoster();
}

void NurseShiftListProvider::onChangeDate(DateTime start, DateTime end) {
    periodStart_ = start;
    periodEnd_ = end;
    page_ = 0;  // another period's pages: from its first
    (void)dutyRoster();
}

QCoro::Task<ResponseHelper<NoResult>> NurseShiftListProvider::deleteShift(std::string shiftId, std::string reason) {
    // The provider may be destroyed while the delete is under way, so members are reached only
    // through this guarded pointer afterwards.
    QPointer<NurseShiftListProvider> self(this);
    const DeleteBody body(reason);
    ResponseHelper<NoResult> sent = co_await guardedReply(NursingRepoImpl::deleteDutyRoster(shiftId, body));
    if (self && sent.isSuccess) co_await self->dutyRoster();
    co_return sent;
}

} // namespace his

#include "moc_shift_list_provider.cpp"
