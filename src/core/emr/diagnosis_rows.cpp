/*
 * Builds the rows of the diagnosis form from a flat value map and writes edits back to that map.
 * Each kind's path template is matched against the stored keys to find its repeat indices, and
 * every index becomes a row whose path is the template with that number filled in. A row also
 * keeps its own copy of what was written, which diagnosisValues() lays over the map at the end.
 * Callers must therefore change the map and the row together, as the functions here do.
 */
#include "core/emr/diagnosis_rows.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "core/store/env.h"
#include "core/templates/value_map.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::string_view kCode = "|code";
constexpr std::string_view kValue = "|value";
constexpr std::string_view kTerminology = "|terminology";
constexpr std::size_t kMaxIndexDigits = 6;

std::string_view withoutLeadingSlash(std::string_view key) {
    return !key.empty() && key.front() == '/' ? key.substr(1) : key;
}

// Reads the number standing where the template has its placeholder. Template "dx/replaceIndex/v"
// and key "dx/12/v" give prefix "dx/", suffix "/v" and digits "12", so 12.
std::optional<int> indexIn(std::string_view key, std::string_view pathTemplate) {
    const std::size_t at = pathTemplate.find(kReplaceIndex);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view prefix = pathTemplate.substr(0, at);
    const std::string_view suffix = pathTemplate.substr(at + std::string_view(kReplaceIndex).size());
    // The key must be strictly longer than both ends together. That leaves at least one character
    // for the index and keeps the prefix and suffix from overlapping.
    if (key.size() <= prefix.size() + suffix.size() || !key.starts_with(prefix) || !key.ends_with(suffix))
        return std::nullopt;
    const std::string_view digits = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
    // At most 999999 can pass, so std::stoi below cannot overflow an int.
    if (digits.size() > kMaxIndexDigits) return std::nullopt;
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoi(std::string(digits));
}

void eraseEntries(Json& map, const std::string& path) {
    // Erasing by key is valid only on an object; on an object, a missing key is simply ignored.
    if (!map.is_object()) return;
    for (const std::string_view tail : {kCode, kValue, kTerminology}) map.erase(path + std::string(tail));
}

DiagnosisRow rowOf(const std::string& kind, const std::string& pathTemplate, int index, DiagnoseType type) {
    DiagnosisRow row;
    row.mapKey = kind;
    row.path = diagnosisPath(pathTemplate, index);
    row.index = index;
    row.type = type;
    return row;
}

} // namespace HIS_LOCAL
} // namespace

const std::vector<DiagnosisKind>& diagnosisKinds() {
    // The order here is the order of the form, and the label is the key that ties a kind to its
    // configured template.
    static const std::vector<DiagnosisKind> kinds{
        {kEmdDiagnoseKind, "DIAGNOSE_EMD", DiagnoseType::emd},
        {kPrimaryDiagnosisKind, "DIAGNOSE_PRIMARY_KEY", DiagnoseType::primary},
        {"Secondary_diagnosis", "DIAGNOSE_SECONDARY_KEY", DiagnoseType::other},
        {"Complication", "DIAGNOSE_COMPLICATION", DiagnoseType::other},
        {"Differential_diagnosis", "DIAGNOSE_DIFFERENTIAL", DiagnoseType::other},
        {"Paired_organ_diagnosis", "DIAGNOSE_PAIRED", DiagnoseType::other},
        {"Procedure_diagnosis", "DIAGNOSE_PROCEDURE", DiagnoseType::other},
    };
    return kinds;
}

std::map<std::string, std::string> configuredDiagnosisTemplates() {
    std::map<std::string, std::string> out;
    if (!Env::isLoaded()) return out;
    for (const DiagnosisKind& kind : diagnosisKinds()) {
        const std::optional<std::string> value = Env::get(kind.configKey);
        // A template without the placeholder is left out, since every row of the kind would share
        // one path.
        if (value && value->find(kReplaceIndex) != std::string::npos) out.emplace(kind.label, *value);
    }
    return out;
}

std::string diagnosisPath(const std::string& pathTemplate, int index) {
    std::string path = pathTemplate;
    const std::size_t at = path.find(kReplaceIndex);
    if (at != std::string::npos) path.replace(at, std::string_view(kReplaceIndex).size(), std::to_string(index));
    return path;
}

std::vector<int> storedDiagnosisIndices(const Json& values, const std::string& pathTemplate) {
    // The set sorts the indices and merges duplicates: "/dx/0|code" and "dx/0|code" both count as
    // index 0.
    std::set<int> found;
    if (!values.is_object()) return {};
    const std::string_view shape = HIS_LOCAL::withoutLeadingSlash(pathTemplate);
    for (auto it = values.begin(); it != values.end(); ++it) {
        std::string_view key = HIS_LOCAL::withoutLeadingSlash(it.key());
        // Only "|code" entries make an index count; a lone "|value" creates no row. The tail is
        // cut off before matching because the template does not contain it.
        if (!key.ends_with(HIS_LOCAL::kCode)) continue;
        key.remove_suffix(HIS_LOCAL::kCode.size());
        if (const std::optional<int> index = HIS_LOCAL::indexIn(key, shape)) found.insert(*index);
    }
    return {found.begin(), found.end()};
}

DiagnosisRows buildDiagnosisRows(const Json& values, const std::map<std::string, std::string>& templates, bool insured) {
    DiagnosisRows out;
    for (const DiagnosisKind& kind : diagnosisKinds()) {
        const auto configured = templates.find(kind.label);
        if (configured == templates.end()) continue;
        if (kind.type == DiagnoseType::emd && !insured) continue;
        DiagnosisKindRows rows{kind.label, configured->second, {}};
        // The insurance kind ignores stored indices and so gets its single row at index 0.
        std::vector<int> indices = kind.type == DiagnoseType::emd ? std::vector<int>{}
                                                                   : storedDiagnosisIndices(values, configured->second);
        // Every kind shown has at least one row, which front() below depends on.
        if (indices.empty()) indices.push_back(0);
        for (const int index : indices)
            rows.rows.push_back(HIS_LOCAL::rowOf(kind.label, configured->second, index, kind.type));
        if (insured && kind.type == DiagnoseType::primary) rows.rows.front().editable = false;
        out.push_back(std::move(rows));
    }
    return out;
}

DiagnosisKindRows* kindRows(DiagnosisRows& rows, const std::string& kind) {
    // The pointer returned points into `rows` and is invalid once that vector grows or is rebuilt.
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const DiagnosisKindRows& k) { return k.kind == kind; });
    return it == rows.end() ? nullptr : &*it;
}

void addDiagnosisRow(DiagnosisKindRows& kind) {
    // Gaps are not filled: rows 0 and 2 are followed by 3. A kind without rows starts again at 0.
    const int index = kind.rows.empty() ? 0 : kind.rows.back().index + 1;
    kind.rows.push_back(HIS_LOCAL::rowOf(kind.kind, kind.pathTemplate, index, DiagnoseType::other));
}

bool removeDiagnosisRow(Json& values, DiagnosisKindRows& kind, std::size_t position) {
    if (position >= kind.rows.size()) return false;
    // The path is read before the row is erased. The remaining rows keep their indices and paths,
    // so their stored entries still belong to them.
    HIS_LOCAL::eraseEntries(values, kind.rows[position].path);
    kind.rows.erase(kind.rows.begin() + std::ptrdiff_t(position));
    return true;
}

void clearDiagnosisRow(Json& values, DiagnosisRow& row) {
    // The row itself stays in the list with its path and index, ready for another choice.
    row.date.reset();
    HIS_LOCAL::eraseEntries(row.rowValues, row.path);
    HIS_LOCAL::eraseEntries(values, row.path);
}

void writeDiagnosisRow(Json& values, DiagnosisRow& row, const std::string& code, const std::string& value) {
    if (!row.rowValues.is_object()) row.rowValues = Json::object();
    row.rowValues[row.path + std::string(HIS_LOCAL::kCode)] = code;
    row.rowValues[row.path + std::string(HIS_LOCAL::kValue)] = value;
    row.rowValues[row.path + std::string(HIS_LOCAL::kTerminology)] = "external";
    if (!values.is_object()) values = Json::object();
    // Copies everything the row holds, not just the three entries set above, so both stay in step.
    for (auto it = row.rowValues.begin(); it != row.rowValues.end(); ++it) values[it.key()] = *it;
}

std::string diagnosisFieldText(const Json& values, const DiagnosisRow& row) {
    if (!values.is_object()) return {};
    // Reads the shared map rather than the row's own copy, so stored diagnoses appear before
    // anything is edited.
    const auto it = values.find(row.path + std::string(HIS_LOCAL::kValue));
    return it != values.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json diagnosisValues(const Json& values, const DiagnosisRows& rows) {
    Json out = values.is_object() ? values : Json::object();
    for (const DiagnosisKindRows& kind : rows)
        for (const DiagnosisRow& row : kind.rows)
            if (row.rowValues.is_object())
                for (auto it = row.rowValues.begin(); it != row.rowValues.end(); ++it) out[it.key()] = *it;
    // Runs after the merge so that audit keys coming from a row are removed too.
    ValueMap::removeAuditKeys(out);
    return out;
}

void clearDiagnoses(Json& values, DiagnosisRows& rows) {
    values = Json::object();
    // Without this, diagnosisValues() would bring the cleared diagnoses back from the rows' own
    // copies.
    for (DiagnosisKindRows& kind : rows)
        for (DiagnosisRow& row : kind.rows) row.rowValues = Json::object();
}

} // namespace his
