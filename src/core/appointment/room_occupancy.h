#pragma once

// The room-occupancy page's fixed sample: ten days from a start day, each with the same 24 rooms.

#include <vector>

#include <QString>

#include "core/base/date_time.h"

namespace his {

// One room tile: its label, its look and its counts.
struct RoomOccupancyTile {
    QString label;
    bool selected = false;
    bool unavailable = false;
    int occupied = 0;
    int capacity = 0;

    // An unavailable room shows 0 of 0.
    int shownOccupied() const { return unavailable ? 0 : occupied; }
    int shownCapacity() const { return unavailable ? 0 : capacity; }
};

struct RoomOccupancyDay {
    DateTime day;
    std::vector<RoomOccupancyTile> rooms;
};

namespace RoomOccupancy {

inline constexpr int kDayCount = 10;
inline constexpr int kOccupied = 17;
inline constexpr int kCapacity = 50;

// "201" .. "206", four times over.
std::vector<QString> roomNumbers();
// The tile of one room: "204" selected, "206" unavailable, each 17 of 50.
RoomOccupancyTile tile(const QString& room);
// The start day and the nine days after it, each with every room's tile in order.
std::vector<RoomOccupancyDay> days(const DateTime& start);

// The day in the interface language's day pattern ("MM-р сарын dd, yyyy" in Mongolian, "MMM dd,
// yyyy" in English), and "yyyy.MM.dd".
QString headerDateText(const DateTime& start);
QString dayText(const DateTime& day);

} // namespace RoomOccupancy

} // namespace his
