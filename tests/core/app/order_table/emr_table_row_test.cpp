// The order table's cells: the builder of a record's cells and its line form, a row's text form
// and the map readers of the line forms.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/order_table/emr_table_row.h"

namespace his {
namespace {

namespace HIS_LOCAL {
// Keeps only the texts; flex and colour are checked separately on the cells.
std::vector<std::string> texts(const std::vector<EmrTableRowItem>& cells) {
    std::vector<std::string> out;
    for (const auto& c : cells) out.push_back(c.text);
    return out;
}
} // namespace HIS_LOCAL

TEST(EmrTableRow, CellsAfterTheFirstBeginWithABlankAndTheLineJoinsThemWithTheMarker) {
    struct Case {
        std::vector<std::string> added;
        std::vector<std::string> cells;
        std::string line;
    };
    // The blank belongs to the cell and the marker to the line. Two empty texts therefore give the
    // cells "" and " ", and the line "#SPACE# ".
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, {"a", " b", " c"}, "a#SPACE# b#SPACE# c"},
        {{""}, {""}, ""},
        {{"no marker, one cell"}, {"no marker, one cell"}, "no marker, one cell"},
        {{"", ""}, {"", " "}, "#SPACE# "},
        {{"Цэнд", "Бат"}, {"Цэнд", " Бат"}, "Цэнд#SPACE# Бат"},
        // A text holding the marker stays one cell.
        {{"a#SPACE#b", "c"}, {"a#SPACE#b", " c"}, "a#SPACE#b#SPACE# c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EmrTableCells built;
        for (const auto& text : c.added) built.add(text);
        // The line is read first, because items() below is called on the moved builder and may
        // take its cells.
        EXPECT_EQ(built.line(), c.line);
        const auto cells = std::move(built).items();
        EXPECT_EQ(HIS_LOCAL::texts(cells), c.cells);
        for (const auto& cell : cells) {
            // A text added without further arguments gets flex 1 and no colour of its own.
            EXPECT_EQ(cell.flex, 1);
            EXPECT_FALSE(cell.color.has_value());
        }
    }
    EXPECT_TRUE(EmrTableCells().items().empty());
    EXPECT_EQ(EmrTableCells().line(), "");
}

TEST(EmrTableRow, ARowReadsAsItsCellsJoinedWithABlank) {
    EmrTableModelRowLocal row;
    EXPECT_EQ(row.text(), "");
    row.cells = EmrTableCells().add("Mar 04 2025").add("Dr. Bat").add("(2 items)").items();
    // Two blanks stand between the texts: one is the join's, the other already begins each cell
    // after the first.
    EXPECT_EQ(row.text(), "Mar 04 2025  Dr. Bat  (2 items)");
    // A line with fewer cells than its neighbours still makes its row.
    row.cells = EmrTableCells().add("only").items();
    EXPECT_EQ(row.text(), "only");
}

TEST(EmrTableRow, LineFormsReadTextsNumbersAndLocalDatesOfNestedMaps) {
    // A dotted path steps into nested maps. Numbers become text, while a list, a null on the way
    // or a source that is no map gives an empty text.
    const Json map = Json::parse(R"({"service":{"code":"L1","price":12.5,"tags":["x"]},"priority":3,
        "scheduledDate":"2025-03-04T09:05:00","bad":"soon","creatorUser":null})");
    EXPECT_EQ(lineText(map, "service.code"), "L1");
    EXPECT_EQ(lineText(map, "service.price"), "12.5");
    EXPECT_EQ(lineText(map, "priority"), "3");
    EXPECT_EQ(lineText(map, "service.tags"), "");
    EXPECT_EQ(lineText(map, "creatorUser.fullName"), "");
    EXPECT_EQ(lineText(Json::array(), "id"), "");
    // The unzoned text is taken as local time, so 09:05 comes out unshifted in whatever zone the
    // test runs. A text that is no date and a missing key both give an empty result.
    EXPECT_EQ(lineDate(map, "scheduledDate", "MMM dd yyyy"), "Mar 04 2025");
    EXPECT_EQ(lineDate(map, "scheduledDate", "HH:mm"), "09:05");
    EXPECT_EQ(lineDate(map, "bad", "HH:mm"), "");
    EXPECT_EQ(lineDate(map, "missing", "HH:mm"), "");
}

} // namespace
} // namespace his
