/*
 * Sends the template and result requests and turns their replies into typed records. Each list
 * call builds its request through ReportEndpoints, awaits send and passes the reply to recordsOf.
 * A failed call therefore looks the same to the caller as one that found nothing. The two parse
 * functions skip the sending and read a reply text the caller already has.
 */
#include "core/templates/report_repo.h"

#include "core/net/reply_lists.h"
#include "core/templates/template_bodies.h"
#include "core/templates/template_records.h"
#include "core/templates/templates_endpoints.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Starting from an explicit array makes an empty vector go out as [], where a default Json would
// be null.
Json listOf(const std::vector<CreateBodyArchTypeResult>& bodies) {
    Json list = Json::array();
    for (const auto& body : bodies) list.push_back(body.toJson());
    return list;
}

Json listOf(const std::vector<std::string>& ids) {
    Json list = Json::array();
    for (const auto& id : ids) list.push_back(id);
    return list;
}

// The records of a list call's reply; none when the call failed.
template <class T> std::vector<T> recordsOf(const ResponseHelper<>& reply) {
    // Checked before parsing, so a failed reply yields no records even if its body is a list.
    if (!reply.isSuccess) return {};
    return replyList<T>(reply.body);
}

} // namespace HIS_LOCAL
} // namespace

// Built on the first call and shared by all later ones; the language makes that first construction
// thread-safe.
ReportRepoImpl& ReportRepoImpl::instance() {
    static ReportRepoImpl repo;
    return repo;
}

std::vector<ArchTypeTemplate> ReportRepoImpl::parseToTemplate(const std::optional<std::string>& body) {
    return replyList<ArchTypeTemplate>(body);
}

std::vector<ArchType> ReportRepoImpl::parseToArchType(const std::optional<std::string>& body) {
    return replyList<ArchType>(body);
}

// The request carries results, but the reply is read as templates.
ReportRepoImpl::List<ArchTypeTemplate> ReportRepoImpl::createArchTypeResult(std::vector<CreateBodyArchTypeResult> bodies) {
    const auto reply = co_await send(ReportEndpoints::createArchTypeResult(HIS_LOCAL::listOf(bodies)));
    co_return HIS_LOCAL::recordsOf<ArchTypeTemplate>(reply);
}

ReportRepoImpl::List<ArchType> ReportRepoImpl::archeTypeGetMany(std::vector<std::string> ids) {
    const auto reply = co_await send(ReportEndpoints::archeTypeGetMany(HIS_LOCAL::listOf(ids)));
    co_return HIS_LOCAL::recordsOf<ArchType>(reply);
}

// The reference is used only to build the request, before the await can suspend; using `body`
// after it would require the caller's object to be still alive.
ReportRepoImpl::List<ArcheTypeResult> ReportRepoImpl::searchResult(const TemplateResultSearch& body) {
    const auto reply = co_await send(ReportEndpoints::searchResult(body));
    co_return HIS_LOCAL::recordsOf<ArcheTypeResult>(reply);
}

ReportRepoImpl::List<ArchType> ReportRepoImpl::searchArchType(const TemplateSearchBody& body) {
    const auto reply = co_await send(ReportEndpoints::searchArchType(body));
    co_return HIS_LOCAL::recordsOf<ArchType>(reply);
}

ReportRepoImpl::List<ArchTypeTemplate> ReportRepoImpl::searchTemplate(const TemplateSearchBody& body) {
    const auto reply = co_await send(ReportEndpoints::searchTemplate(body));
    co_return HIS_LOCAL::recordsOf<ArchTypeTemplate>(reply);
}




// Taken by value, so the coroutine keeps its own copy of the id while it waits.
ReportRepoImpl::List<ArcheTypeSummary> ReportRepoImpl::getSummary(std::string id) {
    const auto reply = co_await send(ReportEndpoints::getSummary(id));
    co_return HIS_LOCAL::recordsOf<ArcheTypeSummary>(reply);
}

} // namespace his
