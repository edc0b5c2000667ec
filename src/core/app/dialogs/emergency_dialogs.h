#pragma once

// The emergency area's dialogs (ui/emergency registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::emergency_dialogs {

// The TEW score card of a case. Takes {"emergencyCase": the case's map, "nextTriageSeconds": its
// countdown, when known}; answers the saved assessment's map.
inline constexpr DialogKey<Json, Json> kTewScore{"TewScorePopup"};

} // namespace his::emergency_dialogs
