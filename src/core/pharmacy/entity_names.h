#pragma once

// What the pharmacy's holders ask of the entity map: one kind of id at a time, and a text of the
// record found for an id.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>

#include "core/base/json.h"
#include "core/net/ids_map.h"

namespace his::entity_names {

CreateBodyIdsMap serviceIds(std::vector<std::string> ids);
CreateBodyIdsMap patientIds(std::vector<std::string> ids);
// The text under the key of the record found for the id; "" when there is none.
QString textOf(const IdsMapResponse::Records& records, const std::optional<std::string>& id, const char* key);

} // namespace his::entity_names
