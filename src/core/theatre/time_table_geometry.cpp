/*
 * Turns a time span into hour columns and a staff member's bookings into pixel boxes. boxes()
 * hands each booking that has a surgery to box(), which measures its offset from the span's start
 * and gives nothing when a planned time is missing. The provider stores the columns for its own
 * span and emits changed() after working them out.
 */
#include "core/theatre/time_table_geometry.h"

#include <cstdint>
#include <utility>

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::int64_t kMicrosPerMinute = 60'000'000;
constexpr std::int64_t kMicrosPerHour = 60 * kMicrosPerMinute;

// Whole minutes from a to b, truncated towards zero.
std::int64_t wholeMinutes(const DateTime& a, const DateTime& b) {
    return (b.toEpochMicros() - a.toEpochMicros()) / kMicrosPerMinute;
}

} // namespace HIS_LOCAL
} // namespace

namespace TimeTableGeometry {

std::vector<DateTime> hourHeaders(const DateTime& start, const DateTime& end) {
    const DateTime from = start.isUtc() ? start.toLocal() : start;
    const DateTime base = DateTime::local(from.year(), from.month(), from.day(), from.hour());
    const std::int64_t span = end.toEpochMicros() - base.toEpochMicros();
    std::vector<DateTime> headers;
    // The base can lie before the start, so a span from 08:30 to 08:30 would otherwise yield one
    // column.
    if (end <= start) return headers;
    // Rounds up so that a begun hour gets its column: 08:30 to 10:10 measures 2 h 10 min from
    // 08:00 and gives three.
    const std::int64_t count = (span + HIS_LOCAL::kMicrosPerHour - 1) / HIS_LOCAL::kMicrosPerHour;
    headers.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) headers.push_back(base.addSeconds(i * 3600));
    return headers;
}

std::optional<TimeTableBox> box(const std::optional<DateTime>& plannedStart, const std::optional<DateTime>& plannedEnd,
                                const DateTime& spanStart, std::string label) {
    if (!plannedStart || !plannedEnd) return std::nullopt;
    TimeTableBox out;
    // With a span from 08:00, a booking from 09:30 to 10:15 gets left 180 and width 90; a start at
    // least a minute before the span gives a negative left.
    out.left = static_cast<int>(HIS_LOCAL::wholeMinutes(spanStart, *plannedStart) * kPixelsPerMinute);
    out.width = static_cast<int>(HIS_LOCAL::wholeMinutes(*plannedStart, *plannedEnd) * kPixelsPerMinute);
    out.top = kBoxTop;
    out.label = std::move(label);
    return out;
}

std::vector<TimeTableBox> boxes(const OtDashboardPractitioner& entry, const DateTime& spanStart) {
    std::vector<TimeTableBox> out;
    for (const OperationTheatreSchedule& booking : entry.operationTheatreSchedule) {
        // Skipped bookings leave no gap, so a box's index need not match its booking's.
        if (!booking.surgery) continue;
        std::string label = booking.theatre ? booking.theatre->name.value_or(std::string()) : std::string();
        if (std::optional<TimeTableBox> one = box(booking.surgery->plannedStartDateTime,
                                                  booking.surgery->plannedEndDateTime, spanStart, std::move(label)))
            out.push_back(std::move(*one));
    }
    return out;
}

} // namespace TimeTableGeometry

PractitionerTimeTableProvider::PractitionerTimeTableProvider(DateTime startTime, DateTime endTime, QObject* parent)
    : QObject(parent), startTime_(startTime), endTime_(endTime) {
    generateDateTime();
}

void PractitionerTimeTableProvider::generateDateTime() {
    hourHeaders_ = TimeTableGeometry::hourHeaders(startTime_, endTime_);
    emit changed();
}

} // namespace his

#include "moc_time_table_geometry.cpp"
