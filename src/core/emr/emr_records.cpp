/*
 * Turns a flat composition, a JSON map from path to value, into two records: the vital signs and
 * the diagnoses. For the vital signs, the paths come from the settings and each one is looked up
 * directly. The diagnoses go the other way: the code walks over the keys of the map and sorts each
 * into a list by the shape of its path, because the repeat indices inside a key are not known
 * beforehand. Both readers reject a composition that is not a map, and a missing value leaves its
 * field empty or zero instead of failing the read.
 */
#include "core/emr/emr_records.h"

#include <string_view>

#include "core/base/json_text.h"
#include "core/base/schema.h"
#include "core/base/string_extensions.h"
#include "core/store/env.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Empty until the settings are loaded; valueAt() takes an empty path as absent, so reading early
// gives empty fields and no error.
std::string setting(const char* key) {
    if (!Env::isLoaded()) return {};
    return Env::value(key);
}

// The search resumes behind the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty: an empty text is found at every position and the loop
// would not end.
std::string replacedAll(std::string text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// A setting such as "a/b:magnitude" becomes "a/b|magnitude", the form in which the value is looked
// up; a setting without that part passes unchanged.
std::string vitalSignPath(const char* key) { return replacedAll(setting(key), ":magnitude", "|magnitude"); }

// The value under the path; null for an empty path, an absent key or a null value.
const Json* valueAt(const Json& composition, const std::string& path) {
    if (path.empty()) return nullptr;
    const auto it = composition.find(path);
    if (it == composition.end() || it->is_null()) return nullptr;
    return &*it;
}

// A value as stored, in text form; empty when absent.
std::string storedText(const Json& composition, const std::string& path) {
    const Json* value = valueAt(composition, path);
    if (!value) return {};
    return value->is_string() ? value->get<std::string>() : textForm(*value);
}

// A number stored as text; none when absent, not a text or not a number.
std::optional<double> numberText(const Json& composition, const std::string& path) {
    const Json* value = valueAt(composition, path);
    if (!value || !value->is_string()) return std::nullopt;
    return StringExtensions::toDecimal(value->get_ref<const std::string&>());
}

// The space is written even when the number or the unit is missing, so without either the result
// is a single space, not an empty text.
std::string withUnit(const std::optional<double>& number, const std::string& unit) {
    return (number ? decimalText(*number) : std::string()) + " " + unit;
}

// Any value whose text form is a number, as a whole number cut toward zero.
std::string wholeNumberText(const Json& composition, const std::string& path) {
    const Json* value = valueAt(composition, path);
    if (!value) return {};
    const std::string text = value->is_string() ? value->get<std::string>() : textForm(*value);
    // The check comes first so that a text that is no number gives an empty result and not some
    // whole number.
    if (!StringExtensions::toDecimal(text)) return {};
    return std::to_string(StringExtensions::toInt(text));
}

std::optional<DateTime> createdAt(const Json& composition) {
    const Json* value = valueAt(composition, "dateCreated");
    if (!value || !value->is_string()) return std::nullopt;
    return DateTime::parseIso(value->get_ref<const std::string&>());
}

// ---- diagnoses

constexpr std::string_view kReplaceIndex = ":replaceIndex";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The path with its k-th repeat index (":replaceIndex" or ":<digits>") replaced by the key's k-th
// index; none when the key has fewer indices than the path.
std::optional<std::string> rebuiltWithIndices(std::string_view path, const std::vector<std::string>& indices) {
    std::string out;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] != ':') {
            out += path[i++];
            continue;
        }
        std::size_t end = i + 1;
        // Tested before the digits: the placeholder has no digit behind its colon and would
        // otherwise be copied as plain text.
        if (path.substr(i).starts_with(kReplaceIndex)) {
            end = i + kReplaceIndex.size();
        } else {
            while (end < path.size() && isDigit(path[end])) ++end;
            // A colon with neither the placeholder nor digits behind it is ordinary path text; it
            // is copied and uses up no index.
            if (end == i + 1) {
                out += path[i++];
                continue;
            }
        }
        if (next >= indices.size()) return std::nullopt;
        // The index brings its own colon, as the one in the path was skipped. With the indices
        // ":0" and ":2", "gb1:replaceIndex/gb565:replaceIndex/gb590" becomes
        // "gb1:0/gb565:2/gb590".
        out += indices[next++];
        i = end;
    }
    return out;
}

// Keeps the pieces that begin with a colon, in the order of the key; rebuiltWithIndices() relies
// on that order.
std::vector<std::string> repeatIndices(std::string_view key) {
    std::vector<std::string> indices;
    for (auto& piece : StringExtensions::splitOpenEhrKeyByNumber(key))
        if (piece.starts_with(':')) indices.push_back(std::move(piece));
    return indices;
}

// One kind of diagnosis: the keys ending with `tail` add the text at `path` to `list`.
struct DiagnosisKind {
    // Holds no placeholder when taken from behind the last one, so it can be compared with a real
    // key as it stands.
    std::string tail;
    std::string path;
    // A member pointer, so one loop can fill whichever list of the record the kind belongs to.
    std::vector<std::string> LcDiagnose::*list;
};

// The order matters: the reader stops at the first kind whose tail fits, so the configured primary
// kind goes ahead of the fixed ones.
std::vector<DiagnosisKind> diagnosisKinds(const std::optional<std::string>& primaryKey) {
    std::vector<DiagnosisKind> kinds;
    if (primaryKey && !primaryKey->empty()) {
        const std::string path = *primaryKey + "|value";
        const std::size_t last = path.rfind(kReplaceIndex);
        // For the key "a:replaceIndex/b" the path is "a:replaceIndex/b|value" and the tail
        // "/b|value"; without a placeholder the whole path is the tail.
        const std::string tail = last == std::string::npos ? path : path.substr(last + kReplaceIndex.size());
        kinds.push_back({tail, path, &LcDiagnose::primaryDiagnoses});
    }
    kinds.push_back({"/gb590/gb636/gb639|value", "gb1:replaceIndex/gb565:replaceIndex/gb590/gb636/gb639|value",
                     &LcDiagnose::secondaryDiagnoses});
    kinds.push_back({"/gb673/gb725/gb728|value", "gb1:replaceIndex/gb665:replaceIndex/gb673/gb725/gb728|value",
                     &LcDiagnose::complication});
    kinds.push_back({"/gb299/gb301|value", "gb1/gb248/gb271/gb279:replaceIndex/gb299/gb301|value",
                     &LcDiagnose::differentialDiagnosis});
    return kinds;
}

std::optional<std::string> diagnosisText(const Json& composition, const std::string& path) {
    const Json* value = valueAt(composition, path);
    if (!value) return std::nullopt;
    // Stricter than the vital sign readers: a value that is present but not a text fails the whole
    // record, while a null or absent one is just left out.
    if (!value->is_string()) throw RecordReadError(LcDiagnose::kRecordName, path, "text", jsonKindName(*value));
    return value->get<std::string>();
}

std::optional<std::string> optionalText(const Json& composition, const char* key) {
    return diagnosisText(composition, key);
}

// Returns the caller's own object, not a copy, so the result is valid only as long as the
// composition is.
const Json& compositionMap(const Json& composition, const char* record) {
    if (!composition.is_object()) throw RecordReadError(record, "", "map", jsonKindName(composition));
    return composition;
}

} // namespace HIS_LOCAL
} // namespace

VitalSignPaths VitalSignPaths::fromEnv() {
    VitalSignPaths p;
    p.weight = HIS_LOCAL::vitalSignPath("VITAL_SIGN_WEIGHT");
    p.weightUnit = HIS_LOCAL::vitalSignPath("VITAL_SIGN_WEIGHT_UNIT");
    p.height = HIS_LOCAL::vitalSignPath("VITAL_SIGN_HEIGHT");
    p.heightUnit = HIS_LOCAL::vitalSignPath("VITAL_SIGN_HEIGHT_UNIT");
    p.systolic = HIS_LOCAL::vitalSignPath("VITAL_SIGN_MAX");
    p.diastolic = HIS_LOCAL::vitalSignPath("VITAL_SIGN_MIN");
    p.bmi = HIS_LOCAL::vitalSignPath("VITAL_SIGN_BMI");
    p.pulse = HIS_LOCAL::vitalSignPath("VITAL_SIGN_PULSE");
    p.temperature = HIS_LOCAL::vitalSignPath("VITAL_SIGN_TEMP");
    p.temperatureUnit = HIS_LOCAL::vitalSignPath("VITAL_SIGN_TEMP_UNIT");
    p.respiratoryRate = HIS_LOCAL::vitalSignPath("VITAL_SIGN_RR");
    return p;
}

void LcOpenEhrVitalSign::describe(Schema<LcOpenEhrVitalSign>& s) {
    s.field("weightFull", &LcOpenEhrVitalSign::weightFull)
        .field("heightFull", &LcOpenEhrVitalSign::heightFull)
        .field("bmi", &LcOpenEhrVitalSign::bmi)
        .field("bpFull", &LcOpenEhrVitalSign::bpFull)
        .field("pulse", &LcOpenEhrVitalSign::pulse)
        .field("temp", &LcOpenEhrVitalSign::temp)
        .date("date", &LcOpenEhrVitalSign::date, DateRead::KeepZone)
        .field("bpMax", &LcOpenEhrVitalSign::bpMax)
        .field("bpMin", &LcOpenEhrVitalSign::bpMin);
}
HIS_BODY_DEFAULTS(LcOpenEhrVitalSign)

BloodPressureLevel bloodPressureLevel(std::optional<double> systolic, std::optional<double> diastolic) {
    // One missing number counts as 0 below, so only the absence of both means not measured.
    if (!systolic && !diastolic) return BloodPressureLevel::notMeasured;
    const double upper = systolic.value_or(0);
    const double lower = diastolic.value_or(0);
    // High is tested first and one number is enough: 120/95 is high. Normal needs both numbers, so
    // 139/89 and 90/60 are normal and 89/60 is low.
    if (upper > 139 || lower > 89) return BloodPressureLevel::high;
    if (upper >= 90 && lower >= 60) return BloodPressureLevel::normal;
    return BloodPressureLevel::low;
}

BloodPressureLevel LcOpenEhrVitalSign::pressureLevel() const {
    // bpMax and bpMin hold 0 when nothing was read; without this flag such a record would be rated
    // low instead of not measured.
    if (!bpMeasured) return bloodPressureLevel(std::nullopt, std::nullopt);
    return bloodPressureLevel(bpMax, bpMin);
}

LcOpenEhrVitalSign LcOpenEhrVitalSign::fromJson(const Json& composition) {
    return fromComposition(composition, VitalSignPaths::fromEnv());
}

LcOpenEhrVitalSign LcOpenEhrVitalSign::fromComposition(const Json& composition, const VitalSignPaths& paths) {
    const Json& map = HIS_LOCAL::compositionMap(composition, kRecordName);
    const std::optional<double> measuredSystolic = HIS_LOCAL::numberText(map, paths.systolic);
    const std::optional<double> measuredDiastolic = HIS_LOCAL::numberText(map, paths.diastolic);
    const double systolic = measuredSystolic.value_or(0);
    const double diastolic = measuredDiastolic.value_or(0);
    LcOpenEhrVitalSign v;
    // Taken from the optional values, since the zero fallback above no longer tells a missing
    // number from a measured 0.
    v.bpMeasured = measuredSystolic || measuredDiastolic;
    v.weightFull = HIS_LOCAL::withUnit(HIS_LOCAL::numberText(map, paths.weight), HIS_LOCAL::storedText(map, paths.weightUnit));
    v.heightFull = HIS_LOCAL::withUnit(HIS_LOCAL::numberText(map, paths.height), HIS_LOCAL::storedText(map, paths.heightUnit));
    v.bmi = HIS_LOCAL::storedText(map, paths.bmi);
    v.bpFull = decimalText(systolic) + "/" + decimalText(diastolic);
    v.bpMax = systolic;
    v.bpMin = diastolic;
    v.pulse = HIS_LOCAL::wholeNumberText(map, paths.pulse);
    v.temp = HIS_LOCAL::storedText(map, paths.temperature) + " " + HIS_LOCAL::storedText(map, paths.temperatureUnit);
    v.date = HIS_LOCAL::createdAt(map);
    v.respiratoryRate = HIS_LOCAL::storedText(map, paths.respiratoryRate);
    return v;
}

void LcDiagnose::describe(Schema<LcDiagnose>& s) {
    s.field("primaryDiagnoses", &LcDiagnose::primaryDiagnoses)
        .field("secondaryDiagnoses", &LcDiagnose::secondaryDiagnoses)
        .field("complication", &LcDiagnose::complication)
        .field("differentialDiagnosis", &LcDiagnose::differentialDiagnosis)
        .field("creatorUserId", &LcDiagnose::creatorUserId)
        .field("dateCreated", &LcDiagnose::dateCreated);
}
HIS_BODY_DEFAULTS(LcDiagnose)

LcDiagnose LcDiagnose::fromJson(const Json& composition) {
    // Without loaded settings there is no primary kind, so no key is collected as a primary
    // diagnosis; the other three lists are still read.
    return fromComposition(composition, Env::isLoaded() ? Env::get("DIAGNOSE_PRIMARY_KEY") : std::nullopt);
}

LcDiagnose LcDiagnose::fromComposition(const Json& composition, const std::optional<std::string>& primaryKey) {
    const Json& map = HIS_LOCAL::compositionMap(composition, kRecordName);
    const auto kinds = HIS_LOCAL::diagnosisKinds(primaryKey);
    LcDiagnose d;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const std::string& key = it.key();
        for (const auto& kind : kinds) {
            // A quick filter by ending; the full path is rebuilt only for keys that pass it.
            if (!key.ends_with(kind.tail)) continue;
            // Only a key of the kind's own shape counts, so each adds its own value.
            const auto path = HIS_LOCAL::rebuiltWithIndices(kind.path, HIS_LOCAL::repeatIndices(key));
            // "gb1:0/gb9:2/gb590/gb636/gb639|value" has the secondary tail but rebuilds with gb565
            // in place of gb9, so it is not taken.
            if (path && *path == key)
                if (auto text = HIS_LOCAL::diagnosisText(map, key)) (d.*kind.list).push_back(std::move(*text));
            // The first kind with a fitting tail settles the key, even when the rebuilt path
            // differed, so a key lands in one list at most.
            break;
        }
    }
    d.creatorUserId = HIS_LOCAL::optionalText(map, "creatorUserId");
    d.dateCreated = HIS_LOCAL::optionalText(map, "dateCreated");
    return d;
}

} // namespace his
