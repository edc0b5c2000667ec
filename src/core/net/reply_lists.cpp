/*
 * Parses reply texts without throwing on absent ones, and picks the objects out of a list reply.
 */
#include "core/net/reply_lists.h"

#include "core/base/json_parse.h"

namespace his {

Json parseReplyText(const std::optional<std::string>& body) {
    if (!body) return Json(Json::value_t::discarded);
    return parseJsonOrDiscarded(*body);
}

std::vector<Json> replyObjects(const std::optional<std::string>& body) {
    const Json list = parseReplyText(body);
    std::vector<Json> out;
    if (!list.is_array()) return out;
    for (const auto& element : list) {
        // One stray element empties the whole answer: [{}, 1] gives no objects, not one.
        if (!element.is_object()) return {};
        out.push_back(element);
    }
    return out;
}

} // namespace his
