#pragma once

// The clinical record's dialogs (ui/emr registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::emr_dialogs {

// An openEHR form of the record.
inline constexpr DialogKey<Json, Json> kOpenEhrForm{"OpenEhrFormDialog"};
// Takes {"patientId"}; answers the chosen appointment's map.
inline constexpr DialogKey<Json, Json> kOrderHistory{"DialogOrderHistory"};
// The patient's health summary; answers nothing.
inline constexpr DialogKey<PatientIdArgs, Json> kHealthSummary{"EmrHealthSummaryDialog"};
// Takes {"descriptions"}; answers the indication chosen.
inline constexpr DialogKey<Json, Json> kZaalt{"EmrZaaltDialog"};

} // namespace his::emr_dialogs
