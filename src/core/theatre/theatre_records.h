#pragma once

// Operating-theatre records. The theatre room keeps the server's map whole and gives it back as it
// came; the rest are kept whole until the theatre screens build them field by field.

#include <optional>
#include <string>

#include "core/base/json_record.h"
#include "core/base/record.h"

namespace his {

HIS_JSON_STAND_IN(Surgery)

// A theatre room; "status" is a room state such as "OCCUPIED" or "TURNOVER_CLEANING".
struct OperationTheatre : BaseBody {
    HIS_RECORD_ROOT(OperationTheatre)
    Json raw = Json::object();
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> status;
    std::optional<std::string> description;
};

HIS_JSON_STAND_IN(OtEnums)
HIS_JSON_STAND_IN(OtDashboardTotal)
HIS_JSON_STAND_IN(OtDashboardPeriodList)
HIS_JSON_STAND_IN(OtDashboardProcedureList)
HIS_JSON_STAND_IN(OtDashboardPractitionerList)
HIS_JSON_STAND_IN(CreateSurgeryRequestModel)  // a surgery request as the request form writes it

} // namespace his
