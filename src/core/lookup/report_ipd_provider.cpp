/*
 * Keeps one page of admissions and a map of claim lines, and emits changed() as they arrive. Each
 * setter stores its part of the state and starts a new fetch, which takes a ticket from run_;
 * after an await the ticket is tested, so a superseded load writes nothing more. The search body
 * filter_ lives on between loads and is rewritten before each search.
 */
#include "core/lookup/report_ipd_provider.h"

#include <algorithm>
#include <utility>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/inpatient/ipd_repo.h"
#include "core/lookup/report_claims.h"
#include "core/net/guarded_reply.h"

namespace his {

// end_ copies start_, which needs start_ to stay declared before end_ in the class.
ReportIpdProvider::ReportIpdProvider(QObject* parent) : QObject(parent), start_(Clock::now()), end_(start_) {
    filter_.setRange(100, 0);
    startFetch();
}

// Rounds up: 33 rows give (33 + 15) / 16 = 3 pages, none give 0. A negative total counts as none.
int ReportIpdProvider::pageCount() const { return (std::max(totalCount_, 0) + kPageSize - 1) / kPageSize; }

// The pointer leads into claims_, so it holds only until a later load replaces that map.
const EmdDiagnosis* ReportIpdProvider::claimOf(const Admission& admission) const {
    if (!admission.visitId || admission.visitId->empty()) return nullptr;
    const auto it = claims_.find(*admission.visitId);
    return it == claims_.end() ? nullptr : &it->second;
}

void ReportIpdProvider::startFetch() {
    // Not awaited: the reload guards itself against newer ones and a closed holder.
    (void)fetch();
}

void ReportIpdProvider::onChangePage(int page) {
    page_ = std::max(page, 0);
    startFetch();
}

void ReportIpdProvider::onChangeDate(DateTime start, DateTime end) {
    start_ = std::move(start);
    end_ = std::move(end);
    page_ = 0;
    startFetch();
}

void ReportIpdProvider::onChooseWard(std::optional<std::string> id) {
    wardId_ = id && !id->empty() ? std::move(id) : std::nullopt;
    page_ = 0;
    startFetch();
}

void ReportIpdProvider::onChangeFilter(BaseFilter filter) {
    filter_ = std::move(filter);
    page_ = 0;
    startFetch();
}

void ReportIpdProvider::prepareFilter() {
    // Without a group the loop below would have nowhere to put the period.
    if (filter_.filter.empty()) filter_.filter.emplace_back();
    const std::string period = Helper::dateToBaseFilterBet(start_, end_);
    // Every alternative of the header search keeps to the period and the ward.
    for (BaseFilter::Group& group : filter_.filter) {
        // filter_ still holds the terms of the previous search, so they are removed before being
        // added again; otherwise each page turn would stack another period. An "admissionDate"
        // term with another operation stays.
        std::erase_if(group, [](const BaseFilterMapRequest& c) {
            const std::string key = c.key.value_or("");
            return (key == "admissionDate" && c.operation.value_or("") == "BET") || key == "wardId";
        });
        group.emplace_back("admissionDate", "BET", Json(period));
        if (wardId_) group.emplace_back("wardId", "EQ", Json(*wardId_));
    }
    filter_.setSort(false, "admissionDate");
    filter_.setRange(kPageSize, page_);
}

QCoro::Task<void> ReportIpdProvider::fetch() {
    const LoadSlot::Ticket ticket = run_.begin();
    loading_ = true;
    rows_.clear();
    totalCount_ = 0;
    notifyListeners();
    co_await searchAdmission(ticket);
    // A superseded reload leaves loading_ alone, since the newer one now owns it.
    if (!ticket) co_return;
    (void)searchEmdDiagnoses(ticket);
    // The claim lines are not waited for: the rows can show first, and searchEmdDiagnoses notifies
    // again.
    loading_ = false;
    notifyListeners();
}

QCoro::Task<void> ReportIpdProvider::searchAdmission(LoadSlot::Ticket ticket) {
    prepareFilter();
    auto reply = co_await guardedReply(IpdRepoImpl::searchAdmission(filter_));
    // A failure leaves the empty rows and the zero total that fetch() has set.
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    rows_ = std::move(reply.result->data);
    totalCount_ = reply.result->totalCount;
}

QCoro::Task<void> ReportIpdProvider::searchEmdDiagnoses(LoadSlot::Ticket ticket) {
    std::vector<std::string> visitIds;
    for (const Admission& row : rows_) visitIds.push_back(row.visitId.value_or(""));
    std::optional<ReportClaims::ByVisit> found = co_await ReportClaims::load(std::move(visitIds));
    if (!ticket) co_return;
    if (found) claims_ = std::move(*found);
    notifyListeners();
}

} // namespace his

#include "moc_report_ipd_provider.cpp"
