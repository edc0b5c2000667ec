/*
 * Decides which JSON body a single-record request carries, by its rule.
 */
#include "core/net/call.h"

#include "core/base/map_extensions.h"

namespace his::call_detail {

std::optional<Json> ruledBody(std::optional<Json> body, BodyRule rule) {
    if (rule == BodyRule::asGiven) return body;
    // A null, text or number body also becomes "{}" here; only asGiven lets it through.
    if (!body || !(body->is_object() || body->is_array())) return Json::object();
    if (rule == BodyRule::cleaned && body->is_object()) return MapExtensions::clearEmptyKeys(*body);
    return body;
}

} // namespace his::call_detail
