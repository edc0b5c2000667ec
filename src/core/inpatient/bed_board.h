#pragma once

// The bed board's arithmetic: the order of a ward's rooms, the beds grouped by room with the size
// of each room's grid, the cells of a room's grid, the status menu of a bed and the texts of a
// bed card. Pure functions; ErBedManagementProvider and the board's widgets use them.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/base_filter.h"
#include "core/directory/location.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"

namespace his {

// One room of the board: its beds in reply order and the largest row and column among them.
struct BedsWithLocation {
    Location location;
    std::vector<BedPatient> beds;
    int columnCount = 0;
    int rowCount = 0;
};

// Rooms whose name is no whole number first, in the order given, then the numbered ones by their
// number: "10", "2", "B", "1" give B, 1, 2, 10.
std::vector<Location> sortRooms(std::vector<Location> rooms);

// Each room of `rooms` (in that order) with the beds whose locationId is its id; a bed of no listed
// room is left out.
std::vector<BedsWithLocation> groupBeds(const std::vector<Location>& rooms, std::vector<BedPatient> beds);

// The board's status filter: index 0 is every bed, 1..5 one status each.
inline constexpr std::array<std::string_view, 6> kBedTabStatuses{"ALL",      "AVAILABLE", "OCCUPIED",
                                                                "MAINTENANCE", "CLEANING", "RESERVED"};
// The tab's label key for each entry of kBedTabStatuses.
inline constexpr std::array<const char*, 6> kBedTabTextKeys{"All",         "Available", "Occupied",
                                                            "Maintenance", "Cleaning",  "Reserved"};
bool bedShownOnTab(const BedPatient& bed, int tab);

// A room's grid: rowCount x columnCount cells in rows, each the index of the bed drawn there in
// BedsWithLocation::beds or -1 for an empty placeholder. The size comes from every bed of the room;
// only beds shown on `tab` fill cells; a bed at row or column 0 is never drawn and of two beds on
// one cell the first is.
struct BedGrid {
    static constexpr int kCellWidth = 170;  // a card and its gap
    static constexpr int kMinBlockSide = 200;

    int rows = 0;
    int columns = 0;
    std::vector<int> cells;

    int at(int row, int column) const { return cells[static_cast<std::size_t>(row * columns + column)]; }
    int placeholders() const;
    int blockWidth() const;
};
BedGrid bedGrid(const BedsWithLocation& room, int tab = 0);

// One choice of a bed's status menu: its label key and the value chosen ("admit", or the status
// to send).
struct BedMenuItem {
    const char* labelKey;
    std::string_view value;
    bool operator==(const BedMenuItem& o) const { return std::string_view(labelKey) == o.labelKey && value == o.value; }
};
inline constexpr std::string_view kAdmitChoice = "admit";
// The menu of a bed in that status; none for "OCCUPIED" or a word outside the vocabulary.
std::vector<BedMenuItem> bedMenuItems(std::string_view status);

// The label key of a bed's status on its card ("Available", "Maintenance", "Cleaning",
// "Reserved", "Occupied"); empty for a word outside the vocabulary, which shows as it came.
const char* bedStatusTextKey(BedStatus status);

// The rooms of a ward (not its stores): parentId the ward, type "ROOM", 100 of page 0.
BaseFilter wardRoomSearch(const std::string& wardId);

// The wards of a board's kind: baseType the kind in upper case, type "WARD", 100 of page 0.
BaseFilter wardSearch(BedListType type);

// Every bed tag: no terms, 100 of page 0.
BaseFilter bedTagSearch();
// A bed update that sets only the tag.
UpdateBodyBed bedTagChange(std::string tagId);

// The base type an admission from a board of that kind is made with.
std::string admissionBaseType(BedListType type);

// The status counters in the order of kBedTabStatuses.
using BedStatusCounts = std::array<int, 6>;
BedStatusCounts countBedStatuses(const std::vector<BedsWithLocation>& rooms);
// The counter index of a status word; -1 outside the vocabulary.
int bedStatusCounter(std::string_view status);

} // namespace his
