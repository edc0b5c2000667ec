#pragma once

// The state of the period chooser: the kind of period, the reference date it is counted from,
// the week number and the label. Each change answers the period to report, if any.

#include <optional>
#include <string>
#include <vector>

#include "core/base/date_time.h"

namespace his {

enum class CalendarOption { day, week, month, year, custom, customDay };

// The translation key of the kind's menu row: "Day", "Week", "Month", "Year", "Custom", "Customday".
const char* calendarOptionKey(CalendarOption option);
const std::vector<CalendarOption>& allCalendarOptions();

// A period as two calendar days; a multi-day period ends on its last day at midnight.
struct CalendarPeriod {
    DateTime start;
    DateTime end;
    friend bool operator==(const CalendarPeriod&, const CalendarPeriod&) = default;
};

class PeriodChooserState {
public:
    // No options (or an empty list) offers all six; the first one offered is selected.
    PeriodChooserState(DateTime date, std::optional<std::vector<CalendarOption>> options = std::nullopt);

    CalendarOption selected() const { return selected_; }
    const std::vector<CalendarOption>& options() const { return options_; }
    const DateTime& referenceDate() const { return reference_; }
    int weekNumber() const { return week_; }
    // UTF-8, with the Mongolian words of the formats.
    const std::string& label() const { return label_; }
    bool arrowsEnabled() const { return selected_ != CalendarOption::custom; }

    // The arrows: the period after stepping, to report (nothing while a free range is chosen).
    std::optional<CalendarPeriod> step(bool forward);
    // A menu choice of day, week, month or year (also the one already selected).
    std::optional<CalendarPeriod> choose(CalendarOption option);
    // The free range chosen in the range dialog, or nothing when it was dismissed (now for both).
    CalendarPeriod chooseCustom(std::optional<CalendarPeriod> range);
    // The day chosen in the month grid, or nothing when it was dismissed (the reference date stays).
    CalendarPeriod chooseCustomDay(std::optional<DateTime> day);
    // The "today" button: a day period on now.
    CalendarPeriod today();

    // The screen built the chooser again: a list of another length than the one given last (no
    // list counting as a length of its own) is taken with its first option and the date, the label left as it was; otherwise a date on
    // another day becomes the reference date and the label follows. Nothing is reported.
    void sync(DateTime date, std::optional<std::vector<CalendarOption>> options);

    // The period of the selected kind from the reference date, the label set with it.
    std::optional<CalendarPeriod> computePeriod();

private:
    static std::string weekLabel(const CalendarPeriod& period);

    CalendarOption selected_ = CalendarOption::day;
    std::vector<CalendarOption> options_;
    DateTime reference_;
    int week_ = 0;
    std::string label_;
    std::optional<std::size_t> givenCount_;
};

} // namespace his
