#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/record.h"

namespace his {

// Asks the hospital server for many referenced records at once, by kind. Only written.
struct CreateBodyIdsMap : BaseBody {
    HIS_RECORD(CreateBodyIdsMap, BaseBody)
    using Ids = std::optional<std::vector<std::string>>;
    CreateBodyIdsMap() = default;
    CreateBodyIdsMap(Ids patientIds, Ids practitionerIds, Ids organizationIds, Ids locationIds,
                     Ids equipmentIds, Ids serviceIds, Ids specialityIds, Ids orderDetailIds, Ids visitIds);

    Ids patientIds, practitionerIds, organizationIds, locationIds, equipmentIds, serviceIds,
        specialityIds, orderDetailIds, visitIds;

    // True only when all nine lists are present and empty.
    bool isEmpty() const;
};

// The records found, by kind: id → the record's JSON object, taken unchanged. Hashed: a reply can
// hold thousands of ids per kind.
struct IdsMapResponse {
    using Records = std::unordered_map<std::string, Json>;
    Records patients, practitioners, organizations, locations, services, equipments, specialities,
        orderDetails, visits;

    // An absent or null kind is empty; a kind that is not a JSON object throws RecordReadError.
    static IdsMapResponse fromJson(const Json& json);
    // As above, moving the records out of the reply instead of copying them.
    static IdsMapResponse fromJson(Json&& json);
    // Straight from the reply text, in time linear in its size: parsing the whole reply into an
    // ordered JSON object first costs time quadratic in the number of ids (its key lookup is
    // linear). Throws RecordReadError for a wrong kind and the JSON reader's error for bad text.
    static IdsMapResponse fromText(std::string_view text);
};

// ERP ids to translate back into the hospital system's ids. Only written.
struct CreateBodyHisIds : BaseBody {
    HIS_RECORD(CreateBodyHisIds, BaseBody)
    using Ids = std::optional<std::vector<std::int64_t>>;
    CreateBodyHisIds() = default;
    CreateBodyHisIds(Ids patientIds, Ids practitionerIds, Ids serviceIds, Ids visitIds, Ids orderDetailIds)
        : patientIds(std::move(patientIds)), practitionerIds(std::move(practitionerIds)),
          serviceIds(std::move(serviceIds)), visitIds(std::move(visitIds)),
          orderDetailIds(std::move(orderDetailIds)) {}

    Ids patientIds;
    Ids practitionerIds;  // kept but always written as null: no caller gives practitioner ids
    Ids serviceIds, visitIds, orderDetailIds;
};

} // namespace his
