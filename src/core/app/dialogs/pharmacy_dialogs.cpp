/*
 * Maps a collection period to JSON and back, each end optional on its own. One malformed date
 * rejects the whole period; whether the start precedes the end is not checked here.
 */
#include "core/app/dialogs/pharmacy_dialogs.h"

#include "core/app/dialogs/dialog_dates.h"

namespace his {

Json OrderCollectionPeriodArgs::write() const {
    Json json = Json::object();
    json["startDate"] = dialog_dates::write(startDate);
    json["endDate"] = dialog_dates::write(endDate);
    return json;
}

std::optional<OrderCollectionPeriodArgs> OrderCollectionPeriodArgs::read(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    OrderCollectionPeriodArgs args;
    if (!dialog_dates::read(json, "startDate", args.startDate) || !dialog_dates::read(json, "endDate", args.endDate))
        return std::nullopt;
    return args;
}

} // namespace his
