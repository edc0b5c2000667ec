#pragma once

// The staff time table's geometry: one 120-pixel column per started hour of the span, bookings at
// 2 pixels a minute, and the holder of the span's hour columns.

#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "core/base/date_time.h"
#include "core/theatre/theatre_records.h"

namespace his {

// One booking's box inside its staff row.
struct TimeTableBox {
    int left = 0;
    int width = 0;
    int top = 0;
    std::string label;  // the theatre's name; empty without one
    bool operator==(const TimeTableBox&) const = default;
};

namespace TimeTableGeometry {

inline constexpr int kColumnWidth = 120;
inline constexpr int kPixelsPerMinute = 2;
inline constexpr int kRowHeight = 50;
inline constexpr int kHeaderHeight = 35;
inline constexpr int kBoxTop = 15;
inline constexpr int kNamesWidth = 120;

// The start of each hour column: from the start's whole hour, one per hour the span has begun, so
// a booking up to the span's end lies inside the columns. None for an empty or reversed span.
std::vector<DateTime> hourHeaders(const DateTime& start, const DateTime& end);
// The box of a booking from its planned start and end; none without both.
std::optional<TimeTableBox> box(const std::optional<DateTime>& plannedStart, const std::optional<DateTime>& plannedEnd,
                                const DateTime& spanStart, std::string label);
// The boxes of one staff entry, in booking order.
std::vector<TimeTableBox> boxes(const OtDashboardPractitioner& entry, const DateTime& spanStart);

} // namespace TimeTableGeometry

// The hour columns of one time table, worked out once from the span it was created with.
class PractitionerTimeTableProvider : public QObject {
    Q_OBJECT
public:
    PractitionerTimeTableProvider(DateTime startTime, DateTime endTime, QObject* parent = nullptr);

    const DateTime& startTime() const { return startTime_; }
    const DateTime& endTime() const { return endTime_; }
    const std::vector<DateTime>& hourHeaders() const { return hourHeaders_; }
    void generateDateTime();

signals:
    void changed();

private:
    DateTime startTime_;
    DateTime endTime_;
    std::vector<DateTime> hourHeaders_;
};

} // namespace his
