// The insured patient list on the stub with a fixed clock: the grid's first search and its
// columns, the rows with their status and summed amounts, a new period's new grid and filter,
// and the row menu's audit history.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include <gtest/gtest.h>

#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/lookup/history_providers.h"
#include "core/store/status_tables.h"
#include "support/period_filter.h"
#include "support/grid_screen_fixture.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/table_cells.h"
#include "support/wait_for.h"
#include "ui/billing/emd_patient_list.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/history/audit_history_dialog.h"
#include "ui/common/modal_surface.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

namespace his {
namespace emd_patient_list_test {

using test::StubReply;

// Checks the insured patient grid by its table meta, its cells and the search bodies that reach
// the stub. The fixture shows the screen once the routes are set and waits for the three stubbed
// rows, so each test begins after the first search. Later searches are told apart by their place
// in searches(). The filter object belongs to one grid, which is why a new period is expected to
// bring both a new grid and a clean filter. A history dialog is a window of its own, so teardown
// closes it separately.
constexpr const char* kSearch = "/emd/emdDiagnosis/search";
// Follows from the fixed clock: the period starts as the current day, from 00:00:00 to 23:59:59.
constexpr const char* kToday = "2024-05-01 00:00:00 - 2024-05-01 23:59:59";

// A closed line without a service number, a saved one and a draft.
constexpr const char* kPage = R"({"data":[
    {"id":"c1","dateCreated":"2024-05-01T09:10:00","icdCode":"J18.9","checkUpNum":2,"isComplete":true,
     "totalAmount":100000,"discountAmount":30000,"payedAmount":70000,
     "patient":{"id":"p1","code":"P-100001","name":[{"lastName":"Дорж","firstName":"Бат"}]}},
    {"id":"c2","dateCreated":"2024-05-01T08:05:00","icdCode":"I10","parentServiceNumber":"SN-2",
     "totalAmount":50000,"discountAmount":40000,"payedAmount":10000.5,
     "patient":{"id":"p2","code":"P-100002","name":[{"lastName":"Бат","firstName":"Номин"}]}},
    {"id":"c3","dateCreated":"2024-05-01T07:00:00","icdCode":"K29"}
  ],"totalCount":3,"totalPage":1})";

// The fields of a column that the test compares. An unset width stays distinct from a set one, and
// summed is true when the footer adds the column up.
struct Column {
    int number;
    std::string key;
    std::string label;
    EnumTableColumnType type;
    std::optional<double> width;
    bool summed;
    bool operator==(const Column&) const = default;
};

class EMdPatientListTest : public test::GridScreenFixture<EMdPatientList> {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kPage));
        // The audit is stubbed for c2 alone, which is the second row and the one whose history is
        // opened.
        stub->on("GET", "/emd/emdDiagnosis-audit/entity/audit/c2", StubReply::json(R"({"data":[],"totalCount":0})"));
        showScreen();
        settleLoad();
    }
    void TearDown() override {
        // A modal surface is a top-level window and would outlast the screen, so each visible one
        // is told to leave before the base class takes the rest down.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* surface = qobject_cast<ModalSurface*>(w); surface && surface->isVisible()) surface->leave();
        test::settle();
        GridScreenFixture::TearDown();
    }
    // Three is the number of records in kPage.
    void settleLoad() { waitForRows(3); }
    // Hides the base class's cell() and turns its value into text, which is the form these tests
    // compare.
    QString cell(int row, const std::string& key) const { return GridScreenFixture::cell(row, key).toString(); }
    std::vector<Json> searches() const { return bodiesPostedTo(kSearch); }

    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
};

TEST_F(EMdPatientListTest, TheFirstSearchAsksForTodayNewestFirstSixteenRowsAPage) {
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["filter"], test::dateCreatedBetween(kToday));
    EXPECT_EQ(sent[0]["range"], Json({{"count", 16}, {"page", 0}}));
    // Descending by creation date, so the newest record comes first.
    EXPECT_EQ(sent[0]["sort"], Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));

    const AppTableMeta& meta = table()->holder().meta();
    EXPECT_EQ(meta.type, EnumTableType::basic);
    EXPECT_EQ(meta.rowHeight, 34);
    EXPECT_EQ(meta.itemCount, 16);
    EXPECT_TRUE(meta.showSearch);
    EXPECT_TRUE(meta.showPagination);
    EXPECT_TRUE(meta.showSummary);
    using K = EnumTableColumnType;
    // The numbers are identifiers and not positions: 4 stands after 70, and 2 and 3 after 90. The
    // list is compared in display order. The three amounts are the ones with a total in the
    // summary.
    const std::vector<Column> expected{
        {10, "", "№", K::rowIndex, 50, false},
        {20, "dateCreated", "Date_created", K::datetime, std::nullopt, false},
        {30, "patient/fullName", "Patient", K::string, std::nullopt, false},
        {40, "patient/code", "Patient_ID", K::string, std::nullopt, false},
        {70, "patient/age", "Age", K::string, 50, false},
        {4, "icdCode", "Icd", K::string, 60, false},
        {110, "checkUpNum", "Sequence", K::string, 90, false},
        {80, "parentServiceNumber", "Emd_service_number", K::string, 190, false},
        {90, "totalAmount", "Total_amount", K::currency, 100, true},
        {2, "discountAmount", "Discount_amount", K::currency, 110, true},
        {3, "payedAmount", "Payed_amount", K::currency, 110, true},
        {100, "status", "Status", K::status, std::nullopt, false},
    };
    std::vector<Column> columns;
    // The summary setting is reduced to whether it is a sum, so other summary functions would
    // count as not summed.
    for (const auto& [number, c] : meta.columns)
        columns.push_back({number, c.key, c.label, c.type, c.width, c.summary == TableSummaryFunction::sum});
    EXPECT_EQ(columns, expected);
    // The status is worked out from other fields of the row; the stubbed records have no such
    // field, and the column's search is switched off.
    EXPECT_TRUE(findColumnByKey(meta.columns, "status")->disableSearch);
}

TEST_F(EMdPatientListTest, TheRowsShowTheirPatientsAndTheDerivedStatus) {
    struct Row {
        int row;
        const char* code;
        const char* icd;
        const char* serviceNumber;
        const char* status;
    };
    // A complete line is closed even without a service number.
    const Row cases[] = {
        {0, "P-100001", "J18.9", "", "COMPLETED"},
        {1, "P-100002", "I10", "SN-2", "SAVED"},
        {2, "", "K29", "", "DRAFT"},
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(cell(c.row, ""), QString::number(c.row + 1));
        EXPECT_EQ(cell(c.row, "patient/code"), QString::fromUtf8(c.code));
        EXPECT_EQ(cell(c.row, "icdCode"), QString::fromUtf8(c.icd));
        EXPECT_EQ(cell(c.row, "parentServiceNumber"), QString::fromUtf8(c.serviceNumber));
        // Falls back to the bare code when the map has no label for it.
        EXPECT_EQ(cell(c.row, "status"), statusMap().label(c.status).value_or(QString::fromUtf8(c.status)));
    }
    EXPECT_EQ(cell(0, "checkUpNum"), "2");
    EXPECT_EQ(cell(0, "dateCreated"), "2024-05-01 09:10");
    EXPECT_FALSE(cell(0, "patient/fullName").isEmpty());
}

TEST_F(EMdPatientListTest, ANewPeriodBuildsANewGridWithAFreshFilter) {
    // A term of the first grid's own, as its header search would put it.
    AppTable* before = table();
    // Changes the filter held by this grid in place, so its next fetch sends the period and the
    // term together.
    before->holder().meta().filter->setFilterAnd("icdCode", "LI", Json("%J%"));
    (void)before->holder().fetchData();
    settleLoad();
    ASSERT_EQ(searches().size(), 2u);
    // The first group of the filter now holds two conditions, the period and the icdCode term.
    EXPECT_EQ(searches()[1]["filter"][0].size(), 2u);

    // Only the end moves: a new grid, which searches the new period alone from its first page.
    screen->holder().onChangeDateValue(DateTime::local(2024, 5, 1), DateTime::local(2024, 5, 3));
    settleLoad();
    // Just the addresses are compared; the old grid is not touched after the change.
    EXPECT_NE(table(), before);
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 3u);
    // The end was given as midnight of 3 May and is widened to that day's last second. The full
    // comparison also shows that the icdCode term did not carry over.
    EXPECT_EQ(sent[2]["filter"], test::dateCreatedBetween("2024-05-01 00:00:00 - 2024-05-03 23:59:59"));
    EXPECT_EQ(sent[2]["range"], Json({{"count", 16}, {"page", 0}}));

    // The calendar reports the next day.
    screen->calendar()->stepForward();
    settleLoad();
    // A step of the calendar counts as one change and brings one further search.
    EXPECT_EQ(searches().size(), 4u);
}

TEST_F(EMdPatientListTest, HistoryOpensTheAuditOfTheRow) {
    // Row index 1 is c2, the record whose audit route is stubbed.
    const std::vector<DropdownItem> menu = table()->rowMenuItems(1);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].value.value_or(QString()), QStringLiteral("History"));
    table()->handleRowMenuChoice(1, QStringLiteral("History"));
    // The request is awaited before the dialog is looked for, as both follow from the menu choice.
    ASSERT_TRUE(test::waitFor([&] {
        return !stub->requestsTo("GET", "/emd/emdDiagnosis-audit/entity/audit/c2").empty();
    }, 5000));
    DialogAuditHistory* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<DialogAuditHistory*>(w); d && d->isVisible()) dialog = d;
    // An ASSERT, since the pointer is used on the next line.
    ASSERT_NE(dialog, nullptr);
    // The path is held without a leading slash, while the stub sees the same route with one.
    EXPECT_EQ(dialog->holder().auditPath(), "emd/emdDiagnosis-audit/entity/audit/c2");
    // Lets the audit reply arrive while the dialog is still open, before teardown closes it.
    ASSERT_TRUE(waitForReplies());
}

} // namespace emd_patient_list_test
} // namespace his
