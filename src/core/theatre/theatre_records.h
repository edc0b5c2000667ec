#pragma once

// Operating-theatre records kept whole until the theatre screens build them field by field.

#include "core/base/json_record.h"

namespace his {

HIS_JSON_STAND_IN(Surgery)
HIS_JSON_STAND_IN(OperationTheatre)
HIS_JSON_STAND_IN(OtEnums)
HIS_JSON_STAND_IN(OtDashboardTotal)
HIS_JSON_STAND_IN(OtDashboardPeriodList)
HIS_JSON_STAND_IN(OtDashboardProcedureList)
HIS_JSON_STAND_IN(OtDashboardPractitionerList)
HIS_JSON_STAND_IN(CreateSurgeryRequestModel)  // a surgery request as the request form writes it

} // namespace his
