/*
 * Loads one page of visits at a time and tells the view through changed, once when a load starts
 * with an emptied list and once when it ends. The change handlers store their value and start
 * fetchVisit without waiting for it, so loads can overlap and the ticket decides which one may
 * store its reply.
 */
#include "core/lab/lab_exam_print_provider.h"

#include <exception>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/notifier.h"
#include "core/lab/lab_endpoints.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {

LabExamPrintProvider::LabExamPrintProvider(QObject* parent)
    : QObject(parent), periodStart_(Clock::now()), periodEnd_(Clock::now()) {
    visitFilter_.setRange(100, 0);
    (void)fetchVisit();
}

QCoro::Task<void> LabExamPrintProvider::fetchVisit() {
    const LoadSlot::Ticket ticket = visitLoad_.begin();
    loading_ = true;
    visits_.clear();
    notifyListeners();
    // Set again on each load, because onChangeFilter replaces the whole filter and the period term
    // with it.
    visitFilter_.setFilterAnd("dateCreated", "BET", Helper::dateToBaseFilterBet(periodStart_, periodEnd_));
    visitFilter_.setSort(false, "dateChanged");
    visitFilter_.setRange(kPageSize, page_);
    // The request keeps its own copy, since a handler may change visitFilter_ while the reply is
    // awaited.
    const BaseFilter sent = visitFilter_;
    ResponseHelper<ListResponse<LabVisit>> found;
    try {
        found = co_await PmsApi::searchLabVisits(sent);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    // An overtaken load also leaves loading_ alone: the newer load is still running and clears it.
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        totalPage_ = found.result->totalPage;
        totalCount_ = found.result->totalCount;
        visits_ = std::move(found.result->data);
    } else {
        Notifier::error(replyMessageOr(found, translate("Error")));
    }
    loading_ = false;
    notifyListeners();
}

void LabExamPrintProvider::onChangeDate(const DateTime& start, const DateTime& end) {
    periodStart_ = start;
    periodEnd_ = end;
    (void)fetchVisit();
}

void LabExamPrintProvider::onChangePage(int page) {
    page_ = page;
    (void)fetchVisit();
}

void LabExamPrintProvider::onChangeFilter(const BaseFilter& filter) {
    visitFilter_ = filter;
    (void)fetchVisit();
}

} // namespace his

#include "moc_lab_exam_print_provider.cpp"
