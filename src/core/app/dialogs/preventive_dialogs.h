#pragma once

// The preventive area's dialogs (ui/preventive registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::preventive_dialogs {

// Takes {"page": the immunisation profile's page}; answers nothing.
inline constexpr DialogKey<Json, bool> kImmunizationCertificate{"ImmunizationCertificateDialog"};
// Takes {}; answers nothing: what is typed into the form is not kept.
inline constexpr DialogKey<Json, bool> kVaccineEnrollCancel{"VaccineEnrollCancelDialog"};
// Takes {"name": the report's title}.
inline constexpr DialogKey<Json, Json> kPreventiveReport{"PreventiveReportDialog"};

} // namespace his::preventive_dialogs
