// The room-occupancy sample: ten days from the start, the same 24 rooms with the same counts.
#include <gtest/gtest.h>

#include "core/appointment/room_occupancy.h"
#include "core/store/translator.h"

namespace his {

TEST(RoomOccupancyTest, TenDaysOfTheSameRoomsFromTheStart) {
    // Chosen so that ten days cross both a month and a year end: index 4 is 1 January and index 9
    // is 6 January.
    const DateTime start = DateTime::local(2024, 12, 28, 9, 30);
    const std::vector<RoomOccupancyDay> days = RoomOccupancy::days(start);
    ASSERT_EQ(days.size(), 10u);
    EXPECT_EQ(RoomOccupancy::dayText(days.front().day), "2024.12.28");
    EXPECT_EQ(RoomOccupancy::dayText(days[4].day), "2025.01.01");
    EXPECT_EQ(RoomOccupancy::dayText(days.back().day), "2025.01.06");
    // The header's day in the interface language's pattern.
    const QString language = Translator::instance().language();
    Translator::instance().install("en", {{"Date_pattern_day", "MMM dd, yyyy"}});
    Translator::instance().install("mn", {{"Date_pattern_day", "MM-р сарын dd, yyyy"}});
    Translator::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(RoomOccupancy::headerDateText(start), "Dec 28, 2024");
    Translator::instance().setLanguage(QStringLiteral("mn"));
    EXPECT_EQ(RoomOccupancy::headerDateText(start), "12-р сарын 28, 2024");
    // The translator is one shared instance, so the language saved above is put back; otherwise
    // tests that run later would start in "mn".
    Translator::instance().setLanguage(language);
    UtilsLocalization::initLanguages();

    const QStringList six{"201", "202", "203", "204", "205", "206"};
    for (const RoomOccupancyDay& day : days) {
        ASSERT_EQ(day.rooms.size(), 24u);
        for (std::size_t i = 0; i < day.rooms.size(); ++i) {
            const RoomOccupancyTile& tile = day.rooms[i];
            // Six labels repeat over 24 tiles, so each appears four times a day. Tile 9, for
            // example, is 9 % 6 = 3, label "204", and therefore selected.
            EXPECT_EQ(tile.label, six[int(i % 6)]);
            EXPECT_EQ(tile.selected, tile.label == u"204");
            EXPECT_EQ(tile.unavailable, tile.label == u"206");
            const int shown[] = {tile.shownOccupied(), tile.shownCapacity()};
            // An unavailable room shows 0 of 0 through its shown values, whatever counts the tile
            // itself holds; the other rooms show 17 of 50.
            if (tile.unavailable) {
                EXPECT_EQ(shown[0], 0);
                EXPECT_EQ(shown[1], 0);
            } else {
                EXPECT_EQ(shown[0], 17);
                EXPECT_EQ(shown[1], 50);
            }
        }
    }
}

} // namespace his
