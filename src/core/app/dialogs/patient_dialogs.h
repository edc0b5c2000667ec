#pragma once

// The patient area's dialogs (ui/patient registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::patient_dialogs {

// Takes {"dismissible"}; answers the registered patient's map.
inline constexpr DialogKey<Json, Json> kQuickRegistration{"QuickRegistrationDrawer"};
// Takes {"body": starting values, "queuedRequestId"}; answers the created patient's map.
inline constexpr DialogKey<Json, Json> kRegistration{"CreateProfileDrawer"};
// Takes {"nationalityId", "civilId"}; answers the downloaded patient's map.
inline constexpr DialogKey<Json, Json> kCitizenData{"GetInfoFromHurDialog"};
// Takes {"id", "startEditing"}; answers the saved patient's map.
inline constexpr DialogKey<Json, Json> kProfile{"PatientProfile"};
// Takes {"patient"}; answers nothing.
inline constexpr DialogKey<Json, Json> kSummary{"PatientSummaryDialog"};
// Takes {"hasCallback"}; answers the applied patients as a list of maps.
inline constexpr DialogKey<Json, Json> kPatientList{"PatientListDrawer"};
// The patient's black-list reasons; answers nothing.
inline constexpr DialogKey<PatientIdArgs, Json> kBlackList{"PatientBlackListReasonsDialog"};
// A black-list reason for the patient; answers the saved text.
inline constexpr DialogKey<PatientIdArgs, std::string> kBlackListReason{"BlackListReasonInput"};

} // namespace his::patient_dialogs
