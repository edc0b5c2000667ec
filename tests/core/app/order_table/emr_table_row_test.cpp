// The order table's cells: the "#SPACE#" splitter, a row's text form and the map readers of the
// line forms.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/order_table/emr_table_row.h"

namespace his {
namespace {

namespace HIS_LOCAL {
std::vector<std::string> texts(const std::vector<EmrTableRowItem>& cells) {
    std::vector<std::string> out;
    for (const auto& c : cells) out.push_back(c.text);
    return out;
}
} // namespace HIS_LOCAL

TEST(EmrTableRow, TheLineIsCutAtEveryMarkerIntoCellsOfWeightOne) {
    struct Case {
        std::string line;
        std::vector<std::string> cells;
    };
    const std::vector<Case> cases = {
        {"a#SPACE# b#SPACE# c", {"a", " b", " c"}},
        {"", {""}},
        {"no marker, one cell", {"no marker, one cell"}},
        {"#SPACE#", {"", ""}},
        {"a#SPACE##SPACE#", {"a", "", ""}},
        {"Цэнд#SPACE# Бат", {"Цэнд", " Бат"}},
        {"#SPACE", {"#SPACE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto cells = splitEmrTableLine(c.line);
        EXPECT_EQ(HIS_LOCAL::texts(cells), c.cells);
        for (const auto& cell : cells) {
            EXPECT_EQ(cell.flex, 1);
            EXPECT_FALSE(cell.color.has_value());
        }
    }
}

TEST(EmrTableRow, ARowReadsAsItsCellsJoinedWithABlank) {
    EmrTableModelRowLocal row;
    EXPECT_EQ(row.text(), "");
    row.cells = splitEmrTableLine("Mar 04 2025#SPACE# Dr. Bat#SPACE# (2 items)");
    EXPECT_EQ(row.text(), "Mar 04 2025  Dr. Bat  (2 items)");
    // A line with fewer cells than its neighbours still makes its row.
    row.cells = splitEmrTableLine("only");
    EXPECT_EQ(row.text(), "only");
}

TEST(EmrTableRow, LineFormsReadTextsNumbersAndLocalDatesOfNestedMaps) {
    const Json map = Json::parse(R"({"service":{"code":"L1","price":12.5,"tags":["x"]},"priority":3,
        "scheduledDate":"2025-03-04T09:05:00","bad":"soon","creatorUser":null})");
    EXPECT_EQ(lineText(map, "service.code"), "L1");
    EXPECT_EQ(lineText(map, "service.price"), "12.5");
    EXPECT_EQ(lineText(map, "priority"), "3");
    EXPECT_EQ(lineText(map, "service.tags"), "");
    EXPECT_EQ(lineText(map, "creatorUser.fullName"), "");
    EXPECT_EQ(lineText(Json::array(), "id"), "");
    EXPECT_EQ(lineDate(map, "scheduledDate", "MMM dd yyyy"), "Mar 04 2025");
    EXPECT_EQ(lineDate(map, "scheduledDate", "HH:mm"), "09:05");
    EXPECT_EQ(lineDate(map, "bad", "HH:mm"), "");
    EXPECT_EQ(lineDate(map, "missing", "HH:mm"), "");
}

} // namespace
} // namespace his
