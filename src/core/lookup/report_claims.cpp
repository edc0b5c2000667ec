/*
 * Walks the claim search page by page and folds the lines into a map with one line per visit. The
 * order of the lines does the selection: the search sorts by creation date, and each line read
 * overwrites the former one of its visit. A failed page discards what was gathered, so a caller
 * gets a whole answer or none.
 */
#include "core/lookup/report_claims.h"

#include <algorithm>
#include <utility>

#include "core/net/guarded_reply.h"
#include "core/orders/emd_repo.h"

namespace his::ReportClaims {

BaseFilter filter(const std::vector<std::string>& visitIds, int page) {
    Json list = Json::array();
    for (const auto& id : visitIds) list.push_back(id);
    BaseFilter out;
    out.setFilterAnd("visitId", "eq", list);
    out.setRange(kPageSize, page);
    // Ascending order is what load() relies on: sorted the other way, the overwriting there would
    // keep the oldest line.
    out.setSort(true, "dateCreated");
    return out;
}

std::vector<std::string> distinctVisitIds(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    for (const auto& id : ids)
        if (!id.empty() && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    return out;
}

QCoro::Task<std::optional<ByVisit>> load(std::vector<std::string> visitIds) {
    const std::vector<std::string> ids = distinctVisitIds(visitIds);
    ByVisit byVisit;
    if (ids.empty()) co_return byVisit;
    int read = 0;
    for (int page = 0;; ++page) {
        auto reply = co_await guardedReply(EmdRepoImpl::instance().searchEmdDiagnosis(filter(ids, page)));
        if (!reply.isSuccess || !reply.result) co_return std::nullopt;
        const int total = reply.result->totalCount;
        const std::size_t got = reply.result->data.size();
        // Later lines replace earlier ones: the newest of each visit stays.
        for (auto& line : reply.result->data) {
            const std::string visit = line.visitId.value_or("");
            if (!visit.empty()) byVisit.insert_or_assign(visit, std::move(line));
        }
        // Lines left out still count towards the total. With a total of 250, read goes 100, 200,
        // 250 and the walk stops after the third page.
        read += int(got) + reply.result->leftOut.count;
        // An empty page ends the walk whatever the total says.
        if (got == 0 && !reply.result->leftOut) break;
        if (read >= total) break;
    }
    co_return byVisit;
}

} // namespace his::ReportClaims
