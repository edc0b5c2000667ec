/*
 * Builds the theatre requests that need more than a fixed address: bodies put together from loose
 * arguments, index queries, a search read through to its last page, and surgery steps that carry a
 * room status behind them. Small helpers shape the body or filter, and the public methods hand it
 * to an endpoint and return the task. Two operations are coroutines that chain calls: the paged
 * search repeats one request until the total is reached, and the surgery step sends the room
 * status after the surgery's own call has succeeded.
 */
#include "core/theatre/ot_repo.h"

#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/net/guarded_reply.h"
#include "core/net/request_helper_factory.h"
#include "core/orders/solr_response.h"
#include "core/templates/template_bodies.h"
#include "core/theatre/operation_bodies.h"
#include "core/theatre/theatre_endpoints.h"
#include "core/theatre/theatre_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

template <class Doc> RequestHelper<SolrResponse<Doc>> indexQuery(const std::string& address) {
    return BaseRepo::request<SolrResponse<Doc>>("GET", address, std::nullopt, readerOf<SolrResponse<Doc>>());
}

// The id is written after the reason's own fields, so it is the surgery's id that stands under
// "id".
Json cancelBody(const std::string& surgeryId, const DeleteBody& reason) {
    Json body = reason.toJson();
    body["id"] = surgeryId;
    return body;
}

CreateBodySurgeryConfirm confirmBody(std::vector<std::string> surgeryIds) {
    CreateBodySurgeryConfirm body;
    body.surgeryIds = std::move(surgeryIds);
    return body;
}

// Sorting by actual start, latest first, and asking for a single row leaves the surgery started
// last when several are in progress.
BaseFilter theatreSurgeries(const std::string& theatreId) {
    BaseFilter filter;
    filter.setFilterAnd("operationTheatreId", "EQ", theatreId);
    filter.setFilterAnd("status", "EQ", Json("IN_PROGRESS"));
    filter.setSort(false, "actualStartDateTime");
    filter.setRange(1, 0);
    return filter;
}

// Start passes no end and completion passes no start, so each call fills one of the two times.
OtSurgeryTimeBody timeBody(const std::string& surgeryId, std::optional<DateTime> start, std::optional<DateTime> end) {
    OtSurgeryTimeBody body;
    body.id = surgeryId;
    body.actualStartDateTime = start;
    body.actualEndDateTime = end;
    return body;
}

OtStatusBody roomStatus(std::string status) {
    OtStatusBody body;
    body.status = std::move(status);
    return body;
}

} // namespace HIS_LOCAL
} // namespace

OtRepoImpl& OtRepoImpl::instance() {
    static OtRepoImpl repo;
    return repo;
}

// Pages are counted from zero, so the rows before the first page read are count times page. With
// 100 rows a page, starting at page 1 and 250 in total, 100 are skipped; page 1 brings the sum to
// 200, page 2 adds 50 and the loop ends at 250. The filter is a copy, so moving its page on does
// not reach the caller.
OtRepoImpl::Page<Surgery> OtRepoImpl::searchEverySurgery(BaseFilter filter) {
    const long long skipped = static_cast<long long>(filter.range.count) * filter.range.page;
    std::vector<Surgery> rows;
    LeftOutItems leftOut;
    long long read = 0;
    while (true) {
        ResponseHelper<ListResponse<Surgery>> reply = co_await guardedReply(searchSurgeries(filter));
        // The failed reply is returned as it is, and the rows of earlier pages are dropped with
        // it.
        if (!reply.isSuccess || !reply.result) co_return reply;
        ListResponse<Surgery>& page = *reply.result;
        // Left-out rows count as read, because the total is compared with the rows the server
        // sent, not just with those kept in data.
        const long long onPage = static_cast<long long>(page.data.size()) + page.leftOut.count;
        read += onPage;
        if (page.leftOut) {
            // The error kept is that of the first page with left-out rows; later pages only add to
            // the count.
            if (!leftOut) leftOut.firstError = page.leftOut.firstError;
            leftOut.count += page.leftOut.count;
        }
        for (Surgery& surgery : page.data) rows.push_back(std::move(surgery));
        // An empty page ends the loop even below the total, otherwise a total larger than the rows
        // delivered would keep it asking forever.
        if (onPage == 0 || skipped + read >= page.totalCount) {
            page.data = std::move(rows);
            page.leftOut = std::move(leftOut);
            co_return reply;
        }
        ++filter.range.page;
    }
}

// The text is escaped before the star is added, so only that last star acts as a wildcard.
OtRepoImpl::One<SolrResponse<Icd9>> OtRepoImpl::searchICD9(std::string parent) {
    return send(HIS_LOCAL::indexQuery<Icd9>(withQuery(
        "BASE_URL/solr/ICD9/select", {{"q", "ICD9PARENT:" + solrEscape(parent) + "*"}, {"start", 0}, {"rows", 40}})));
}

OtRepoImpl::One<SolrResponse<ICD10>> OtRepoImpl::searchICD10(std::string text) {
    const std::string term = solrEscape(text);
    // For the text "I2" the query becomes (_CODE:I2* OR NAMEL:*I2*); with no text the code part is
    // a bare star, which matches any code.
    const std::string code = term.empty() ? "*" : term + "*";
    return send(HIS_LOCAL::indexQuery<ICD10>(withQuery("BASE_URL/solr/ICDALL/select",
                                                       {{"indent", "true"},
                                                        {"q.op", "OR"},
                                                        {"q", "(_CODE:" + code + " OR NAMEL:*" + term + "*)"},
                                                        {"rows", 40},
                                                        {"useParams", ""}})));
}

OtRepoImpl::One<NoResult> OtRepoImpl::surgeryCancel(std::string surgeryId, const DeleteBody& reason) {
    return send(OtEndpoints::surgeryCancel(HIS_LOCAL::cancelBody(surgeryId, reason)));
}
OtRepoImpl::One<NoResult> OtRepoImpl::surgeryConfirm(std::vector<std::string> surgeryIds) {
    return send(OtEndpoints::surgeryConfirm(HIS_LOCAL::confirmBody(std::move(surgeryIds))));
}
OtRepoImpl::Page<Surgery> OtRepoImpl::searchSurgeryByOtId(std::string theatreId) {
    return searchSurgeries(HIS_LOCAL::theatreSurgeries(theatreId));
}
OtRepoImpl::One<NoResult> OtRepoImpl::surgeryComplete(std::string surgeryId, DateTime end) {
    return send(OtEndpoints::surgeryComplete(HIS_LOCAL::timeBody(surgeryId, std::nullopt, end)));
}
OtRepoImpl::One<NoResult> OtRepoImpl::surgeryStart(std::string surgeryId, DateTime start) {
    return send(OtEndpoints::surgeryStart(HIS_LOCAL::timeBody(surgeryId, start, std::nullopt)));
}

// The step comes in as a task already made by the caller, so start and completion share this one
// sequence. When it fails, room stays empty and the answer's isSuccess is false. The strings are
// taken by value because they must outlive the wait.
QCoro::Task<SurgeryStepAnswer> OtRepoImpl::surgeryStep(One<NoResult> step, std::string theatreId, std::string status) {
    SurgeryStepAnswer answer;
    answer.surgery = co_await std::move(step);
    if (!answer.surgery.isSuccess) co_return answer;
    answer.room = co_await updateOtRoomStatus(theatreId, HIS_LOCAL::roomStatus(std::move(status)));
    co_return answer;
}

QCoro::Task<SurgeryStepAnswer> OtRepoImpl::startSurgery(std::string surgeryId, std::string theatreId, DateTime start) {
    return surgeryStep(surgeryStart(surgeryId, start), std::move(theatreId), "OCCUPIED");
}

QCoro::Task<SurgeryStepAnswer> OtRepoImpl::completeSurgery(std::string surgeryId, std::string theatreId, DateTime end) {
    return surgeryStep(surgeryComplete(surgeryId, end), std::move(theatreId), "TURNOVER_CLEANING");
}

} // namespace his
