#pragma once

// The rows of the clinical record's order table: cells with a width weight and an optional
// colour, rows with their children, and the builder of a record's cells of weight 1.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include "core/base/json.h"

namespace his {

// One cell of a clinical-record table row: its text and flex weight (1, 2 or 3), and the
// colour of its text when it has one of its own (ARGB).
struct EmrTableRowItem {
    std::string text;
    int flex = 1;
    std::optional<std::uint32_t> color;
};

// How a row is drawn: as a record's row, or as the title of a group of rows.
enum class EmrTableRowStyle { title };

// One display row of an order-table section.
struct EmrTableModelRowLocal {
    std::vector<EmrTableRowItem> cells;
    std::optional<std::string> id;  // "" for a record without one; nothing for a detail row
    std::vector<EmrTableModelRowLocal> children;
    std::optional<EmrTableRowStyle> style;

    // The cells' texts joined with a blank.
    std::string text() const;
};

// The marker between the cells of a record's line form.
inline constexpr std::string_view kEmrTableCellMarker = "#SPACE#";

// A line form split at every marker, each piece a cell of weight 1.
std::vector<EmrTableRowItem> splitEmrTableLine(std::string_view line);

// A record's cells of weight 1, added one by one. Every cell after the first begins with a
// blank, as in the record's line form, where the cells are joined by "#SPACE# ".
class EmrTableCells {
public:
    EmrTableCells& add(std::string_view text);
    const std::vector<EmrTableRowItem>& items() const& { return items_; }
    std::vector<EmrTableRowItem> items() && { return std::move(items_); }
    // The line form: the cells joined by the marker.
    std::string line() const;

private:
    std::vector<EmrTableRowItem> items_;
};

// What the line forms of records kept whole read of their maps. `path` is "."-separated
// ("service.code"); a text is given as it is, a number in its text form, anything else as "".
std::string lineText(const Json& map, std::string_view path);
// The ISO-8601 text under `path` in local time, formatted with `pattern`; "" when it does not read.
std::string lineDate(const Json& map, std::string_view path, std::string_view pattern);

} // namespace his
