/*
 * Generates the grid of days and rooms without any stored state: days() fetches the labels once
 * from roomNumbers() and turns each into a tile() for every day, so all days carry equal tiles.
 * The two text functions format a day for display.
 */
#include "core/appointment/room_occupancy.h"

#include "core/base/date_extensions.h"
#include "core/store/translator.h"

namespace his::RoomOccupancy {

std::vector<QString> roomNumbers() {
    static const QString base[] = {QStringLiteral("201"), QStringLiteral("202"), QStringLiteral("203"),
                                   QStringLiteral("204"), QStringLiteral("205"), QStringLiteral("206")};
    std::vector<QString> out;
    out.reserve(24);
    // Six labels in four rounds give the 24 reserved above. Labels repeat, so a label does not
    // identify a single tile.
    for (int round = 0; round < 4; ++round)
        for (const QString& room : base) out.push_back(room);
    return out;
}

RoomOccupancyTile tile(const QString& room) {
    RoomOccupancyTile t;
    t.label = room;
    // With four rounds of labels, each day has four selected tiles and four unavailable ones.
    t.selected = room == u"204";
    t.unavailable = room == u"206";
    // The counts are filled for "206" as well; shownOccupied() and shownCapacity() turn them into
    // 0.
    t.occupied = kOccupied;
    t.capacity = kCapacity;
    return t;
}

std::vector<RoomOccupancyDay> days(const DateTime& start) {
    const std::vector<QString> rooms = roomNumbers();
    std::vector<RoomOccupancyDay> out;
    out.reserve(kDayCount);
    for (int i = 0; i < kDayCount; ++i) {
        RoomOccupancyDay day{start.addDays(i), {}};
        day.rooms.reserve(rooms.size());
        for (const QString& room : rooms) day.rooms.push_back(tile(room));
        out.push_back(std::move(day));
    }
    return out;
}

QString headerDateText(const DateTime& start) {
    // The day pattern of the interface language; the Mongolian one where a table lacks it.
    return QString::fromStdString(
        DateTimeFormatting::formatPattern(start, translatedPattern("Date_pattern_day", "MM-р сарын dd, yyyy")));
}

QString dayText(const DateTime& day) {
    return QString::fromStdString(DateTimeFormatting::formatPattern(day, "yyyy.MM.dd"));
}

} // namespace his::RoomOccupancy
