#pragma once

// Records of the emergency department, kept whole until the emergency screens build them field
// by field.

#include "core/base/json_record.h"

namespace his {

// One emergency-department case.
HIS_JSON_STAND_IN(EmergencyCase)
// One triage assessment of a case.
HIS_JSON_STAND_IN(EmergencyTriageQueue)

} // namespace his
