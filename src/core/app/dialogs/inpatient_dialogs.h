#pragma once

// The ward's dialogs (ui/inpatient registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::inpatient_dialogs {

// Admits a request to a room and a bed. Takes {"ipdQueue", "baseType", "bed", "locationService",
// "queueLocationId"} (IPDAdmitDetailsInputs); true after the admission was saved.
inline constexpr DialogKey<Json, bool> kAdmitDetails{"IPDAdmitDetailsDialog"};

} // namespace his::inpatient_dialogs
