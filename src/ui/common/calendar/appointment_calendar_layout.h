#pragma once

// The appointment calendar between a first and a last day. Until booking is built it is a plain
// time grid with one column per day and no appointments on it.

#include <QWidget>

#include "core/base/date_time.h"

class QLabel;

namespace his {

class CalendarLayout;

class AppointmentCalendarLayout : public QWidget {
    Q_OBJECT
public:
    // Working hours shown on the grid.
    static constexpr int kFirstHour = 8;
    static constexpr int kLastHour = 18;

    AppointmentCalendarLayout(DateTime firstDay, DateTime lastDay, QWidget* parent = nullptr);

    // A new grid when the days differ from those shown.
    void setRange(DateTime firstDay, DateTime lastDay);
    const DateTime& firstDay() const { return first_; }
    const DateTime& lastDay() const { return last_; }
    CalendarLayout* calendar() const { return calendar_; }
    // The column titles, one per day ("MM-dd").
    QStringList dayTitles() const;

private:
    void rebuild();

    DateTime first_, last_;
    QLabel* title_;
    CalendarLayout* calendar_ = nullptr;
};

} // namespace his
