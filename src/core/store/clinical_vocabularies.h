#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "core/store/status_tables.h"

namespace his {

// Constant clinical vocabularies, built at their first use and never changed.

// Stored nursing problem ("problemNumber") → the text shown, 50 rows in order. Rows 27 and 37
// are keyed by their Mongolian text, as stored plans carry them.
const TextCodeTable& nursingProblemMaps();

// DRG codes whose state insurance service is sent only once the indication is filled in.
const std::set<std::string, std::less<>>& emdControl();

// Kind of care ("IPD", "OT", ...) → the insurance sub-type codes its DRG search is limited to.
const LookupTable<std::string, std::vector<int>>& diagnosisBaseTypeGroup();

// Kind of care in lower case → department number ("departNo").
const LookupTable<std::string, int>& baseTypeToId();
// The department number of a kind of care written in any case; nothing without a row.
std::optional<int> departNoOf(const QString& kindOfCare);

// Triage category → re-triage interval in minutes.
const LookupTable<std::string, int>& categoryTime();
// Minutes to the next triage: the category's interval (0 without a row) minus the whole minutes
// since the last triage record was created; 0 when that record has no creation time. May be
// negative.
long long minutesToNextTriage(const std::string& category, std::optional<long long> minutesSinceLastTriage);

// Where the examination and vital-signs templates keep their values in a composition's flat
// path map; readers append "|magnitude", "|code" or "|value".
const LookupTable<std::string, std::string>& chiefComplaintKeyMap();
const LookupTable<std::string, std::string>& vitalSignKeyMap();

} // namespace his
