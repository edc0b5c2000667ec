#pragma once

// Dates in a dialog's arguments: ISO text, or null for none.

#include <optional>

#include "core/base/date_time.h"
#include "core/base/json.h"

namespace his::dialog_dates {

Json write(const std::optional<DateTime>& date);
// Reads json[key] into out; false for a value that is neither absent, null nor ISO text.
bool read(const Json& json, const char* key, std::optional<DateTime>& out);

} // namespace his::dialog_dates
