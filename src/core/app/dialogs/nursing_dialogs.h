#pragma once

// The nursing area's dialogs (a stand-in of ui/emr until that area registers its own).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::nursing_dialogs {

// Takes {"id"} of a care plan.
inline constexpr DialogKey<Json, Json> kCarePlan{"NursingCarePlanDialog"};
// Creates a nursing problem entry with its plans; takes no arguments ({}); true after a save.
inline constexpr DialogKey<Json, bool> kNursingPlan{"NursingPlanDialog"};

} // namespace his::nursing_dialogs
