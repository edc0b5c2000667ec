/*
 * Supplies the choices of the prescription form and works out how much to prescribe. The lists are
 * fixed: the key lists go out untranslated, while the PRN terms are translated each time they are
 * asked for. The quantity is doses per day times days, both read from a line's form values through
 * textOf. Days come from a duration key where it can be read and from the duration text otherwise.
 */
#include "core/pharmacy/prescription_dosing.h"

#include <array>
#include <charconv>
#include <utility>

#include "core/base/string_extensions.h"
#include "core/store/translator.h"

namespace his::PrescriptionDosing {
namespace {
namespace HIS_LOCAL {

// The three PRN arrays run in parallel: entry i of each describes the same term, so entries must
// be added, removed or reordered in all three together. These values stay in English whatever the
// language of the label.
constexpr std::array<const char*, 6> kPrnValues = {
    "Pain: Pain management",
    "Fever: Fever reduction",
    "Anxiety: For episodes of anxiety",
    "Nausea: To control nausea",
    "Cough: Relief of cough",
    "Shortness of Breath: Alleviate breathing difficulties",
};
constexpr std::array<const char*, 6> kPrnPrefixes = {"Pain: ", "Fever: ", "Anxiety: ", "Nausea: ", "Cough: ",
                                                     "Shortness of Breath: "};
// prnTerms indexes this array up to the size of kPrnValues, so a shorter list here would be read
// past its end.
constexpr const char* kPrnTermTextKeys[] = {"Pain_management",       "Fever_reduction",  "For_episodes_of_anxiety",
                                            "To_control_nausea",     "Relief_of_cough",
                                            "Alleviate_breathing_difficulties"};
constexpr const char* kRouteTextKeys[] = {"Drug_Oral",    "Drug_Injection", "Drug_Infusion", "Drug_Sublingual/ buccal",
                                          "Drug_Rectal",  "Drug_Vaginal",   "Drug_Ocular",   "Drug_Otic",
                                          "Drug_Nasal",   "Drug_Inhalation", "Drug_Topical", "Drug_Transdermal"};
// daysOfKey works on these keys, so a new one must be a number followed by "_days" or be named
// there, or it yields no days.
constexpr const char* kDurationTextKeys[] = {"Single_dose", "3_days",  "5_days",         "7_days",    "10_days",
                                             "14_days",     "30_days", "Until_complete", "Indefinite"};
constexpr const char* kPriorityTextKeys[] = {"Stat", "ASAP", "Routine"};
constexpr const char* kStopTypeTextKeys[] = {"Based_on_duration", "Manual", "Condition_based", "Tapered"};

// The hourly codes hold 24 divided by the interval: Q6H gives 24 / 6 = 4 and Q8H gives 3. PRN and
// STAT have no interval and count as one dose.
constexpr std::pair<std::string_view, int> kDosesPerDay[] = {
    {"QD", 1}, {"BID", 2}, {"TID", 3},  {"QID", 4},  {"QHS", 1},  {"Q4H", 6},
    {"Q6H", 4}, {"Q8H", 3}, {"PRN", 1}, {"STAT", 1}, {"Q24H", 1},
};

// A date or a null gives nothing. Any other value that is not a string comes back as its JSON
// text, so the number 5 reads as "5"; an empty string still counts as given.
std::optional<std::string> textOf(const FormValues& line, std::string_view key) {
    const FormValue* v = line.find(key);
    if (!v || v->isDateTime() || v->isNull()) return std::nullopt;
    const Json& j = v->json();
    return j.is_string() ? j.get<std::string>() : j.dump();
}

} // namespace HIS_LOCAL
} // namespace

std::vector<PrnTerm> prnTerms() {
    std::vector<PrnTerm> out;
    // The label is the English prefix plus the translated term, so the first one is "Pain: "
    // followed by the translation of Pain_management.
    for (std::size_t i = 0; i < HIS_LOCAL::kPrnValues.size(); ++i)
        out.push_back({QString::fromUtf8(HIS_LOCAL::kPrnValues[i]),
                       QString::fromUtf8(HIS_LOCAL::kPrnPrefixes[i]) + translate(HIS_LOCAL::kPrnTermTextKeys[i])});
    return out;
}

const std::vector<const char*>& routeKeys() {
    static const std::vector<const char*> list(std::begin(HIS_LOCAL::kRouteTextKeys), std::end(HIS_LOCAL::kRouteTextKeys));
    return list;
}
const std::vector<const char*>& durationKeys() {
    static const std::vector<const char*> list(std::begin(HIS_LOCAL::kDurationTextKeys),
                                               std::end(HIS_LOCAL::kDurationTextKeys));
    return list;
}
const std::vector<const char*>& priorityKeys() {
    static const std::vector<const char*> list(std::begin(HIS_LOCAL::kPriorityTextKeys),
                                               std::end(HIS_LOCAL::kPriorityTextKeys));
    return list;
}
const std::vector<const char*>& stopTypeKeys() {
    static const std::vector<const char*> list(std::begin(HIS_LOCAL::kStopTypeTextKeys),
                                               std::end(HIS_LOCAL::kStopTypeTextKeys));
    return list;
}
const QStringList& infusionTimes() {
    static const QStringList list{"15min", "30min", "1hr", "2hr", "4hr", "24hr"};
    return list;
}

// Codes must match exactly, including case: "BID" gives 2, but "bid" falls through to 1 like any
// unknown code.
int dosesPerDay(std::string_view frequency) {
    for (const auto& [code, n] : HIS_LOCAL::kDosesPerDay)
        if (code == frequency) return n;
    return 1;
}

std::optional<std::int64_t> daysOfKey(std::string_view key) {
    // Open-ended durations count as one day, so the quantity becomes one day's doses instead of 0.
    if (key == "Single_dose" || key == "Until_complete" || key == "Indefinite") return 1;
    constexpr std::string_view suffix = "_days";
    // The size test comes first: it keeps the subtraction from wrapping around on short keys and
    // turns away a bare "_days" with no number.
    if (key.size() <= suffix.size() || key.substr(key.size() - suffix.size()) != suffix) return std::nullopt;
    const std::string_view digits = key.substr(0, key.size() - suffix.size());
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Everything before the suffix must be digits: "10_days" gives 10, while "x5_days" and
    // "-3_days" give nothing.
    if (ec != std::errc() || end != digits.data() + digits.size() || n < 0) return std::nullopt;
    return n;
}

// The counterpart of daysOfKey for the written duration, with spaces instead of underscores. It
// always answers, with 0 when no number is found.
std::int64_t daysOfText(std::string_view text) {
    if (text == "Single dose" || text == "Until complete" || text == "Indefinite") return 1;
    return StringExtensions::extractFirstInt(text).value_or(0);
}

// A key that is missing or does not read falls back to the text, and a line with neither gives 0
// days.
std::int64_t durationDays(const FormValues& line) {
    if (const auto key = HIS_LOCAL::textOf(line, kDurationKey))
        if (const auto days = daysOfKey(*key)) return *days;
    const auto text = HIS_LOCAL::textOf(line, "duration");
    return text ? daysOfText(*text) : 0;
}

// Counts doses, not the strength of each: "BID" with "7 days" gives 2 * 7 = 14. Both the frequency
// and the duration text must be present, or the result is 0.
double calculateQuantity(const FormValues& line) {
    const auto frequency = HIS_LOCAL::textOf(line, "frequency");
    if (!frequency || !HIS_LOCAL::textOf(line, "duration")) return 0.0;
    return static_cast<double>(dosesPerDay(*frequency)) * static_cast<double>(durationDays(line));
}

std::vector<AutocompleteItem> listConvertToAutocomplete(const QStringList& list, const QString& query) {
    std::vector<AutocompleteItem> out;
    // An empty query is contained in every text, so it returns the full list.
    for (const QString& entry : list)
        if (entry.contains(query, Qt::CaseInsensitive)) out.push_back({entry, entry});
    return out;
}

} // namespace his::PrescriptionDosing
