// The bed board's arithmetic: room order, grouping, a room's grid, the status menus and counters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/directory/location.h"
#include "core/inpatient/bed_board.h"
#include "core/inpatient/inpatient_records.h"

using namespace his;

namespace bed_board_test {

// The name is optional because sorting is tested with a missing name as well as with an empty one.
Location room(std::string id, std::optional<std::string> name) {
    Location out;
    out.id = std::move(id);
    out.name = std::move(name);
    return out;
}

// Row and column count from 1, as the grid tests show; the status is free text, so unknown codes
// can be tried.
his::BedPatient bed(std::string id, std::string roomId, int row, int column, std::string status = "AVAILABLE") {
    his::BedPatient out;
    out.id = std::move(id);
    out.locationId = std::move(roomId);
    out.locationRow = row;
    out.locationColumn = column;
    out.status = std::move(status);
    return out;
}

std::vector<std::string> names(const std::vector<Location>& rooms) {
    std::vector<std::string> out;
    // A missing name is shown as "-" to keep it apart from an empty name in the expected lists.
    for (const Location& r : rooms) out.push_back(r.name.value_or("-"));
    return out;
}

TEST(BedBoard, RoomsWithoutANumberComeFirstThenTheNumbersInOrder) {
    // Numbers are compared by value: sorted as text, "10" would come before "2".
    EXPECT_EQ(names(sortRooms({room("a", "10"), room("b", "2"), room("c", "B"), room("d", "1")})),
              (std::vector<std::string>{"B", "1", "2", "10"}));
    // The whole name has to be a number, so "1a" counts as having none. The rooms without a number
    // keep the order they were given in: missing, "1a", empty.
    EXPECT_EQ(names(sortRooms({room("a", "3"), room("b", std::nullopt), room("c", "1a"), room("d", "")})),
              (std::vector<std::string>{"-", "1a", "", "3"}));
}

TEST(BedBoard, BedsGoToTheirRoomsWhichTakeTheLargestRowAndColumn) {
    // Room r1 holds beds at (1,1) and (2,3), so it takes 2 rows and 3 columns. Bed b4 names a room
    // that is not listed: it is dropped, and its 9 by 9 position enlarges no room.
    const auto rooms = groupBeds({room("r1", "1"), room("r2", "2")},
                                 {bed("b1", "r1", 1, 1), bed("b2", "r2", 1, 2), bed("b3", "r1", 2, 3), bed("b4", "elsewhere", 9, 9)});
    ASSERT_EQ(rooms.size(), 2u);
    ASSERT_EQ(rooms[0].beds.size(), 2u);
    EXPECT_EQ(*rooms[0].beds[1].id, "b3");
    EXPECT_EQ(rooms[0].rowCount, 2);
    EXPECT_EQ(rooms[0].columnCount, 3);
    EXPECT_EQ(rooms[1].rowCount, 1);
    EXPECT_EQ(rooms[1].columnCount, 2);
}

TEST(BedBoard, ARoomGridHasPlaceholdersWhereNoShownBedSits) {
    const auto rooms = groupBeds({room("r1", "1")}, {bed("b1", "r1", 1, 1), bed("b2", "r1", 2, 3, "OCCUPIED")});
    const BedGrid grid = bedGrid(rooms[0]);
    EXPECT_EQ(grid.rows, 2);
    EXPECT_EQ(grid.columns, 3);
    // Two rows of three make 6 cells, and two of them hold beds.
    EXPECT_EQ(grid.placeholders(), 4);
    EXPECT_EQ(grid.blockWidth(), 510);
    // Cells are addressed from 0, so the bed at row 2, column 3 is found at (1, 2). The value is
    // the bed's index in the room's list, not its id.
    EXPECT_EQ(grid.at(0, 0), 0);
    EXPECT_EQ(grid.at(1, 2), 1);

    // On the "OCCUPIED" tab the free bed's cell stays an empty placeholder.
    const BedGrid occupied = bedGrid(rooms[0], 2);
    // Filtering hides beds but does not shrink the grid: one bed in 6 cells leaves 5. The shown
    // bed keeps index 1, its place in the unfiltered list.
    EXPECT_EQ(occupied.placeholders(), 5);
    EXPECT_EQ(occupied.at(1, 2), 1);
}

TEST(BedBoard, ABedOffTheGridOrOnATakenCellIsNotDrawnAndAnEmptyRoomIsStillABlock) {
    const auto rooms = groupBeds({room("r1", "1"), room("r2", "2")},
                                 {bed("b1", "r1", 1, 1), bed("b2", "r1", 1, 1), bed("b3", "r1", 0, 1)});
    const BedGrid grid = bedGrid(rooms[0]);
    // Bed b2 shares the cell of b1, and the first one listed keeps it. Bed b3 has row 0, which is
    // before the first row. What remains is a single cell holding index 0.
    EXPECT_EQ(grid.cells, (std::vector<int>{0}));
    const BedGrid empty = bedGrid(rooms[1]);
    EXPECT_EQ(empty.cells.size(), 0u);
    EXPECT_EQ(empty.blockWidth(), 200);
}

// Each item pairs a text key with the value it triggers; "admit" is an action, the others are the
// new status. The order of the items is compared too. Matching is exact, so "available" in small
// letters gets an empty menu, just as an unknown or an occupied status does.
TEST(BedBoard, TheStatusMenuOfEachStatus) {
    const struct {
        const char* status;
        std::vector<BedMenuItem> items;
    } cases[] = {
        {"AVAILABLE", {{"Admit", "admit"}, {"To_maintenance", "MAINTENANCE"}, {"To_cleaning", "CLEANING"}, {"To_reserved", "RESERVED"}}},
        {"MAINTENANCE", {{"To_available", "AVAILABLE"}, {"To_cleaning", "CLEANING"}}},
        {"CLEANING", {{"To_available", "AVAILABLE"}, {"To_maintenance", "MAINTENANCE"}}},
        {"RESERVED", {{"To_available", "AVAILABLE"}}},
        {"OCCUPIED", {}},
        {"BROKEN", {}},
        {"available", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(bedMenuItems(c.status), c.items) << c.status;
}

TEST(BedBoard, CountersCountEveryBedUnderAllAndKnownStatusesUnderTheirOwn) {
    const auto rooms = groupBeds({room("r1", "1")}, {bed("b1", "r1", 1, 1), bed("b2", "r1", 1, 2, "CLEANING"),
                                                     bed("b3", "r1", 1, 3, "BROKEN"), bed("b4", "r1", 2, 1)});
    // The first figure counts all 4 beds, the second the 2 available ones, the fifth the one being
    // cleaned. "BROKEN" has no counter of its own, so the separate counters add up to 3.
    EXPECT_EQ(countBedStatuses(rooms), (BedStatusCounts{4, 2, 0, 0, 1, 0}));
}

TEST(BedBoard, AStatusOtherThanOccupiedShowsItsOwnLabelAndAdmissionsKeepTheirKind) {
    EXPECT_STREQ(bedStatusTextKey(BedStatus::Maintenance), "Maintenance");
    EXPECT_STREQ(bedStatusTextKey(BedStatus::Cleaning), "Cleaning");
    EXPECT_STREQ(bedStatusTextKey(BedStatus::Reserved), "Reserved");
    EXPECT_STREQ(bedStatusTextKey(BedStatus::Available), "Available");
    // An unknown status gives an empty string, not a null pointer, which EXPECT_STREQ would tell
    // apart.
    EXPECT_STREQ(bedStatusTextKey(BedStatus::Unknown), "");
    EXPECT_EQ(admissionBaseType(BedListType::Icu), "ICU");
    EXPECT_EQ(admissionBaseType(BedListType::Ipd), "IPD");
    // An admission from the emergency list is made as "IPD", although the bed dashboard asks for
    // its figures with "EMERGENCY".
    EXPECT_EQ(admissionBaseType(BedListType::Emergency), "IPD");
}

} // namespace bed_board_test
