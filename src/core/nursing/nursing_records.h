#pragma once

// Records of the nursing and care-plan areas, kept whole until the nursing screens build them
// field by field.

#include "core/base/json_record.h"

namespace his {

// A care plan with its activities.
HIS_JSON_STAND_IN(CarePlan)
// One scheduled task of a care-plan activity.
HIS_JSON_STAND_IN(CarePlanTask)
// A nursing problem with its plans and evaluations.
HIS_JSON_STAND_IN(NursingPlan)
// One row of the nursing care-plan list.
HIS_JSON_STAND_IN(NursingCarePlan)
HIS_JSON_STAND_IN(NursingOvertime)
// One shift of the duty roster.
HIS_JSON_STAND_IN(DutyRoster)
HIS_JSON_STAND_IN(DutyType)
// One nursing task; its map is also the body of the task creation.
HIS_JSON_STAND_IN(NursingTask)

} // namespace his
