/*
 * Asks the ERP and the hospital server for single values, records and pages. The coroutines await
 * a call of the base repository; getPartnerIdByUserId(), getTotalCount() and getProductTemplate()
 * then build a new ResponseHelper from the reply's meta() and fill in their own value. The two
 * searches pass the base's task straight back. The local helpers build requests and check the
 * reply's shape, throwing or returning none when it is wrong.
 */
#include "core/erp/odoo_repo.h"

#include <charconv>

#include "core/base/log.h"
#include "core/erp/erp_endpoints.h"
#include "core/erp/erp_reply.h"
#include "core/net/ids_map.h"

namespace his {
namespace {
namespace HIS_LOCAL {

std::vector<std::string> partnerField() { return {"partner_id"}; }

// The partner id of the first user read: the first element of its [id, name] pair.
std::int64_t partnerOfFirstUser(const std::vector<Json>& users) {
    if (users.empty()) return 0;
    const Json& first = users.front();
    const auto partner = first.find("partner_id");
    // A user without a partner is an error, unlike no user at all, which gives 0. With
    // "partner_id" as [7, "Desk"] the id is taken from 7; a false or an empty list throws.
    if (partner == first.end() || !partner->is_array() || partner->empty())
        throw ErpReplyShapeError("The ERP user has no partner");
    return ErpReply::id(partner->front());
}

Json modelBody(const std::string& model) {
    Json body = Json::object();
    body["model"] = model;
    return body;
}

std::optional<std::int64_t> wholeNumber(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "42" gives 42, while "42 ", "4x" and a number beyond 64 bits
    // give none. A minus sign is accepted.
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

// The id-map request with the answer handed over as it came, to be decoded by the repository.
RequestHelper<Json> hisIdsRequest(const CreateBodyHisIds& body) {
    const auto typed = OdooEndpoints::getHisIds(body);
    RequestHelper<Json> d;
    // Copied field by field; a setting not listed here keeps RequestHelper's default even if the
    // endpoint sets it.
    d.method = typed.method;
    d.url = typed.url;
    d.body = typed.body;
    d.hiveBoxName = typed.hiveBoxName;
    d.withAuth = typed.withAuth;
    d.timeLimit = typed.timeLimit;
    d.mapper = [](const Json& answer) { return answer; };
    return d;
}

} // namespace HIS_LOCAL
} // namespace

OdooRepoImpl& OdooRepoImpl::instance() {
    static OdooRepoImpl repo;
    return repo;
}

OdooRepoImpl::One<std::int64_t> OdooRepoImpl::getPartnerIdByUserId(std::int64_t userId) {
    // Parentheses matter: this is one element of value userId, where braces would make two ids, 1
    // and userId.
    std::vector<std::int64_t> ids(1, userId);
    auto users = co_await getOdooJsonRpcDocs<Json>("res.users", std::move(ids), ErpReply::recordMap,
                                                   HIS_LOCAL::partnerField());
    ResponseHelper<std::int64_t> out(users.meta(), std::int64_t(0));
    if (!users.isSuccess) co_return out;
    try {
        out.result = HIS_LOCAL::partnerOfFirstUser(*users.result);
    } catch (const std::exception& error) {
        // The throw came before the assignment, so no partner id has been stored at this point.
        out.fail(error.what());
        odooErpParseError("");
    }
    co_return out;
}

OdooRepoImpl::One<HisIdsMapResponse> OdooRepoImpl::getHisIds(CreateBodyHisIds body) {
    auto answer = co_await send(HIS_LOCAL::hisIdsRequest(body));
    co_return ErpReply::read<HisIdsMapResponse>(answer, &HisIdsMapResponse::fromJson);
}

OdooRepoImpl::Page<IrAttachment> OdooRepoImpl::searchIrAttachment(BaseOdooFilter filter) {
    return searchOdooJsonRpcModel<IrAttachment>("ir.attachment", filter);
}

OdooRepoImpl::One<std::int64_t> OdooRepoImpl::getTotalCount(std::string model) {
    const Json body = HIS_LOCAL::modelBody(model);
    diag::print(body.dump());
    auto answer = co_await send(OdooEndpoints::getTotalCount(body));
    ResponseHelper<std::int64_t> out(answer.meta(), std::int64_t(0));
    if (!answer.isSuccess) co_return out;
    // A missing body becomes "" and so is turned down like other text that is no number.
    const auto count = HIS_LOCAL::wholeNumber(answer.body.value_or(""));
    if (!count) {
        out.fail("The record count is not a whole number");
        co_return out;
    }
    out.result = *count;
    co_return out;
}

OdooRepoImpl::One<ProductTemplate> OdooRepoImpl::getProductTemplate(std::int64_t templateId) {
    std::vector<std::int64_t> ids(1, templateId);
    auto templates = co_await getOdooJsonRpcDocs<ProductTemplate>("product.template", std::move(ids));
    ResponseHelper<ProductTemplate> out(templates.meta());
    // An empty list leaves the result unset without marking the call failed, so an unknown
    // template can be told from an error.
    if (templates.result && !templates.result->empty()) out.result = std::move(templates.result->front());
    co_return out;
}

OdooRepoImpl::Page<ProductTemplate> OdooRepoImpl::searchProductTemplate(BaseOdooFilter filter) {
    return searchOdooJsonRpcModel<ProductTemplate>("product.template", filter);
}

} // namespace his
