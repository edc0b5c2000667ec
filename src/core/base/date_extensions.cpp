/*
 * Formats, parses and compares dates for display and for filters. formatPattern is the centre of
 * the formatting: the toStringFormatted overloads and dateToBaseFilterBet end in it, and it passes
 * each run of pattern letters to dateAppendField. Parsing goes through makeLocalDateTime, which
 * does the calendar sums with checked arithmetic and returns nothing on overflow. The month and
 * weekday names are shared state: setNames publishes a set through an atomic pointer, and
 * formatting reads it without a lock.
 */
#include "core/base/date_extensions.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/checked_math.h"
#include "core/base/civil_date.h"
#include "core/base/clock.h"

namespace his {
namespace {

constexpr std::int64_t kDateMicrosPerDay = 86400LL * 1000000LL;
// Years whose day count since 1970 is computed without overflow (the instants end near ±292,277).
constexpr long long kDateYearLimit = 1000000000000LL;

// Indexed by month minus one, and used while setNames has given no other names.
constexpr const char* kDateMonthNames[] = {"January", "February", "March",     "April",
                                           "May",     "June",     "July",      "August",
                                           "September", "October", "November", "December"};
constexpr const char* kDateWeekdayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                             "Friday", "Saturday", "Sunday"};

// The names set last; kept alive for readers on other threads while a newer set is made.
std::atomic<const DateTimeFormatting::Names*>& dateNames() {
    // Null stands for the built-in English names.
    static std::atomic<const DateTimeFormatting::Names*> names{nullptr};
    return names;
}

// Pads with zeros to the width without ever cutting digits. The sign is not counted: -5 at width 2
// gives "-05", and 2024 at width 3 stays "2024".
void datePad(std::string& out, long long value, std::size_t width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out += digits;
}

// Must agree with the cases of dateAppendField: a letter accepted here but not handled there would
// vanish from the output, while one missing here is copied as plain text.
bool dateIsPatternLetter(char c) {
    switch (c) {
    case 'y': case 'M': case 'd': case 'E': case 'H': case 'h': case 'm': case 's': case 'a': case 'D':
        return true;
    default: return false;
    }
}

void dateAppendField(std::string& out, const DateTime& v, char letter, std::size_t width) {
    switch (letter) {
    case 'y': {
        const long long year = std::llabs(v.year());
        // Two letters keep the last two digits, so 2005 gives "05"; other widths only pad the full
        // year.
        if (width == 2) datePad(out, year % 100, 2);
        else datePad(out, year, width);
        return;
    }
    case 'M': {
        const char* name = kDateMonthNames[(v.month() - 1) % 12];
        // Set names serve three to five letters. March gives the short name at three, the full
        // name at four and, at five, the number "3", where the built-in names give the initial
        // "M". Other widths write the number in both cases.
        if (const DateTimeFormatting::Names* names = dateNames().load(); names && width >= 3 && width <= 5) {
            const auto at = std::size_t((v.month() - 1) % 12);
            if (width == 5) datePad(out, v.month(), 1);
            else out += width == 4 ? names->months[at] : names->shortMonths[at];
        } else if (width == 5) out += name[0];
        else if (width == 4) out += name;
        else if (width == 3) out.append(name, 3);
        else datePad(out, v.month(), width);
        return;
    }
    case 'd': datePad(out, v.day(), width); return;
    case 'D': datePad(out, DateTimeFormatting::dayOfYear(v), width); return;
    case 'E': {
        const char* name = kDateWeekdayNames[v.weekday() - 1];
        // One to three letters all give the short name; there is no numeric form.
        if (const DateTimeFormatting::Names* names = dateNames().load())
            out += width >= 4 ? names->weekdays[std::size_t(v.weekday() - 1)] : names->shortWeekdays[std::size_t(v.weekday() - 1)];
        else if (width >= 4) out += name;
        else out.append(name, 3);
        return;
    }
    case 'H': datePad(out, v.hour(), width); return;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    case 'h': datePad(out, v.hour() % 12 == 0 ? 12 : v.hour() % 12, width); return;
    case 'm': datePad(out, v.minute(), width); return;
    case 's': datePad(out, v.second(), width); return;
    case 'a': out += v.hour() >= 12 ? "PM" : "AM"; return;
    default: return;
    }
}

// Reads one or more digits at `pos`.
bool dateReadNumber(std::string_view text, std::size_t& pos, long long& value) {
    const std::size_t start = pos;
    value = 0;
    // Twelve digits at most keep the value below 10^12, so the sum cannot overflow. A thirteenth
    // digit stays unread, and parseDateTime then fails on it, as it finds no separator or end
    // there.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 12) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos > start;
}

} // namespace

// Fields outside their usual range carry into the next larger one instead of failing: month 13 of
// 2024 is January 2025, and day 0 of March is the last day of February. Only a result beyond the
// representable range gives nothing.
std::optional<DateTime> makeLocalDateTime(long long year, long long month, long long day, long long hour,
                                          long long minute, long long second, long long microsecond) {
    // Every step is checked: the fields come from typed or stored text.
    using namespace checked;
    const auto yearMonths = mul(year, 12);
    const auto monthIndex = sub(month, 1);
    const auto months = yearMonths && monthIndex ? add(*yearMonths, *monthIndex) : std::nullopt;
    if (!months) return std::nullopt;
    // Rounding down keeps the month in 1..12 for negative counts too: year 0, month 0 is month
    // count -1, which gives year -1 and month 12.
    const long long y = floorDiv(*months, 12);
    // daysFromCivil does not check its own arithmetic, so the year has to be bounded before the
    // call.
    if (y > kDateYearLimit || y < -kDateYearLimit) return std::nullopt;
    const auto m = static_cast<unsigned>(*months - y * 12 + 1);
    const auto dayIndex = sub(day, 1);
    const auto days = dayIndex ? add(daysFromCivil(y, m, 1), *dayIndex) : std::nullopt;
    const auto hourMinutes = mul(hour, 60);
    const auto minutes = hourMinutes ? add(*hourMinutes, minute) : std::nullopt;
    const auto minuteSeconds = minutes ? mul(*minutes, 60) : std::nullopt;
    const auto seconds = minuteSeconds ? add(*minuteSeconds, second) : std::nullopt;
    const auto dayMicros = days ? mul(*days, kDateMicrosPerDay) : std::nullopt;
    const auto timeMicros = seconds ? mul(*seconds, 1000000) : std::nullopt;
    const auto wholeMicros = dayMicros && timeMicros ? add(*dayMicros, *timeMicros) : std::nullopt;
    const auto micros = wholeMicros ? add(*wholeMicros, microsecond) : std::nullopt;
    if (!micros) return std::nullopt;
    // The sum is free of any zone offset, so reading it back as UTC returns the normalised fields
    // unchanged; only then are they taken as local time.
    const DateTime u = DateTime::fromEpochMicros(*micros, true);
    const DateTime local =
        DateTime::local(u.year(), u.month(), u.day(), u.hour(), u.minute(), u.second(), u.microsecond());
    // The same fields in the local zone may still lie beyond the range at its very ends.
    if (!local.checkedEpochMicros()) return std::nullopt;
    return local;
}

namespace DateTimeFormatting {

// Counting from 1 January through real day numbers takes care of leap years: 1 March is day 61 in
// 2024 and day 60 in 2023.
int dayOfYear(const DateTime& v) {
    return static_cast<int>(daysFromCivil(v.year(), static_cast<unsigned>(v.month()),
                                              static_cast<unsigned>(v.day())) -
                            daysFromCivil(v.year(), 1, 1)) + 1;
}

// An empty argument brings back the built-in names. The mutex orders callers of this function;
// readers use only the atomic pointer.
void setNames(std::optional<Names> names) {
    // Every set stays: a formatPattern on another thread may still read the one before.
    static std::mutex keeping;
    static std::vector<std::unique_ptr<const Names>> kept;
    const std::lock_guard<std::mutex> lock(keeping);
    const Names* shown = nullptr;
    if (names) {
        // Each set is its own allocation, so its address holds when the vector grows. Sets are
        // never freed, so calls should be few.
        kept.push_back(std::make_unique<const Names>(std::move(*names)));
        shown = kept.back().get();
    }
    dateNames().store(shown);
}

// A run of one pattern letter is one field with the run's length as its width; other characters
// are copied as they are. Text between single quotes is literal.
std::string formatPattern(const DateTime& value, std::string_view pattern) {
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                out += '\'';
                i += 2;
                continue;
            }
            std::size_t end = i + 1;
            while (end < pattern.size()) {
                if (pattern[end] == '\'') {
                    // A doubled quote inside quoted text is one quote and does not end it:
                    // 'o''clock' gives o'clock.
                    if (end + 1 < pattern.size() && pattern[end + 1] == '\'') {
                        out += '\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                out += pattern[end++];
            }
            // Without a closing quote the rest of the pattern is literal; the index then passes
            // the end and the loop stops.
            i = end + 1;
            continue;
        }
        if (!dateIsPatternLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < pattern.size() && pattern[end] == c) ++end;
        dateAppendField(out, value, c, end - i);
        i = end;
    }
    return out;
}

std::string toStringFormatted(const DateTime& value, std::string_view format) {
    return formatPattern(value, format);
}

std::string toStringFormatted(std::string_view isoText, std::optional<std::string_view> format,
                              std::string* error) {
    const auto parsed = DateTime::parseIso(isoText);
    if (!parsed) {
        // The error text is written only on failure, so a caller that reuses the string must clear
        // it first.
        if (error) *error = "Invalid date format: " + std::string(isoText);
        return {};
    }
    return formatPattern(*parsed, format ? *format : kTextDefaultFormat);
}

std::string toStringFormatted(const Json& value, std::optional<std::string_view> format, std::string* error) {
    // Null and other values that are not text give an empty result without setting an error.
    if (!value.is_string()) return {};
    return toStringFormatted(std::string_view(value.get_ref<const std::string&>()), format, error);
}

std::string toStringFormatted(const std::optional<DateTime>& value, std::string_view format) {
    return value ? formatPattern(*value, format) : std::string();
}

// Compares the fields as each value holds them, with no conversion to a common zone.
bool isSameDay(const DateTime& a, const DateTime& b) {
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

// Both ends are excluded: a value equal to start or end is not between them.
bool isBetween(const DateTime& value, const DateTime& start, const DateTime& end) {
    return value > start && value < end;
}

std::array<DateTime, 2> getDaysInWeek(int year, int week) {
    const DateTime january1 = DateTime::local(year, 1, 1);
    const int weekday = january1.weekday();
    // Friday to Sunday: week 1 starts the Monday after; otherwise the Monday on or before.
    const DateTime monday = weekday >= 5 ? january1.addDays(8 - weekday) : january1.addDays(1 - weekday);
    const DateTime first = monday.addDays((week - 1) * 7);
    return {first, first.addDays(6)};
}

// The number changes on Mondays: Sunday 10 January 2021 gives (10 - 7 + 10) / 7 = 1 and the next
// day (11 - 1 + 10) / 7 = 2.
int weekOfYear(const DateTime& value) { return (dayOfYear(value) - value.weekday() + 10) / 7; }

int ageInYears(const DateTime& birth, const DateTime& at) {
    const DateTime from = birth.toLocal();
    const DateTime to = at.toLocal();
    int years = to.year() - from.year();
    // The year counts only once the birthday is reached: born 15 June 2000, the age on 14 June
    // 2024 is 23. A birth after the other date gives 0.
    if (to.month() < from.month() || (to.month() == from.month() && to.day() < from.day())) --years;
    return years > 0 ? years : 0;
}

} // namespace DateTimeFormatting

namespace TimeAgoExtension {

std::string timeAgo(const DateTime& value) {
    // A value in the future makes the difference negative, which fails each test down to the
    // minutes and ends as "Just now".
    const std::int64_t diff = checked::clampedSub(Clock::now().toEpochMicros(), value.toEpochMicros());
    const std::int64_t days = diff / kDateMicrosPerDay;
    const std::int64_t hours = diff / (3600LL * 1000000LL);
    const std::int64_t minutes = diff / (60LL * 1000000LL);
    // The largest unit that fits wins, with months of 30 and years of 365 days: 364 days read as
    // 12 months, 730 as 2 years.
    if (days > 364) return std::to_string(days / 365) + " years ago";
    if (days > 29) return std::to_string(days / 30) + " months ago";
    if (days > 0) return std::to_string(days) + " days ago";
    if (hours > 0) return std::to_string(hours) + " hours ago";
    if (minutes < 1) return "Just now";
    return std::to_string(minutes) + " minutes ago";
}

// Takes exactly six numbers in the form 2024-03-01T08:30:00. Digit counts are not fixed, so
// 2024-3-1T8:30:0 reads the same.
std::optional<DateTime> parseDateTime(std::string_view text) {
    long long f[6] = {};
    const char separators[] = {'-', '-', 'T', ':', ':'};
    std::size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        if (!dateReadNumber(text, pos, f[i])) return std::nullopt;
        if (i < 5) {
            if (pos >= text.size() || text[pos] != separators[i]) return std::nullopt;
            ++pos;
        }
    }
    // Anything after the seconds, such as a fraction or a zone mark, rejects the text.
    if (pos != text.size()) return std::nullopt;
    // Day 30 of February 2024 is not refused here but carried to 1 March.
    return makeLocalDateTime(f[0], f[1], f[2], f[3], f[4], f[5]);
}

} // namespace TimeAgoExtension

namespace Helper {
// The times of day of both arguments are ignored, so the range covers whole days: "2024-03-01
// 00:00:00 - 2024-03-05 23:59:59". The pattern is purely numeric, so setNames has no effect on it.
std::string dateToBaseFilterBet(const DateTime& first, const DateTime& last) {
    return DateTimeFormatting::formatPattern(first, "yyyy-MM-dd") + " 00:00:00 - " +
           DateTimeFormatting::formatPattern(last, "yyyy-MM-dd") + " 23:59:59";
}
} // namespace Helper

} // namespace his
