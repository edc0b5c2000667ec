#pragma once

// The order dialogs (ui/orders registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::orders_dialogs {

// A prescribed medication's details.
inline constexpr DialogKey<Json, Json> kMedicationDetails{"EmrMedicationDetailsDialog"};
// The prescription frame.
inline constexpr DialogKey<Json, Json> kPrescriptionOrder{"PrescriptionOrderDialog"};
// The e-prescription form.
inline constexpr DialogKey<Json, Json> kEmdPrescription{"EmdPrescriptionCreateDialog"};
// A laboratory order.
inline constexpr DialogKey<Json, Json> kLaboratoryOrder{"LaboratoryOrderCreateDialog"};
// A radiology order.
inline constexpr DialogKey<Json, Json> kRadiologyOrder{"RadiologyOrderCreateDialog"};
// The citizen's state-insurance service history (ui/inpatient registers it). Takes {"patient",
// "patientId", "dismissible"}, or no patient to look a citizen up by national id; answers nothing.
inline constexpr DialogKey<Json, Json> kEmdPatientInfo{"EmdPatientInfoDialog"};

} // namespace his::orders_dialogs
