/*
 * Computes the calendar's geometry from its arguments alone, keeping no state between calls.
 * rows() chooses between the hour layout and the day layout, and the other functions take its
 * result to know which one applies. emptyCells() builds the background grid in a fixed nesting
 * order and cellIndexAt() inverts that order by arithmetic, so the two must change together.
 * blocks() places the surgeries over that grid on the same scale.
 */
#include "core/theatre/ot_calendar_model.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kDayCellHeight = 60;
// Two sixtieths per hour make 24 cells cover 48 of a row's 60. blocks() divides minutes by 30 to
// match: 60 minutes are 2.
constexpr int kHourCellHeight = 2;
constexpr int kHoursPerDay = 24;
constexpr std::int64_t kMicrosPerMinute = 60'000'000;
constexpr std::int64_t kMicrosPerDay = 24LL * 60 * kMicrosPerMinute;

// For hours 0 to 23 the text and its terminator need 6 of the 8 bytes.
std::string hourLabel(int hour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:00", hour);
    return text;
}

// Whole minutes from start to end, truncated towards zero; 0 without an end.
int plannedMinutes(const Surgery& surgery) {
    if (!surgery.plannedStartDateTime || !surgery.plannedEndDateTime) return 0;
    const std::int64_t micros =
        surgery.plannedEndDateTime->toEpochMicros() - surgery.plannedStartDateTime->toEpochMicros();
    // From 09:00:00 to 10:30:45 gives 90. An end before the start gives a negative number, which
    // blocks() keeps in minutes but not in the height.
    return static_cast<int>(micros / kMicrosPerMinute);
}

// Compares full date-times, so the day passed in must be a local start of day like the entries
// rows() creates.
int rowOfDay(const OtCalendarRows& rows, const DateTime& day) {
    for (std::size_t i = 0; i < rows.days.size(); ++i)
        if (rows.days[i] == day) return static_cast<int>(i);
    return -1;
}

} // namespace HIS_LOCAL
} // namespace

namespace OtCalendarModel {

bool isSingleDay(const DateTime& start, const DateTime& end) {
    // Converted first because one UTC date can span two local days: at UTC+1, 22:30 and 23:30 UTC
    // are 23:30 and 00:30 of the next day.
    const DateTime a = start.toLocal(), b = end.toLocal();
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

OtCalendarRows rows(const DateTime& start, const DateTime& end) {
    OtCalendarRows out;
    out.singleDay = isSingleDay(start, end);
    // days stays empty in this layout; the row index itself is the hour.
    if (out.singleDay) {
        for (int hour = 0; hour < HIS_LOCAL::kHoursPerDay; ++hour) out.labels.push_back(HIS_LOCAL::hourLabel(hour));
        return out;
    }
    const DateTime first = start.toLocal().startOfDay();
    // The number of rows follows the elapsed time: from 1 May 00:00 to 3 May 23:59 are 2 whole
    // days, which gives rows for 1, 2 and 3 May.
    const std::int64_t span = end.toEpochMicros() - start.toEpochMicros();
    // An end before the start is clamped to 0, and the inclusive loop below still yields the
    // start's day.
    const std::int64_t wholeDays = std::max<std::int64_t>(0, span / HIS_LOCAL::kMicrosPerDay);
    for (std::int64_t i = 0; i <= wholeDays; ++i) {
        // Counted from local midnight so that the entries can equal the startOfDay() values
        // blocks() looks up.
        const DateTime day = first.addDays(static_cast<int>(i));
        out.days.push_back(day);
        out.labels.push_back(day.toDateString());
    }
    return out;
}

OtCalendarRows initialRows() {
    OtCalendarRows out;
    // singleDay keeps its default of true, so each of these eight rows holds one cell.
    for (int hour = 8; hour <= 15; ++hour) out.labels.push_back(HIS_LOCAL::hourLabel(hour));
    return out;
}

// Both emptyCells() and cellIndexAt() take the count from here, which keeps the index formula in
// step with the grid.
int cellsPerRow(const OtCalendarRows& rows) { return rows.singleDay ? 1 : HIS_LOCAL::kHoursPerDay; }

std::vector<OtEmptyCell> emptyCells(const std::vector<OperationTheatre>& theatres, const DateTime& start,
                                    const OtCalendarRows& rows) {
    std::vector<OtEmptyCell> cells;
    const int perRow = cellsPerRow(rows);
    // The exact final size: 3 theatres over 7 day rows need 3 * 7 * 24 = 504 cells.
    cells.reserve(theatres.size() * rows.labels.size() * static_cast<std::size_t>(perRow));
    // Base of the single-day times, and the fallback for a row that has no entry in days.
    const DateTime day = start.toLocal().startOfDay();
    for (std::size_t c = 0; c < theatres.size(); ++c) {
        for (std::size_t r = 0; r < rows.labels.size(); ++r) {
            for (int k = 0; k < perRow; ++k) {
                OtEmptyCell cell;
                cell.column = static_cast<int>(c);
                cell.row = static_cast<int>(r);
                cell.theatreId = theatres[c].id;
                if (rows.singleDay) {
                    cell.offset = 0;
                    cell.height = HIS_LOCAL::kDayCellHeight;
                    // The row index is the hour: row 9 is midnight plus 32400 seconds.
                    cell.dateTime = day.addSeconds(static_cast<std::int64_t>(r) * 3600);
                    cell.bottomBorder = true;
                } else {
                    cell.offset = HIS_LOCAL::kHourCellHeight * k;
                    cell.height = HIS_LOCAL::kHourCellHeight;
                    const DateTime rowDay = r < rows.days.size() ? rows.days[r] : day;
                    cell.dateTime = rowDay.addSeconds(static_cast<std::int64_t>(k) * 3600);
                    cell.bottomBorder = k == perRow - 1;
                }
                cells.push_back(std::move(cell));
            }
        }
    }
    return cells;
}

std::optional<std::size_t> cellIndexAt(std::size_t theatreCount, const OtCalendarRows& rows, int column, int row,
                                       int sixtieth) {
    const std::size_t rowCount = rows.labels.size();
    if (column < 0 || row < 0 || sixtieth < 0 || static_cast<std::size_t>(column) >= theatreCount ||
        static_cast<std::size_t>(row) >= rowCount)
        return std::nullopt;
    const std::size_t perRow = static_cast<std::size_t>(cellsPerRow(rows));
    std::size_t k = 0;
    if (rows.singleDay) {
        // A point at 60 already lies outside this row, whose cell covers 0 to 59.
        if (sixtieth >= HIS_LOCAL::kDayCellHeight) return std::nullopt;
    } else {
        // 47 / 2 is 23, the last hour; 48 / 2 is 24 and is turned away below.
        k = static_cast<std::size_t>(sixtieth / HIS_LOCAL::kHourCellHeight);
        if (k >= perRow) return std::nullopt;  // the row's last twelve sixtieths hold no cell
    }
    // Same nesting as emptyCells(): column, row, hour. With 7 day rows, column 1, row 2 and
    // sixtieth 10, k is 5 and the index is (1 * 7 + 2) * 24 + 5 = 221.
    return (static_cast<std::size_t>(column) * rowCount + static_cast<std::size_t>(row)) * perRow + k;
}

std::vector<OtSurgeryBlock> blocks(const std::vector<OperationTheatre>& theatres,
                                   const std::vector<std::shared_ptr<Surgery>>& surgeries, const OtCalendarRows& rows) {
    using SurgeryPtr = std::shared_ptr<Surgery>;
    // Theatre id → its day groups, in the order the groups first appear in the reply.
    std::map<std::string, std::vector<std::pair<DateTime, std::vector<SurgeryPtr>>>> groups;
    for (const SurgeryPtr& surgery : surgeries) {
        // The queue is never laid out, even when a server lists it.
        if (!surgery || !surgery->plannedStartDateTime || surgery->status == "QUEUED") continue;
        // A surgery with neither a theatre id nor a theatre record is grouped under the empty
        // string, which the loop over the theatres skips.
        const std::string theatre = surgery->operationTheatreId.value_or(
            surgery->operationTheatre ? surgery->operationTheatre->id : std::string());
        const DateTime day = surgery->plannedStartDateTime->toLocal().startOfDay();
        auto& days = groups[theatre];
        auto found = std::find_if(days.begin(), days.end(), [&](const auto& group) { return group.first == day; });
        if (found == days.end()) {
            days.emplace_back(day, std::vector<SurgeryPtr>{});
            // emplace_back() may reallocate the vector, so the iterator is taken anew.
            found = std::prev(days.end());
        }
        found->second.push_back(surgery);
    }
    std::vector<OtSurgeryBlock> out;
    for (std::size_t c = 0; c < theatres.size(); ++c) {
        const auto theatreGroups = groups.find(theatres[c].id);
        if (theatres[c].id.empty() || theatreGroups == groups.end()) continue;
        for (auto& [day, daySurgeries] : theatreGroups->second) {
            // Stable, so surgeries with the same start keep their reply order. The dereference
            // relies on the first loop having admitted only surgeries with a planned start.
            std::stable_sort(daySurgeries.begin(), daySurgeries.end(), [](const SurgeryPtr& a, const SurgeryPtr& b) {
                return *a->plannedStartDateTime < *b->plannedStartDateTime;
            });
            for (const SurgeryPtr& surgery : daySurgeries) {
                const DateTime start = surgery->plannedStartDateTime->toLocal();
                OtSurgeryBlock block;
                block.column = static_cast<int>(c);
                block.surgery = surgery;
                block.minutes = HIS_LOCAL::plannedMinutes(*surgery);
                // A start at 09:20 lasting 90 minutes gives row 9, offset 20 and height 90, so a
                // block can reach past the 60 of its own row.
                if (rows.singleDay) {
                    block.row = start.hour();
                    block.offset = start.minute();
                    block.height = std::max(1, block.minutes);
                } else {
                    block.row = HIS_LOCAL::rowOfDay(rows, day);
                    // A start at 14:45 gives 885 / 30 = 29, inside the 14:00 cell at 28 to 29; a
                    // length of 90 minutes gives a height of 3.
                    block.offset = (start.hour() * 60 + start.minute()) / 30;
                    block.height = std::max(1, block.minutes / 30);
                }
                out.push_back(std::move(block));
            }
        }
    }
    return out;
}

} // namespace OtCalendarModel

} // namespace his
