/*
 * Sends the shared requests described by RequestHelperFactory. Most pass their description
 * straight to send; the audit search and the server clock also read the reply themselves.
 */
#include "core/net/pms_api.h"

#include "core/base/base_audit.h"
#include "core/base/date_time.h"
#include "core/net/left_out_rows.h"

namespace his {

PmsApi::One<NoResult> PmsApi::createRequest(std::string urlTemplate, Json body) {
    return send(RequestHelperFactory::createRequest(urlTemplate, std::move(body)));
}
PmsApi::One<NoResult> PmsApi::updateRequest(std::string urlTemplate, Json body) {
    return send(RequestHelperFactory::updateRequest(urlTemplate, std::move(body)));
}
PmsApi::One<NoResult> PmsApi::getSolr(std::string urlTemplate) { return send(RequestHelperFactory::getSolr(urlTemplate)); }
PmsApi::One<NoResult> PmsApi::uploadFiles(std::vector<PickedFile> files) {
    return send(RequestHelperFactory::uploadFiles(std::move(files)));
}
PmsApi::One<std::vector<BaseAudit>> PmsApi::searchAudit(std::string path) {
    const auto d = RequestHelperFactory::searchAudit(path);
    // The page is read here, row by row, so that one unreadable row does not cost the others.
    auto raw = co_await Crud::requestPage(d.method, d.url, d.body, d.hiveBoxName, false, false, true, d.timeLimit);
    // Starts from the reply's meta, so a failed call returns its own error with no result.
    ResponseHelper<std::vector<BaseAudit>> out(raw.meta());
    if (!raw.result) co_return out;
    try {
        LeftOutItems leftOut;
        out.result = readAuditFeed(*raw.result, leftOut);
        showLeftOutRows(leftOut);
    } catch (const std::exception& e) {
        // A feed that cannot be read as a whole turns the reply into a failure instead of throwing
        // at the caller.
        out.fail(e.what());
    }
    co_return out;
}

// Drops the first and last character, the quotes of a JSON string, without parsing JSON: a quoted
// 2024-05-01 has 12 characters and substr(1, 10) leaves the date. A shorter body than two has no
// pair to drop.
std::optional<DateTime> PmsApi::readSystemDate(const std::string& body) {
    if (body.size() < 2) return std::nullopt;
    return DateTime::parseIso(std::string_view(body).substr(1, body.size() - 2));
}
QCoro::Task<std::optional<DateTime>> PmsApi::getSystemDate() {
    const auto reply = co_await send(RequestHelperFactory::getSystemDate());
    if (!reply.isSuccess || !reply.body) co_return std::nullopt;
    co_return readSystemDate(*reply.body);
}

} // namespace his
