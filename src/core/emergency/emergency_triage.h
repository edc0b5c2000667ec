#pragma once

// The triage texts of an emergency case and the time left until its next triage, worked out
// from the flat path-to-value map of its triage-form composition.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/date_time.h"
#include "core/base/json.h"

namespace his::emergency_triage {

// The emergency triage form and the diagnosis template whose latest compositions the queue reads.
inline constexpr const char* kTriageFormId = "01JSX2HRH4SJ3N2RVPW5DPNP8E";
inline constexpr const char* kDiagnosisTemplateId = "01J1SFQ2BVE7AT1DQK11QV7KEK";
// Where the diagnosis template keeps the chosen diagnosis ("A01 - Name").
inline constexpr const char* kDiagnosisPath = "gb1:0/gb2:0/gb7/gb88/gb90|value";

// "I" to "V" by the first key, in the map's order, that holds the answer of one of the form's
// five level questions ("dq4:0|value" ... "dq8:0|value"); "" without one or without a map.
std::string triageLevel(const Json& formMap);

// "Зэрэглэл: " and the level, then the symptoms: the text of every "|value" entry, in the map's
// order, one a line. "" for an empty map.
std::string triageValues(const Json& formMap);

// Seconds until the next triage: the level's interval (categoryTime) less the whole minutes
// since the triage form was saved, so zero or less means due. Zero when the save time is unknown.
std::int64_t nextTriage(const DateTime& now, const std::optional<DateTime>& created, const std::string& level);

// The code of a diagnosis value: the part before the first " - ", or the whole text.
std::string diagnosisCode(std::string_view value);

} // namespace his::emergency_triage
