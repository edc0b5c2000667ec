/*
 * Builds entity map requests that fill a single id list, and reads one text out of the records
 * that come back.
 */
#include "core/pharmacy/entity_names.h"

#include <utility>

namespace his::entity_names {

CreateBodyIdsMap serviceIds(std::vector<std::string> ids) {
    CreateBodyIdsMap body;
    body.serviceIds = std::move(ids);
    return body;
}

CreateBodyIdsMap patientIds(std::vector<std::string> ids) {
    CreateBodyIdsMap body;
    body.patientIds = std::move(ids);
    return body;
}

QString textOf(const IdsMapResponse::Records& records, const std::optional<std::string>& id, const char* key) {
    if (!id) return {};
    const auto it = records.find(*id);
    // The object test comes before the key search and the string test before get, which would
    // throw on another type; each miss ends in "".
    if (it == records.end() || !it->second.is_object()) return {};
    const auto value = it->second.find(key);
    if (value == it->second.end() || !value->is_string()) return {};
    return QString::fromStdString(value->get<std::string>());
}

} // namespace his::entity_names
