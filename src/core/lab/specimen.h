#pragma once

// A specimen: one tube or container of one patient for one kind of analysis, with the history of
// what was done to it, and a visit's results. Kept whole until the laboratory screens build them
// field by field; what the repository and the work list read is typed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json_record.h"
#include "core/net/ids_map.h"
#include "core/reception/visit.h"

namespace his {

// One step of a specimen's history.
struct LabSpecimenProcess : JsonRecordBase {
    static constexpr const char* kRecordName = "LabSpecimenProcess";
    std::optional<std::string> type;    // the status id of the step, such as "$collected"
    std::optional<std::string> userId;  // who did it

    static LabSpecimenProcess fromJson(const Json& json);
};

struct Specimen : JsonRecordBase {
    static constexpr const char* kRecordName = "Specimen";
    std::string id;  // "" when the map has none
    std::vector<LabSpecimenProcess> processes;  // empty when absent
    std::optional<std::string> collectedUserId;
    std::optional<std::string> analyzedUserId;
    std::optional<std::string> confirmedUserId;

    static Specimen fromJson(const Json& json);
};

// One visit's laboratory results, with the people and specialities they name.
struct LabOrderResult {
    static constexpr const char* kRecordName = "LabOrderResult";
    std::optional<Visit> visit;
    std::vector<Specimen> specimens;  // empty when absent
    // Null until the repository sets it, and when its entity-map request failed. The results of one
    // period share one map.
    std::shared_ptr<const IdsMapResponse> idsMapResponse;

    static LabOrderResult fromJson(const Json& json, std::shared_ptr<const IdsMapResponse> idsMapResponse = nullptr);
};

} // namespace his
