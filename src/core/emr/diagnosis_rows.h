#pragma once

// The rows of the hand-built diagnosis form: the diagnosis kinds, each with a path template (a
// flat path with "replaceIndex" where the repeat index goes) from the settings, the rows built
// from a value map, and the operations that write a row's three entries ("|code", "|value",
// "|terminology") into the map. Pure functions over plain records.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>

#include "core/base/json.h"

namespace his {

enum class DiagnoseType { emd, primary, other };

struct DiagnosisKind {
    const char* label;      // a translation key
    const char* configKey;  // the setting holding the kind's path template
    DiagnoseType type;
};

inline constexpr const char* kReplaceIndex = "replaceIndex";
inline constexpr const char* kEmdDiagnoseKind = "Emd_diagnose";
inline constexpr const char* kPrimaryDiagnosisKind = "Primary_diagnosis";

// In display order: the insurance diagnosis, primary, secondary, complication, differential,
// paired organ, procedure.
const std::vector<DiagnosisKind>& diagnosisKinds();

// Kind label → path template, for each kind whose setting is set and holds "replaceIndex".
std::map<std::string, std::string> configuredDiagnosisTemplates();

struct DiagnosisRow {
    std::string mapKey;  // the kind label
    std::string path;
    int index = 0;
    DiagnoseType type = DiagnoseType::other;
    bool editable = true;
    std::optional<QDateTime> date;  // when the row's diagnosis was last chosen
    Json rowValues = Json::object();
};

struct DiagnosisKindRows {
    std::string kind;
    std::string pathTemplate;
    std::vector<DiagnosisRow> rows;
};

using DiagnosisRows = std::vector<DiagnosisKindRows>;

// The template with "replaceIndex" replaced by the index.
std::string diagnosisPath(const std::string& pathTemplate, int index);
// The indices, ascending, of the "|code" entries stored under the template's own shape (keys
// with or without the leading "/").
std::vector<int> storedDiagnosisIndices(const Json& values, const std::string& pathTemplate);

// The kinds in table order, each configured one with a row per stored index (one row at index 0
// when none is stored); the insurance kind only on an insured visit, with one row. On an insured
// visit the first primary row is not editable.
DiagnosisRows buildDiagnosisRows(const Json& values, const std::map<std::string, std::string>& templates, bool insured);

// The kind's rows; none for a kind not shown.
DiagnosisKindRows* kindRows(DiagnosisRows& rows, const std::string& kind);

// A row of type `other` at one more than the last row's index.
void addDiagnosisRow(DiagnosisKindRows& kind);
// Takes the row out, with its three entries from `values`. False for a position out of range.
bool removeDiagnosisRow(Json& values, DiagnosisKindRows& kind, std::size_t position);
// The field was emptied: the row's three entries leave the row and `values`.
void clearDiagnosisRow(Json& values, DiagnosisRow& row);
// Writes the row's code, value and "external" into the row and over `values`.
void writeDiagnosisRow(Json& values, DiagnosisRow& row, const std::string& code, const std::string& value);
// The text the row's field shows: the text under path "|value", "" when none or not text.
std::string diagnosisFieldText(const Json& values, const DiagnosisRow& row);

// A copy of `values`, every row's own entries over it in order, without the audit entries.
Json diagnosisValues(const Json& values, const DiagnosisRows& rows);
// Empties `values` and every row's own entries.
void clearDiagnoses(Json& values, DiagnosisRows& rows);

} // namespace his
