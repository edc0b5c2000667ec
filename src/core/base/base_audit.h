#pragma once

// Records of neighbouring areas read by the shared server calls, kept whole until their areas
// build them field by field.

#include <optional>
#include <string>

#include "core/base/json_record.h"

namespace his {

// One entry of a record's audit history, read from one reply row [data, time stamp, action].
struct BaseAudit {
    static constexpr const char* kRecordName = "BaseAudit";
    std::optional<Json> data;       // the changed data, a map
    Json timestamp = Json::object();
    std::optional<std::string> action;
    // Throws RecordReadError when the row is not a list.
    static BaseAudit fromArray(const Json& row);
};

HIS_JSON_STAND_IN(Equipment)
HIS_JSON_STAND_IN(OrderDetails)
HIS_JSON_STAND_IN(SpecimenDetail)
HIS_JSON_STAND_IN(LabVisit)
HIS_JSON_STAND_IN(LabMainOrder)
HIS_JSON_STAND_IN(Payment)
HIS_JSON_STAND_IN(Invoice)
HIS_JSON_STAND_IN(PaymentOrder)
HIS_JSON_STAND_IN(Refund)
HIS_JSON_STAND_IN(ServicePackage)
HIS_JSON_STAND_IN(ServicePackageType)
// One meal count {"category", "count", "ward"}.
HIS_JSON_STAND_IN(DietMealsTableModel)
// The patient's new portal password.
HIS_JSON_STAND_IN(AuthCreatePasswordCreateBody)

} // namespace his
