/*
 * Builds the bodies of ERP calls and checks the shape of what comes back. The checks throw
 * ErpReplyShapeError on a wrong shape, which ErpReply::read catches and turns into a failed
 * answer, so they belong inside the reader given to it.
 */
#include "core/erp/erp_reply.h"

namespace his::ErpCall {

Json call(const char* model, const char* method, Json params) {
    return BaseRepo::createRequestOdooBody(model, method, std::move(params));
}

// Json::array makes the wrapping explicit; plain braces around one Json may copy it instead.
Json listOf(Json value) { return Json::array({std::move(value)}); }

Json readOne(const char* model, std::int64_t id, const std::vector<std::string>& fields) {
    return call(model, "read", Json::array({Json(id), Json(fields)}));
}

} // namespace his::ErpCall

namespace his::ErpReply {

std::int64_t id(const Json& reply) {
    if (!reply.is_number_integer()) throw ErpReplyShapeError("The ERP reply is not an id");
    return reply.get<std::int64_t>();
}

// A missing key gives none, but a key holding null or text throws through id().
std::optional<std::int64_t> idUnder(const Json& reply, const char* key) {
    if (!reply.is_object()) return std::nullopt;
    const auto it = reply.find(key);
    if (it == reply.end()) return std::nullopt;
    return id(*it);
}

bool boolean(const Json& reply) {
    if (!reply.is_boolean()) throw ErpReplyShapeError("The ERP reply is not a boolean");
    return reply.get<bool>();
}

std::optional<bool> successIsTrue(const Json&) { return true; }

std::optional<Json> any(const Json& reply) { return reply; }

Json recordMap(const Json& record) {
    if (!record.is_object()) throw ErpReplyShapeError("The ERP record is not a map");
    return record;
}

const Json& firstRecord(const Json& reply) {
    // Static because the result is a reference; firstOf takes this null as no record.
    static const Json none;
    if (!reply.is_array()) throw ErpReplyShapeError("The ERP reply is not a list of records");
    if (reply.empty()) return none;
    if (!reply.front().is_object()) throw ErpReplyShapeError("The ERP reply is not a list of records");
    return reply.front();
}

} // namespace his::ErpReply
