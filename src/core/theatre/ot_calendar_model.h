#pragma once

// The layout of the theatre plan calendar: one column per theatre; for a single day one row per
// hour, for a longer range one row per day. Offsets and heights are sixtieths of a row. Empty
// cells stand for a theatre at an hour; surgery blocks lie over them.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/theatre/theatre_records.h"

namespace his {

// One free cell: the theatre of its column, the local date-time it stands for and whether a line
// is drawn along its lower edge.
struct OtEmptyCell {
    int column = 0;
    int row = 0;
    int offset = 0;
    int height = 0;
    std::string theatreId;
    DateTime dateTime;
    bool bottomBorder = false;
    friend bool operator==(const OtEmptyCell&, const OtEmptyCell&) = default;
};

// One planned surgery: where it lies and its planned length in whole minutes.
struct OtSurgeryBlock {
    int column = 0;
    int row = 0;
    int offset = 0;
    int height = 0;
    std::shared_ptr<Surgery> surgery;
    int minutes = 0;
};

// The rows of a range: their labels and, for several days, the day of each row.
struct OtCalendarRows {
    bool singleDay = true;
    std::vector<std::string> labels;
    std::vector<DateTime> days;
};

namespace OtCalendarModel {
// A single day: both ends on the same local calendar day.
bool isSingleDay(const DateTime& start, const DateTime& end);
// A day: "00:00" to "23:00". Several days: the whole days between the ends plus one, each row
// labelled "yyyy-MM-dd" and standing for the start's day plus its index.
OtCalendarRows rows(const DateTime& start, const DateTime& end);
// The rows before any range is laid out: "08:00" to "15:00".
OtCalendarRows initialRows();
// 1 for a day, 24 for several days.
int cellsPerRow(const OtCalendarRows& rows);
// Every free cell, theatre by theatre, row by row: a day's cells are a whole row (0, 60) each;
// a day row of several holds 24 cells at offset 2k, height 2, the last with the lower line.
std::vector<OtEmptyCell> emptyCells(const std::vector<OperationTheatre>& theatres, const DateTime& start,
                                    const OtCalendarRows& rows);
// The index into emptyCells of the cell under a point of the grid given as column, row and
// sixtieths from the row's top; nothing where no cell lies.
std::optional<std::size_t> cellIndexAt(std::size_t theatreCount, const OtCalendarRows& rows, int column, int row,
                                       int sixtieth);
// One block per surgery that has a planned start and a listed theatre, theatre by theatre, day by
// day, each day's by planned start. A day: row = hour, offset = minute, height = minutes. Several
// days: row = the surgery's day among the rows (-1 for none), offset = minutes from midnight / 30
// and height = minutes / 30, on the same scale as the cells. A height is never below 1 (a surgery
// without a planned end lies at its start, 1 high).
std::vector<OtSurgeryBlock> blocks(const std::vector<OperationTheatre>& theatres,
                                   const std::vector<std::shared_ptr<Surgery>>& surgeries, const OtCalendarRows& rows);
} // namespace OtCalendarModel

} // namespace his
