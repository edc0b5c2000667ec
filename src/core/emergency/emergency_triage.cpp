/*
 * Works out the level, the summary text and the countdown of a triage from a flat map of form
 * answers. The summary calls the level lookup for its heading, while the countdown takes the level
 * as text from its caller. The functions keep no state, so they can be called in any order.
 */
#include "core/emergency/emergency_triage.h"

#include <array>
#include <utility>

#include "core/store/clinical_vocabularies.h"

namespace his::emergency_triage {
namespace {
namespace HIS_LOCAL {

// The answer markers of the level questions, with the level each gives.
constexpr std::array<std::pair<std::string_view, const char*>, 5> kLevelMarkers{{
    {"dq4:0|value", "I"},
    {"dq5:0|value", "II"},
    {"dq6:0|value", "III"},
    {"dq7:0|value", "IV"},
    {"dq8:0|value", "V"},
}};

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

} // namespace HIS_LOCAL
} // namespace

std::string triageLevel(const Json& formMap) {
    if (!formMap.is_object()) return {};
    for (auto it = formMap.begin(); it != formMap.end(); ++it) {
        const std::string& key = it.key();
        // The marker may sit anywhere in the key, so the path before it does not matter.
        for (const auto& [marker, level] : HIS_LOCAL::kLevelMarkers)
            if (key.find(marker) != std::string::npos) return level;
    }
    return {};
}

std::string triageValues(const Json& formMap) {
    if (!formMap.is_object() || formMap.empty()) return {};
    std::string out = "Зэрэглэл: " + triageLevel(formMap) + " \nШинж тэмдэгүүд:\n";
    bool first = true;
    for (auto it = formMap.begin(); it != formMap.end(); ++it) {
        // Entries without this suffix are left out of the symptoms.
        if (it.key().find("|value") == std::string::npos) continue;
        if (!first) out += "\n    -";
        out += HIS_LOCAL::textOf(*it);
        first = false;
    }
    return out;
}

std::int64_t nextTriage(const DateTime& now, const std::optional<DateTime>& created, const std::string& level) {
    if (!created) return 0;
    // Whole minutes, cut toward zero (a save time ahead of the clock counts negative).
    const std::int64_t elapsedMinutes = (now.toEpochMicros() - created->toEpochMicros()) / (60LL * 1000 * 1000);
    // A form saved 90 seconds ago counts as 1 elapsed minute, so the result moves in steps of 60
    // seconds.
    return minutesToNextTriage(level, elapsedMinutes) * 60;
}

std::string diagnosisCode(std::string_view value) {
    // The spaces belong to the separator: "A01 - Name" gives "A01", while "A01-Name" stays whole.
    const auto cut = value.find(" - ");
    return std::string(cut == std::string_view::npos ? value : value.substr(0, cut));
}

} // namespace his::emergency_triage
