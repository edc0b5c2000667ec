#pragma once

// The holders of the two-month range dialog: the month panel (one per side) and the range itself.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "core/base/date_time.h"

namespace his {

// The marks of one day of a month panel.
struct DayCard {
    DateTime day;
    bool isSelected = false;
    bool isInRange = false;
    bool isRangeStart = false;
    bool isRangeEnd = false;
};

struct MonthCard {
    DateTime month;  // its first day at midnight
    bool isSelected = false;
    std::string label;  // "Jan" .. "Dec"
};

// One month panel: the month shown, the day last tapped and seven month chips around today's
// month, all fixed from the clock when the holder is made.
class AppCalendarProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kMonthChips = 7;

    explicit AppCalendarProvider(std::function<void(const DateTime&)> onSelect, QObject* parent = nullptr);

    void init();

    const DateTime& today() const { return today_; }
    const DateTime& selectedMonth() const { return selectedMonth_; }
    const DateTime& selectedDay() const { return selectedDay_; }
    const std::vector<DateTime>& months() const { return months_; }
    // Blank cells (nothing) before the 1st, then every day of the selected month.
    const std::vector<std::optional<DateTime>>& days() const { return days_; }
    static const std::array<const char*, 7>& weekdayLabels();

    void onChangeSelectedMonth(const DateTime& month);
    void onChangeSelectedDate(const DateTime& day);

    // The marks of a day for the range the panel shows: (date, otherDate) on the start panel,
    // (otherDate, date) on the end panel.
    DayCard dayCard(const DateTime& day, const DateTime& date, const DateTime& otherDate, bool isStart) const;
    std::vector<MonthCard> monthCards() const;

signals:
    void changed();

private:
    void initMonths();
    void initDays();

    std::function<void(const DateTime&)> onSelect_;
    DateTime today_;
    DateTime selectedMonth_;
    DateTime selectedDay_;
    std::vector<DateTime> months_;
    std::vector<std::optional<DateTime>> days_;
};

// The range of the range dialog: both ends on today at first, the start at 00:00:00 and the end
// at 23:59:59.
class AppDateRangePickerProvider : public QObject {
    Q_OBJECT
public:
    explicit AppDateRangePickerProvider(QObject* parent = nullptr);

    void init();
    const DateTime& start() const { return start_; }
    const DateTime& end() const { return end_; }
    void setStart(const DateTime& start);
    void setEnd(const DateTime& end);
    // Whole days from start to end, the fraction dropped toward zero, plus one.
    long long days() const;
    // The range can be applied: the start is not after the end.
    bool canApply() const { return !(start_ > end_); }

signals:
    void changed();

private:
    DateTime start_;
    DateTime end_;
};

} // namespace his
