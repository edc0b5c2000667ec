#pragma once

// The radiology area's dialogs (ui/radiology registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::radiology_dialogs {

// A study's report.
inline constexpr DialogKey<Json, Json> kWriteReport{"RadiologyWriteReportDialog"};

} // namespace his::radiology_dialogs
