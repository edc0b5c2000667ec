#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/json.h"
#include "core/base/date_time.h"

namespace his {

// A local date-time from fields that may overflow: they roll over into the next larger unit, so
// 31 January plus one month (month 2, day 31) is 2 March and day 0 is the last day of the month
// before. Nothing when the instant lies beyond the range of epoch microseconds.
std::optional<DateTime> makeLocalDateTime(long long year, long long month, long long day, long long hour = 0,
                           long long minute = 0, long long second = 0, long long microsecond = 0);

namespace DateTimeFormatting {

// Formats with date-pattern letters: y (year), M (month: M, MM, MMM "Jan", MMMM "January",
// MMMMM "J"), d (day), E (weekday: "Mon", EEEE "Monday"), H (0-23), h (1-12), m, s, a (AM/PM),
// D (day of the year); a letter repeated pads with zeros. Text in single quotes is copied without
// its quotes ('' is one quote); every other character is copied as it stands. Names are those of
// setNames (English by default). The value is formatted as held, without a change of zone.
std::string formatPattern(const DateTime& value, std::string_view pattern);

// The month and weekday names formatPattern writes (January and Monday first).
struct Names {
    std::array<std::string, 12> months, shortMonths;
    std::array<std::string, 7> weekdays, shortWeekdays;
};
// Makes formatPattern write these names from now on (the interface language's), or the English
// ones again with nothing. MMMMM then writes the month's number.
void setNames(std::optional<Names> names);

inline constexpr std::string_view kDefaultFormat = "yyyy-MM-dd";
// The pattern used for a text value when no format is given: "January 5, 2024 1:05:09 PM".
inline constexpr std::string_view kTextDefaultFormat = "MMMM d, y h:mm:ss a";

std::string toStringFormatted(const DateTime& value, std::string_view format = kDefaultFormat);
// An ISO-8601 text, read first and then formatted (with kTextDefaultFormat when no format is
// given). Text that is not a date-time gives "" and, when asked for, the error text.
std::string toStringFormatted(std::string_view isoText, std::optional<std::string_view> format,
                              std::string* error = nullptr);
// Any JSON value: a text as above, anything else "".
std::string toStringFormatted(const Json& value, std::optional<std::string_view> format,
                              std::string* error = nullptr);
// Nothing gives "".
std::string toStringFormatted(const std::optional<DateTime>& value,
                              std::string_view format = kDefaultFormat);

// Same year, month and day, each as held.
bool isSameDay(const DateTime& a, const DateTime& b);
// Strictly after start and strictly before end.
bool isBetween(const DateTime& value, const DateTime& start, const DateTime& end);
// The Monday (local midnight) that starts the ISO week and the day six days later.
std::array<DateTime, 2> getDaysInWeek(int year, int week);
// (day of the year − weekday + 10) / 7, without correction at the year's ends (0 and 53 occur).
int weekOfYear(const DateTime& value);
// Day of the year, from 1.
int dayOfYear(const DateTime& value);
// Whole calendar years from `birth` to `at`, both as local dates: one less before the birthday
// of `at`'s year (one born on 29 February turns a year older on 1 March in other years). A
// birth after `at` counts 0.
int ageInYears(const DateTime& birth, const DateTime& at);

} // namespace DateTimeFormatting

namespace TimeAgoExtension {
// "3 days ago", "Just now" ... counted from the clock's now.
std::string timeAgo(const DateTime& value);
// "yyyy-MM-ddTHH:mm:ss" read as local time; nothing when it does not read.
std::optional<DateTime> parseDateTime(std::string_view text);
} // namespace TimeAgoExtension

namespace Helper {
// The value of a whole-day "BET" condition: "2024-05-01 00:00:00 - 2024-05-03 23:59:59".
std::string dateToBaseFilterBet(const DateTime& first, const DateTime& last);
} // namespace Helper

} // namespace his
