/*
 * Filters the ids in one pass: a hash set decides whether an id is new, the vector keeps order.
 */
#include "core/inpatient/id_lookup.h"

namespace his {

std::vector<std::string> IdLookup::distinctIds(const std::vector<std::optional<std::string>>& ids) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const auto& id : ids)
        if (id && !id->empty() && seen.insert(*id).second) out.push_back(*id);
    return out;
}

} // namespace his
