/*
 * Sorts patients into age bands and sex columns and sums the counts kept under them. getAge gives
 * the two inner keys of an AgeSexCounts map; the sums read the map back through ageSexCount, one
 * chosen band at a time. A band missing from the map counts as 0, so callers need not fill in
 * empty cells.
 */
#include "core/patient/age_bands.h"

#include <utility>

#include "core/patient/patient.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The upper years of each band but the last, with its value.
constexpr std::pair<int, const char*> kBands[] = {{0, "0-1"},    {4, "1-4"},    {9, "5-9"},    {14, "10-14"}, {19, "15-19"},
                                                  {24, "20-24"}, {29, "25-29"}, {34, "30-34"}, {39, "35-39"}, {44, "40-44"},
                                                  {49, "45-49"}, {54, "50-54"}, {59, "55-59"}, {64, "60-64"}};

// A dropdown item without a value adds nothing to the sum.
int inBand(const AgeSexCounts& counts, const std::string& rowKey, const std::optional<QString>& band, const char* sex) {
    return band ? ageSexCount(counts, rowKey, band->toStdString(), sex) : 0;
}

} // namespace HIS_LOCAL
} // namespace

// The first upper bound not below the age wins, so kBands must stay in ascending order. Age 4
// gives "1-4" and 5 gives "5-9"; a negative age falls into "0-1", and everything from 65 up, even
// above 200, into the last band.
std::string ageBandOf(std::int64_t years) {
    for (const auto& [upTo, band] : HIS_LOCAL::kBands)
        if (years <= upTo) return band;
    return "65-200";
}

// A missing duration and a duration without years both come back as none.
std::optional<std::int64_t> ageDurationYears(const Patient& patient) {
    return patient.ageDuration ? patient.ageDuration->years : std::nullopt;
}

// The match is exact, so "male" or an absent gender gives no column.
std::optional<std::string> sexColumnOf(const std::optional<std::string>& gender) {
    if (gender == "MALE") return kMenColumn;
    if (gender == "FEMALE") return kWomenColumn;
    return std::nullopt;
}

// A patient without a known age lands in "0-1" and cannot be told from an infant there.
PatientAgeBand getAge(const Patient& patient) {
    return {ageBandOf(ageDurationYears(patient).value_or(0)), sexColumnOf(patient.gender)};
}

// Uses find at each level, since the map is const and operator[] would have to insert missing
// keys.
int ageSexCount(const AgeSexCounts& counts, const std::string& rowKey, const std::string& band, const char* sex) {
    const auto row = counts.find(rowKey);
    if (row == counts.end()) return 0;
    const auto inBand = row->second.find(band);
    if (inBand == row->second.end()) return 0;
    const auto found = inBand->second.find(sex);
    return found == inBand->second.end() ? 0 : found->second;
}

// With 2 men under "0-1" and 3 under "5-9", choosing both bands gives 5. A band listed twice is
// counted twice, and an empty choice gives 0.
int menInBands(const AgeSexCounts& counts, const std::string& rowKey, const std::vector<DropdownItem>& bands) {
    int sum = 0;
    for (const auto& band : bands) sum += HIS_LOCAL::inBand(counts, rowKey, band.value, kMenColumn);
    return sum;
}

int womenInBands(const AgeSexCounts& counts, const std::string& rowKey, const std::vector<DropdownItem>& bands) {
    int sum = 0;
    for (const auto& band : bands) sum += HIS_LOCAL::inBand(counts, rowKey, band.value, kWomenColumn);
    return sum;
}

// Counts stored under a sex key other than the two columns are not part of this total.
int everyoneInBands(const AgeSexCounts& counts, const std::string& rowKey, const std::vector<DropdownItem>& bands) {
    return menInBands(counts, rowKey, bands) + womenInBands(counts, rowKey, bands);
}

} // namespace his
