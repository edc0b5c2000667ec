/*
 * Works out what the bed board shows from the records passed in and keeps no state between calls.
 * groupBeds() preserves the order of the rooms it gets, so they have to be sorted before it runs,
 * and the room sizes it measures are what bedGrid() lays out. Tabs and status counters share the
 * index of kBedTabStatuses, so a change to that array's order moves both. The remaining functions
 * give a status its menu and label and prepare the searches and the tag update.
 */
#include "core/inpatient/bed_board.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>
#include <utility>

namespace his {
namespace {
namespace HIS_LOCAL {

// The room's name read as a whole number, or nothing.
std::optional<long long> roomNumber(const Location& room) {
    if (!room.name || room.name->empty()) return std::nullopt;
    const std::string& name = *room.name;
    long long n = 0;
    // The whole name has to be consumed: "12A" stops at the letter and " 12" fails on the blank,
    // so both count as unnumbered, as does a number too large for long long.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return n;
}

} // namespace HIS_LOCAL
} // namespace

std::vector<Location> sortRooms(std::vector<Location> rooms) {
    // A stable sort keeps unnumbered rooms in the order given, and also rooms of equal number such
    // as "2" and "02".
    std::stable_sort(rooms.begin(), rooms.end(), [](const Location& a, const Location& b) {
        const auto na = HIS_LOCAL::roomNumber(a);
        const auto nb = HIS_LOCAL::roomNumber(b);
        // True only when the first room alone lacks a number. Two unnumbered rooms compare false
        // both ways, which the strict ordering demanded by the sort needs.
        if (!na || !nb) return !na && nb;
        return *na < *nb;
    });
    return rooms;
}

std::vector<BedsWithLocation> groupBeds(const std::vector<Location>& rooms, std::vector<BedPatient> beds) {
    std::vector<BedsWithLocation> out;
    out.reserve(rooms.size());
    std::unordered_map<std::string, std::size_t> byId;
    for (const Location& room : rooms) {
        // With a repeated id the first room keeps it and receives the beds. A room without an id
        // still gets its entry, which stays empty.
        if (room.id) byId.emplace(*room.id, out.size());
        out.push_back(BedsWithLocation{room, {}, 0, 0});
    }
    for (BedPatient& bed : beds) {
        if (!bed.locationId) continue;
        const auto found = byId.find(*bed.locationId);
        if (found == byId.end()) continue;
        BedsWithLocation& room = out[found->second];
        // The size is read before the bed is moved away below. Beds at row 1, column 1 and row 2,
        // column 3 make a grid of 2 rows by 3 columns.
        room.columnCount = std::max(room.columnCount, static_cast<int>(bed.locationColumn));
        room.rowCount = std::max(room.rowCount, static_cast<int>(bed.locationRow));
        room.beds.push_back(std::move(bed));
    }
    return out;
}

bool bedShownOnTab(const BedPatient& bed, int tab) {
    // Tab 0 and an index outside the array both show every bed, so the lookup below stays in
    // range.
    if (tab <= 0 || tab >= static_cast<int>(kBedTabStatuses.size())) return true;
    return bed.status && *bed.status == kBedTabStatuses[static_cast<std::size_t>(tab)];
}

int BedGrid::placeholders() const { return static_cast<int>(std::count(cells.begin(), cells.end(), -1)); }

int BedGrid::blockWidth() const { return std::max(columns * kCellWidth, kMinBlockSide); }

BedGrid bedGrid(const BedsWithLocation& room, int tab) {
    BedGrid grid;
    grid.rows = std::max(room.rowCount, 0);
    grid.columns = std::max(room.columnCount, 0);
    grid.cells.assign(static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.columns), -1);
    for (std::size_t i = 0; i < room.beds.size(); ++i) {
        const BedPatient& bed = room.beds[i];
        if (bed.locationRow < 1 || bed.locationColumn < 1 || !bedShownOnTab(bed, tab)) continue;
        // Rows and columns count from 1: in a grid of 3 columns, row 2, column 1 is cell (2 - 1) *
        // 3 + 1 - 1 = 3. The index stays inside the cells only while the room's counts cover its
        // beds, as groupBeds() makes them.
        const std::size_t cell = static_cast<std::size_t>((bed.locationRow - 1) * grid.columns + bed.locationColumn - 1);
        // A bed hidden by the tab was skipped above and holds no cell, so a shown bed at the same
        // place can still take it.
        if (grid.cells[cell] == -1) grid.cells[cell] = static_cast<int>(i);
    }
    return grid;
}

std::vector<BedMenuItem> bedMenuItems(std::string_view status) {
    switch (fromWire<BedStatus>(status)) {
    case BedStatus::Available:
        return {{"Admit", kAdmitChoice},
                {"To_maintenance", "MAINTENANCE"},
                {"To_cleaning", "CLEANING"},
                {"To_reserved", "RESERVED"}};
    case BedStatus::Maintenance: return {{"To_available", "AVAILABLE"}, {"To_cleaning", "CLEANING"}};
    case BedStatus::Cleaning: return {{"To_available", "AVAILABLE"}, {"To_maintenance", "MAINTENANCE"}};
    case BedStatus::Reserved: return {{"To_available", "AVAILABLE"}};
    case BedStatus::Occupied:
    case BedStatus::Unknown: break;
    }
    return {};
}

const char* bedStatusTextKey(BedStatus status) {
    switch (status) {
    case BedStatus::Available: return "Available";
    case BedStatus::Occupied: return "Occupied";
    case BedStatus::Maintenance: return "Maintenance";
    case BedStatus::Cleaning: return "Cleaning";
    case BedStatus::Reserved: return "Reserved";
    case BedStatus::Unknown: break;
    }
    return "";
}

BaseFilter wardRoomSearch(const std::string& wardId) {
    BaseFilter filter;
    filter.setFilterAnd("parentId", "EQ", Json(wardId));
    // A ward's stores sit under it too.
    filter.setFilterAnd("type", "EQ", Json("ROOM"));
    filter.setRange(100, 0);
    return filter;
}

BaseFilter wardSearch(BedListType type) {
    BaseFilter filter;
    filter.setFilterAnd("baseType", "EQ", Json(bedListBaseType(type)));
    filter.setFilterAnd("type", "EQ", Json("WARD"));
    filter.setRange(100, 0);
    return filter;
}

BaseFilter bedTagSearch() {
    BaseFilter filter;
    filter.setRange(100, 0);
    return filter;
}

UpdateBodyBed bedTagChange(std::string tagId) {
    UpdateBodyBed body;
    body.bedTagid = std::move(tagId);
    return body;
}

std::string admissionBaseType(BedListType type) {
    // The server admits emergency patients to a bed as inpatients.
    return type == BedListType::Icu ? "ICU" : "IPD";
}

int bedStatusCounter(std::string_view status) {
    // Starts after "ALL", so a bed whose status is that word is not taken for the total's counter.
    for (std::size_t i = 1; i < kBedTabStatuses.size(); ++i)
        if (kBedTabStatuses[i] == status) return static_cast<int>(i);
    return -1;
}

BedStatusCounts countBedStatuses(const std::vector<BedsWithLocation>& rooms) {
    BedStatusCounts counts{};
    for (const BedsWithLocation& room : rooms) {
        for (const BedPatient& bed : room.beds) {
            // Counter 0 takes every bed, even one without a known status, so the others may add up
            // to less: two available, one occupied and one without a status give 4, 2, 1, 0, 0, 0.
            ++counts[0];
            const int counter = bed.status ? bedStatusCounter(*bed.status) : -1;
            if (counter > 0) ++counts[static_cast<std::size_t>(counter)];
        }
    }
    return counts;
}

} // namespace his
