#pragma once

// The state of the day strip: the selected date and the seven days shown, which move along only
// when the selection reaches their edge.

#include <array>

#include "core/base/date_time.h"

namespace his {

class DayStripState {
public:
    static constexpr int kDays = 7;

    explicit DayStripState(DateTime date);

    const DateTime& selected() const { return selected_; }
    const std::array<DateTime, kDays>& dates() const { return dates_; }

    // Forward: the selected date and the six days after it; backward: the six days before it and
    // the selected date.
    void generateDates(bool forward);
    // Each answers the date to report.
    DateTime tapDay(const DateTime& day);
    DateTime next();
    DateTime previous();
    // Day one of the month (1..12) in the selected date's year; the strip starts at it.
    DateTime chooseMonth(int month);

private:
    DateTime selected_;
    std::array<DateTime, kDays> dates_;
};

} // namespace his
