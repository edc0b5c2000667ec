#pragma once

// The values of the body measurement dialog: weight and height with their units, the
// body-mass-index class and the circumferences, kept as one map of path to value for the
// vital-signs template.

#include <optional>
#include <string>

#include <QString>

#include "core/base/date_time.h"
#include "core/base/json.h"

namespace his {

// Where the dialog writes: the vital-signs element paths and, from the settings, the
// circumference and measured-time paths (none when a setting is absent or empty).
struct BodyMeasurementPaths {
    std::string weight;
    std::string height;
    std::string bmi;
    std::optional<std::string> abdominal;  // BODY_ABDOMINAL_CIRCUMFERENCE_KEY
    std::optional<std::string> chest;      // BODY_CHEST_CIRCUMFERENCE_KEY
    std::optional<std::string> head;       // BODY_HEAD_CIRCUMFERENCE_KEY
    std::optional<std::string> measuredAt; // BODY_MEASURED_TIME_KEY

    static BodyMeasurementPaths fromSettings();
};

class BodyMeasurementValues {
public:
    const Json& values() const { return values_; }
    // The text under path + "|magnitude"; none when there is none.
    std::optional<QString> magnitude(const std::string& path) const;
    // path + "|magnitude" = the text, path + "|units" = the unit.
    void setQuantity(const std::string& path, const QString& text, const std::string& unit);
    // Every entry over the map; none changes nothing.
    void addEntries(const std::optional<Json>& entries);
    // The time as ISO-8601 text under the path; a cleared time removes it.
    void setTime(const std::string& path, const std::optional<DateTime>& time);
    void clear() { values_ = Json::object(); }

private:
    Json values_ = Json::object();
};

} // namespace his
