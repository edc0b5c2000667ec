#include "core/app/dialogs/pharmacy_dialogs.h"

#include <string>

namespace his {

namespace {
namespace HIS_LOCAL {

Json dateJson(const std::optional<DateTime>& date) { return date ? Json(date->toIsoString()) : Json(); }

// False for a value that is neither absent, null nor ISO text.
bool readDate(const Json& json, const char* key, std::optional<DateTime>& out) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = DateTime::parseIso(it->get_ref<const std::string&>());
    return out.has_value();
}

} // namespace HIS_LOCAL
} // namespace

Json OrderCollectionPeriodArgs::write() const {
    Json json = Json::object();
    json["startDate"] = HIS_LOCAL::dateJson(startDate);
    json["endDate"] = HIS_LOCAL::dateJson(endDate);
    return json;
}

std::optional<OrderCollectionPeriodArgs> OrderCollectionPeriodArgs::read(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    OrderCollectionPeriodArgs args;
    if (!HIS_LOCAL::readDate(json, "startDate", args.startDate) || !HIS_LOCAL::readDate(json, "endDate", args.endDate))
        return std::nullopt;
    return args;
}

} // namespace his
