#pragma once

// The day-service area's dialogs (ui/day_service registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::day_service_dialogs {

// Takes {"patient": the patient's JSON}; true once the patient was enrolled.
inline constexpr DialogKey<Json, bool> kEnrollPatient{"DayServiceEnrollPatientDialog"};
// Takes {"patients": the patients' JSON}; true once they were enrolled in a preventive programme.
inline constexpr DialogKey<Json, bool> kPreventiveEnrollPatient{"PreventiveEnrollPatientDialog"};
// Takes {"patient": the patient's JSON}; true once saved.
inline constexpr DialogKey<Json, bool> kFinish{"DayServiceFinishDialog"};
// Takes nothing ({}); true once saved.
inline constexpr DialogKey<Json, bool> kFinishToday{"DayServiceFinishTodayDialog"};

} // namespace his::day_service_dialogs
