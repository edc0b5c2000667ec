#pragma once

// The nursing area's dialogs (a stand-in of ui/emr until that area registers its own).
// Each key is declared here only; openers and the registration use it.

#include <optional>

#include "core/app/dialog_key.h"
#include "core/base/date_time.h"
#include "core/base/json.h"

namespace his {

// The day the add-shift form starts at: {"date"} as ISO text, null or absent for none.
struct AddShiftArgs {
    std::optional<DateTime> date;
    Json write() const;
    // Nothing for a value that is no map, or a date that is neither null nor ISO text.
    static std::optional<AddShiftArgs> read(const Json& json);
};

namespace nursing_dialogs {

// Takes {"id"} of a care plan.
inline constexpr DialogKey<Json, Json> kCarePlan{"NursingCarePlanDialog"};
// The add-shift form; true once a shift was saved.
inline constexpr DialogKey<AddShiftArgs, bool> kAddShift{"AddShift"};
// Creates a nursing problem entry with its plans; takes no arguments ({}); true after a save.
inline constexpr DialogKey<Json, bool> kNursingPlan{"NursingPlanDialog"};
// Records a free nursing task; takes no arguments ({}); true after a save.
inline constexpr DialogKey<Json, bool> kSetupTask{"SetupTask"};

} // namespace nursing_dialogs
} // namespace his
