/*
 * Maps the form's starting day to JSON and back; a missing date reads as none, while a malformed
 * one rejects the whole map.
 */
#include "core/app/dialogs/nursing_dialogs.h"

#include "core/app/dialogs/dialog_dates.h"

namespace his {

Json AddShiftArgs::write() const {
    Json json = Json::object();
    json["date"] = dialog_dates::write(date);
    return json;
}

std::optional<AddShiftArgs> AddShiftArgs::read(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    AddShiftArgs args;
    if (!dialog_dates::read(json, "date", args.date)) return std::nullopt;
    return args;
}

} // namespace his
