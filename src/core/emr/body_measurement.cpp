/*
 * Resolves the paths the measurement dialog writes to and edits its flat map of path to value.
 * Paths come from the vital-sign key map and the settings, and the setters then store entries
 * under the path they are given.
 */
#include "core/emr/body_measurement.h"

#include "core/store/clinical_vocabularies.h"
#include "core/store/env.h"

namespace his {
namespace {
namespace HIS_LOCAL {

std::optional<std::string> setting(std::string_view key) {
    std::optional<std::string> value = Env::isLoaded() ? Env::get(key) : std::nullopt;
    // An empty setting is treated as absent, so callers need to test only for none.
    if (value && value->empty()) return std::nullopt;
    return value;
}

} // namespace HIS_LOCAL
} // namespace

BodyMeasurementPaths BodyMeasurementPaths::fromSettings() {
    BodyMeasurementPaths paths;
    // An unknown vital-sign key gives an empty path, unlike the optional settings below, which
    // give none.
    paths.weight = vitalSignKeyMap().find("weight").value_or("");
    paths.height = vitalSignKeyMap().find("height").value_or("");
    paths.bmi = vitalSignKeyMap().find("bmi").value_or("");
    paths.abdominal = HIS_LOCAL::setting("BODY_ABDOMINAL_CIRCUMFERENCE_KEY");
    paths.chest = HIS_LOCAL::setting("BODY_CHEST_CIRCUMFERENCE_KEY");
    paths.head = HIS_LOCAL::setting("BODY_HEAD_CIRCUMFERENCE_KEY");
    paths.measuredAt = HIS_LOCAL::setting("BODY_MEASURED_TIME_KEY");
    return paths;
}

std::optional<QString> BodyMeasurementValues::magnitude(const std::string& path) const {
    const auto it = values_.find(path + "|magnitude");
    // Only text counts: "70" is returned, but a number 70 brought in by addEntries() reads as
    // none.
    if (it == values_.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

void BodyMeasurementValues::setQuantity(const std::string& path, const QString& text, const std::string& unit) {
    // Empty text is stored as "" and does not remove the entry.
    values_[path + "|magnitude"] = text.toStdString();
    values_[path + "|units"] = unit;
}

void BodyMeasurementValues::addEntries(const std::optional<Json>& entries) {
    if (!entries || !entries->is_object()) return;
    for (const auto& [key, value] : entries->items()) values_[key] = value;
}

void BodyMeasurementValues::setTime(const std::string& path, const std::optional<DateTime>& time) {
    if (time) values_[path] = time->toIsoString();
    else values_.erase(path);
}

} // namespace his
