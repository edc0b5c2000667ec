/*
 * Moves a selected date through a window of seven days. Single steps rebuild the window only on
 * reaching its edge, while choosing a month always does.
 */
#include "core/app/calendar/day_strip_model.h"

#include "core/base/date_extensions.h"

namespace his {

namespace {
namespace HIS_LOCAL {
constexpr std::int64_t kDaySeconds = 86'400;

// Compared as calendar days.
bool onOrAfter(const DateTime& a, const DateTime& b) { return a.startOfDay() >= b.startOfDay(); }
} // namespace HIS_LOCAL
} // namespace

DayStripState::DayStripState(DateTime date) : selected_(date) { generateDates(true); }

void DayStripState::generateDates(bool forward) {
    const DateTime first = forward ? selected_ : selected_.addSeconds(-(kDays - 1) * HIS_LOCAL::kDaySeconds);
    for (int i = 0; i < kDays; ++i) dates_[i] = first.addSeconds(i * HIS_LOCAL::kDaySeconds);
}

// The window stays put, even when its first or last day is tapped.
DateTime DayStripState::tapDay(const DateTime& day) {
    selected_ = day;
    return selected_;
}

DateTime DayStripState::next() {
    selected_ = selected_.addSeconds(HIS_LOCAL::kDaySeconds);
    // With days 1 to 7 shown, stepping from 6 to 7 rebuilds the strip as 7 to 13; previous()
    // mirrors this at the front.
    if (HIS_LOCAL::onOrAfter(selected_, dates_.back())) generateDates(true);
    return selected_;
}

DateTime DayStripState::previous() {
    selected_ = selected_.addSeconds(-HIS_LOCAL::kDaySeconds);
    if (HIS_LOCAL::onOrAfter(dates_.front(), selected_)) generateDates(false);
    return selected_;
}

DateTime DayStripState::chooseMonth(int month) {
    // A month that cannot be formed keeps the selection, and the strip then starts at it.
    selected_ = makeLocalDateTime(selected_.year(), month, 1).value_or(selected_);
    generateDates(true);
    return selected_;
}

} // namespace his
