#pragma once

// The operating theatre's dialogs (ui/theatre registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::theatre_dialogs {

// The surgery request. Takes {"mode": "create" | "edit" | "view", "surgery", "patient",
// "formLocationId"}, all but the mode optional; answers true after the request was saved.
inline constexpr DialogKey<Json, Json> kAddSurgery{"OtAddSurgeryDialog"};

} // namespace his::theatre_dialogs
