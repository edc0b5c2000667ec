#pragma once

// The age bands and sex columns of the report exports (appointments, inpatient admissions): a
// patient's band among the values of `constAges`, the sex column by its gender code, and the
// counts kept per row key, band and sex with their sums over the chosen bands.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/value_label_items.h"

namespace his {

struct Patient;

// The sex columns, shown as they stand whatever the interface language.
inline constexpr const char* kMenColumn = "Эрэгтэй";
inline constexpr const char* kWomenColumn = "Эмэгтэй";

// A patient's age band (the value of its `constAges` item) and sex column (none for a gender
// other than "MALE" or "FEMALE").
struct PatientAgeBand {
    std::string band;
    std::optional<std::string> sex;
    bool operator==(const PatientAgeBand&) const = default;
};
// The band of an age in whole years: "0-1" up to 0, "1-4" up to 4, ..., "60-64" up to 64, then
// "65-200".
std::string ageBandOf(std::int64_t years);
// The whole years of the patient's age duration; none when the server gave none.
std::optional<std::int64_t> ageDurationYears(const Patient& patient);
// The column of a gender code: "MALE" men, "FEMALE" women, anything else none.
std::optional<std::string> sexColumnOf(const std::optional<std::string>& gender);
// The band of the age duration's years, a missing age counting as 0.
PatientAgeBand getAge(const Patient& patient);

// Row key → band value → sex column → count.
using AgeSexCounts = std::map<std::string, std::map<std::string, std::map<std::string, int>>>;
// The count under a row key, band and sex column; 0 where there is none.
int ageSexCount(const AgeSexCounts& counts, const std::string& rowKey, const std::string& band, const char* sex);
// The sums over the chosen bands under a row key: of men, of women, and of both.
int menInBands(const AgeSexCounts& counts, const std::string& rowKey, const std::vector<DropdownItem>& bands);
int womenInBands(const AgeSexCounts& counts, const std::string& rowKey, const std::vector<DropdownItem>& bands);
int everyoneInBands(const AgeSexCounts& counts, const std::string& rowKey, const std::vector<DropdownItem>& bands);

} // namespace his
