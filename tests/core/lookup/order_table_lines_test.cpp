// The cells of the records the order table lists: laboratory and radiology orders, order lines
// and queue entries, with missing values giving empty HIS_LOCAL::texts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/appointment/appointment_slot.h"
#include "core/lab/lab_order_lines.h"
#include "core/orders/order_detail_lines.h"
#include "core/radiology/radiology_order_lines.h"
#include "core/store/asset_root.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {
namespace {

namespace HIS_LOCAL {
// Keeps the order and number of the cells, so comparing the result also checks how many cells a
// record gives.
std::vector<std::string> texts(const std::vector<EmrTableRowItem>& cells) {
    std::vector<std::string> out;
    for (const auto& c : cells) out.push_back(c.text);
    return out;
}
} // namespace HIS_LOCAL

// Collects each cell's flex, its share of the row's width, in cell order.
std::vector<int> weights(const std::vector<EmrTableRowItem>& cells) {
    std::vector<int> out;
    for (const auto& c : cells) out.push_back(c.flex);
    return out;
}

TEST(OrderTableLines, ARadiologyOrderGivesSixCells) {
    const auto order = RadiologyOrder::fromJson(Json::parse(R"({"priority":"S","status":"CANCELLED",
        "service":{"code":"X1","name":"Chest X-ray"},"scheduledDate":"2025-03-04T09:05:00",
        "creatorUser":{"fullName":"Bat Dorj"}})"));
    const auto cells = toStringLineList(order);
    // Codes are turned into display texts (S into STAT, CANCELLED into Cancelled), and the time
    // 09:05 is dropped from the scheduled date.
    EXPECT_EQ(HIS_LOCAL::texts(cells), (std::vector<std::string>{"STAT", "X1", "Chest X-ray", "Cancelled", "Mar 04 2025", "Bat Dorj"}));
    EXPECT_EQ(weights(cells), (std::vector<int>{1, 1, 2, 1, 1, 1}));
    // A priority or status that has no display text gives an empty cell, not the raw code, and the
    // row still has six cells so the columns stay aligned.
    EXPECT_EQ(HIS_LOCAL::texts(toStringLineList(RadiologyOrder::fromJson(Json::parse(R"({"priority":"Z","status":"NEW"})")))),
              (std::vector<std::string>(6, "")));
}

TEST(OrderTableLines, ALaboratoryOrderWithoutSpecimenIsADraftAndWithoutDateHasNoDay) {
    // Here the priority is absent rather than unknown, and the laboratory row then reads Routine.
    const auto cells = toStringLineList(LabMainOrder::fromJson(Json::parse(R"({"service":{"code":"L1"}})")));
    EXPECT_EQ(HIS_LOCAL::texts(cells), (std::vector<std::string>{"Routine", "L1", "", "Draft", "", "", ""}));
    EXPECT_EQ(weights(cells), (std::vector<int>{1, 1, 2, 1, 1, 1, 1}));
    for (const auto& cell : cells) EXPECT_FALSE(cell.color.has_value());
    // One scheduledDate feeds two cells: the day goes to index 4 and the time of day to index 6.
    const auto scheduled =
        toStringLineList(LabMainOrder::fromJson(Json::parse(R"({"scheduledDate":"2025-03-04T16:40:00"})")));
    EXPECT_EQ(scheduled[4].text, "Mar 04 2025");
    EXPECT_EQ(scheduled[6].text, "16:40");
}

TEST(OrderTableLines, ALaboratoryOrdersStatusShowsInTheInterfaceLanguage) {
    setAssetRoot({});
    // The expected texts below depend on the loaded languages, so the test stops here if loading
    // fails.
    ASSERT_TRUE(UtilsLocalization::initLanguages());
    // The shown text follows the id and the interface language, not the names sent along:
    // $received has no nameEn, yet English shows Received.
    const struct {
        const char* language;
        const char* status;
        const char* shown;
    } cases[] = {
        {"en", R"({"id":"$analyzed","nameMn":"хийсэн","nameEn":"analyzed"})", "Analyzed"},
        {"mn", R"({"id":"$analyzed","nameMn":"хийсэн","nameEn":"analyzed"})", "Шинжилсэн"},
        {"en", R"({"id":"$received","nameMn":"хүлээн авсан"})", "Received"},
        {"mn", R"({"id":"$received","nameMn":"хүлээн авсан"})", "Хүлээн авсан"},
        {"en", R"({"id":"$confirmbegin","nameMn":"баталгаажуулж эхэлсэн"})", "Confirmation begun"},
        // Without an id the vocabulary knows, the status keeps the server's name.
        {"en", R"({"nameMn":"захиалсан"})", "Захиалсан"},
    };
    for (const auto& c : cases) {
        Translator::instance().setLanguage(c.language);
        // Reset after the language switch and before the row is made, so that no row leans on
        // status tables used by the one before.
        resetStatusTables();
        const auto order = LabMainOrder::fromJson(Json{{"specimen", Json{{"status", Json::parse(c.status)}}}});
        EXPECT_EQ(toStringLineList(order)[3].text, c.shown) << c.language << " " << c.status;
    }
    // The translator is shared by the whole process, so later tests must not inherit this test's
    // last language or its texts.
    Translator::instance().clear();
    Translator::instance().setLanguage("en");
    resetStatusTables();
}

TEST(OrderTableLines, AnOrderLineIsItsSummarySplitAtTheCellMarker) {
    // The summary is date, service code, name and payment status joined by ", ", and missing parts
    // leave their separators behind. A name holding the marker splits the line: "CBC#SPACE#panel"
    // ends the first cell at CBC and starts the second with "panel, PAID". An empty order still
    // gives one cell.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {R"({"dateCreated":"2024-03-05T09:05:00","service":{"code":"LAB01"},"serviceName":"CBC","paymentStatus":"PAID"})",
         {"2024-03-05, LAB01, CBC, PAID"}},
        {R"({"dateCreated":"2024-03-05T09:05:00","serviceName":"CBC","paymentStatus":"PAID"})", {"2024-03-05, , CBC, PAID"}},
        {R"({"serviceName":"CBC#SPACE#panel","paymentStatus":"PAID"})", {", , CBC", "panel, PAID"}},
        {"{}", {", , , "}},
    };
    for (const auto& [json, texts] : cases) {
        const auto cells = toStringLineList(OrderDetails::fromJson(Json::parse(json)));
        EXPECT_EQ(HIS_LOCAL::texts(cells), texts) << json;
        // The parentheses matter: they make one weight of 1 per expected cell, whereas braces
        // would make a two-element list.
        EXPECT_EQ(weights(cells), std::vector<int>(texts.size(), 1)) << json;
    }
}

TEST(OrderTableLines, AQueueEntryGivesSixCellsOfWeightOne) {
    const auto entry = QueueEntry::fromJson(Json::parse(R"({"id":"q1","status":"IN_SERVICE","priority":12,
        "checkInAt":"2025-03-04T09:05:00","service":{"code":"S1","name":"Dental"},"basedOnId":"a1"})"));
    EXPECT_EQ(entry.basedOnId, "a1");
    const auto cells = entry.toStringLineList();
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0].text, "S1");
    // The summary puts a space after each marker and the split keeps it, so each checked cell
    // after the first starts with a space, and one without a value is a lone space.
    EXPECT_EQ(cells[1].text, " Dental");
    EXPECT_EQ(cells[3].text, " Mar 04 2025");
    EXPECT_EQ(cells[4].text, " ");
    EXPECT_EQ(cells[5].text, " 12");
    EXPECT_EQ(weights(cells), std::vector<int>(6, 1));
    // Five markers separate six cells, so even an empty entry keeps the row's shape.
    EXPECT_EQ(QueueEntry::fromJson(Json::object()).toStringLine(), "#SPACE# #SPACE# #SPACE# #SPACE# #SPACE# ");
}

} // namespace
} // namespace his
