#pragma once

// The FHIR exchange's dialogs (ui/fhir registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::fhir_dialogs {

// Takes {"nationalityId"}; answers the chosen hospital.
inline constexpr DialogKey<Json, Json> kChooseHospital{"FhirChooseHospitalDialog"};
// Takes {"patient"}; answers the hospital of the chosen batch.
inline constexpr DialogKey<Json, Json> kBatchList{"FhirBatchListDialog"};

} // namespace his::fhir_dialogs
