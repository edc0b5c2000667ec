/*
 * Carries an optional date through JSON, keeping "no date" apart from "not a date".
 */
#include "core/app/dialogs/dialog_dates.h"

#include <string>

namespace his::dialog_dates {

Json write(const std::optional<DateTime>& date) { return date ? Json(date->toIsoString()) : Json(); }

// An absent or null key leaves out as it was, so callers pass an empty optional.
bool read(const Json& json, const char* key, std::optional<DateTime>& out) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = DateTime::parseIso(it->get_ref<const std::string&>());
    return out.has_value();
}

} // namespace his::dialog_dates
