/*
 * Turns a chosen kind of period and a reference date into a start, an end and a label. The state
 * is the selected option, the reference date, a week number and the label; step and choose change
 * it and pass through computePeriod, which writes the label and returns the period. The custom
 * choices and today() set the label themselves. sync takes over a new date or option list from the
 * owner.
 */
#include "core/app/calendar/period_chooser_model.h"

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The label patterns of the interface language; the Mongolian ones where a table lacks them.
std::string dayPattern() { return translatedPattern("Date_pattern_day", "MM-р сарын dd, yyyy"); }
std::string shortDayPattern() { return translatedPattern("Date_pattern_short_day", "M-р сарын dd"); }
std::string monthPattern() { return translatedPattern("Date_pattern_month", "yyyy оны M сар"); }
std::string yearPattern() { return translatedPattern("Date_pattern_year", "yyyy он"); }

DateTime localOr(std::optional<DateTime> value, const DateTime& fallback) { return value.value_or(fallback); }

// An absent list and an empty one both offer every option, so the result is never empty and
// callers may take its front().
std::vector<CalendarOption> offered(const std::optional<std::vector<CalendarOption>>& options) {
    if (options && !options->empty()) return *options;
    return allCalendarOptions();
}

// Keeps an absent list (nothing) apart from an empty one (0), which offered() treats alike.
std::optional<std::size_t> givenCount(const std::optional<std::vector<CalendarOption>>& options) {
    if (!options) return std::nullopt;
    return options->size();
}

} // namespace HIS_LOCAL
} // namespace

const char* calendarOptionKey(CalendarOption option) {
    switch (option) {
    case CalendarOption::day: return "Day";
    case CalendarOption::week: return "Week";
    case CalendarOption::month: return "Month";
    case CalendarOption::year: return "Year";
    case CalendarOption::custom: return "Custom";
    case CalendarOption::customDay: return "Customday";
    }
    return "Day";
}

// The order matters: the first entry becomes the selection when no options are given.
const std::vector<CalendarOption>& allCalendarOptions() {
    static const std::vector<CalendarOption> all{CalendarOption::day,  CalendarOption::week,
                                                 CalendarOption::month, CalendarOption::year,
                                                 CalendarOption::custom, CalendarOption::customDay};
    return all;
}

PeriodChooserState::PeriodChooserState(DateTime date, std::optional<std::vector<CalendarOption>> options)
    : options_(HIS_LOCAL::offered(options)), reference_(date), week_(DateTimeFormatting::weekOfYear(date)),
      givenCount_(HIS_LOCAL::givenCount(options)) {
    selected_ = options_.front();
    // Called for the label alone; the period is dropped.
    computePeriod();
}

std::string PeriodChooserState::weekLabel(const CalendarPeriod& period) {
    using DateTimeFormatting::formatPattern;
    const std::string pattern = HIS_LOCAL::shortDayPattern();
    return formatPattern(period.start, pattern) + " - " + formatPattern(period.end, pattern);
}

// Returns the period and, as a side effect, replaces label_. Only a custom range yields nothing,
// since its ends are not stored here.
std::optional<CalendarPeriod> PeriodChooserState::computePeriod() {
    using DateTimeFormatting::formatPattern;
    const DateTime& r = reference_;
    switch (selected_) {
    case CalendarOption::day:
    case CalendarOption::customDay:
        label_ = formatPattern(r, HIS_LOCAL::dayPattern());
        return CalendarPeriod{r, r};
    case CalendarOption::week: {
        // The week comes from week_; the reference date lends only its year.
        const auto days = DateTimeFormatting::getDaysInWeek(r.year(), week_);
        const CalendarPeriod period{days[0], days[1]};
        label_ = weekLabel(period);
        return period;
    }
    case CalendarOption::month: {
        label_ = formatPattern(r, HIS_LOCAL::monthPattern());
        const DateTime first = HIS_LOCAL::localOr(makeLocalDateTime(r.year(), r.month(), 1), r.startOfDay());
        // Day 0 of the following month stands for the last day of this one: for May, month 6 and
        // day 0 mean 31 May. This counts on makeLocalDateTime to roll over, in December from month
        // 13 as well. If no date can be formed, the period shrinks to its first day.
        return CalendarPeriod{first, HIS_LOCAL::localOr(makeLocalDateTime(r.year(), r.month() + 1, 0), first)};
    }
    case CalendarOption::year: {
        label_ = formatPattern(r, HIS_LOCAL::yearPattern());
        const DateTime first = HIS_LOCAL::localOr(makeLocalDateTime(r.year(), 1, 1), r.startOfDay());
        return CalendarPeriod{first, HIS_LOCAL::localOr(makeLocalDateTime(r.year(), 12, 31), first)};
    }
    case CalendarOption::custom:
        // The label stays empty until chooseCustom supplies a range.
        label_.clear();
        return std::nullopt;
    }
    return std::nullopt;
}

// Moves one unit of the selected option back or forth, then recomputes label and period.
std::optional<CalendarPeriod> PeriodChooserState::step(bool forward) {
    const int by = forward ? 1 : -1;
    const DateTime& r = reference_;
    switch (selected_) {
    case CalendarOption::day:
    case CalendarOption::customDay:
        reference_ = r.addSeconds(by * 86'400);
        break;
    case CalendarOption::week:
        // Only the week number moves; the reference date stays where it is.
        week_ += by;
        break;
    case CalendarOption::month:
        // The alias r refers to reference_ itself, but the new date is complete before the
        // assignment. If it cannot be formed, the reference stays unchanged.
        reference_ = HIS_LOCAL::localOr(makeLocalDateTime(r.year(), r.month() + by, r.day()), r);
        break;
    case CalendarOption::year:
        reference_ = HIS_LOCAL::localOr(makeLocalDateTime(r.year() + by, r.month(), r.day()), r);
        break;
    case CalendarOption::custom:
        // A custom range has no unit to step by, so label and reference are left alone.
        return std::nullopt;
    }
    return computePeriod();
}

std::optional<CalendarPeriod> PeriodChooserState::choose(CalendarOption option) {
    selected_ = option;
    return computePeriod();
}

// Writes the label here because computePeriod would clear it for this option. Without a range,
// both ends are the present moment. The start becomes the reference, so switching to month
// afterwards shows the month in which the range begins.
CalendarPeriod PeriodChooserState::chooseCustom(std::optional<CalendarPeriod> range) {
    selected_ = CalendarOption::custom;
    const DateTime now = Clock::now();
    const CalendarPeriod period = range.value_or(CalendarPeriod{now, now});
    label_ = weekLabel(period);
    reference_ = period.start;
    return period;
}

CalendarPeriod PeriodChooserState::chooseCustomDay(std::optional<DateTime> day) {
    selected_ = CalendarOption::customDay;
    // Without a day the current reference is kept, and the option still changes to customDay.
    reference_ = day.value_or(reference_);
    label_ = DateTimeFormatting::formatPattern(reference_, HIS_LOCAL::dayPattern());
    return CalendarPeriod{reference_, reference_};
}

// Returns to the day option whatever was selected, with the present moment as both ends.
CalendarPeriod PeriodChooserState::today() {
    selected_ = CalendarOption::day;
    reference_ = Clock::now();
    label_ = DateTimeFormatting::formatPattern(reference_, HIS_LOCAL::dayPattern());
    return CalendarPeriod{reference_, reference_};
}

void PeriodChooserState::sync(DateTime date, std::optional<std::vector<CalendarOption>> options) {
    const std::optional<std::size_t> count = HIS_LOCAL::givenCount(options);
    // Lists are compared by count, and an absent list differs from an empty one. A changed count
    // starts over with the first option offered.
    if (count != givenCount_) {
        givenCount_ = count;
        options_ = HIS_LOCAL::offered(options);
        selected_ = options_.front();
        reference_ = date;
        return;
    }
    // A date that differs only in its time of day changes nothing. A new day keeps the selected
    // option and refreshes the label.
    if (!DateTimeFormatting::isSameDay(date, reference_)) {
        reference_ = date;
        computePeriod();
    }
}

} // namespace his
