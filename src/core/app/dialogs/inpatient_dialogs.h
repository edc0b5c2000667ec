#pragma once

// The ward's dialogs that other screens open. Each key is declared here only; openers and the
// registration use it.

#include <string>

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::inpatient_dialogs {

// Admits a request to a room and a bed. Takes {"ipdQueue", "baseType", "bed", "locationService",
// "queueLocationId"} (IPDAdmitDetailsInputs); true after the admission was saved.
inline constexpr DialogKey<Json, bool> kAdmitDetails{"IPDAdmitDetailsDialog"};

// Takes {"bed", "patient", "location"}, the admission's bed, patient and room (each optional);
// answers the id of a free bed in a room of the same ward, nothing when none was chosen.
inline constexpr DialogKey<Json, std::string> kBedTransfer{"BedTransferDialog"};

// The stay's insurance claim. Takes {"admission", "emdDiagnosis"} (the claim line may be absent);
// true after its seal was created or cancelled.
inline constexpr DialogKey<Json, bool> kIpdInsuranceInfo{"IpdInsuranceInfoDialog"};

// The patient's referral approvals of the state insurance. Takes {"patient"}; answers nothing.
inline constexpr DialogKey<Json, bool> kEmdApprovalList{"EmdApprovalListDialog"};

// A later discharge date. Takes {"date"} (ISO text, may be absent); answers the chosen date as ISO
// text.
inline constexpr DialogKey<Json, std::string> kExtendDate{"ExtendDateDialog"};

// The ward transfer of a stay. Takes {"admission"}; true once the request was sent.
inline constexpr DialogKey<Json, bool> kTransferWard{"IPDTransferWardDialog"};

// A new admission request for the patient of a record. Takes {"patient", "practitioner" (the
// requesting doctor, may be absent), "visitId", "baseType" ("IPD" or "ICU"), "locationId",
// "emergencyCaseId"}; true after a save.
inline constexpr DialogKey<Json, bool> kAdmissionRequest{"IPDQueueDetailsDialog"};

} // namespace his::inpatient_dialogs
