// The paid payment-order list on the stub with a fixed clock: the grid's columns and cells, its
// own settings key, paging through the server, a new period back at page 0, a header search that
// searches at once, and the detail tab a double click opens.
#include <memory>
#include <string>
#include <vector>

#include <QColor>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/billing/billing_records.h"
#include "core/store/color_tables.h"
#include "support/recording_ports.h"
#include "support/grid_screen_fixture.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/billing/payment_order_paid_list.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"

namespace his {
namespace payment_order_paid_list_test {

using test::StubReply;

// Drives the list against a stub that gives the same two-row reply to each search, so the tests
// tell one search from the next by the posted bodies, not by the rows. Showing the screen sends
// the first search, and each later action is followed by a wait for the running total of searches
// before the last body is read. The pinned clock decides the day those bodies ask for.
constexpr const char* kSearch = "/billing/payment-order/search";

// The first id holds a slash and a space so the detail path has something to escape. The second
// order has no patient, creator or ebarimt, which covers blank cells. At 20 rows a page, 41 orders
// fill pages 0 and 1 and leave one for page 2.
constexpr const char* kPage = R"({"data":[
    {"id":"po/1 a","dateCreated":"2024-05-01T09:10:00","status":"PAID","totalAmount":94000.0,
     "ebarimt":{"id":"eb-1","status":"sent"},"creatorUser":{"id":"u1","fullName":"S. Enkhtuya"},
     "patient":{"id":"pat-001","code":"P-100001","firstName":"Bat","lastName":"Dorj"}},
    {"id":"po-2","dateCreated":"2024-05-01T08:05:00","status":"PAID","totalAmount":12500.0}
  ],"totalCount":41,"totalPage":3})";

// The defaulted comparison lets the whole column list be checked in one expectation, order
// included.
struct Column {
    int number;
    std::string key;
    std::string label;
    EnumTableColumnType type;
    bool disableSearch;
    bool operator==(const Column&) const = default;
};

class PaymentOrderPaidListTest : public test::GridScreenFixture<PaymentOrderPaidList> {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The reply must be registered before the screen is shown, because showing it already
        // searches.
        stub->on("POST", kSearch, StubReply::json(kPage));
        showScreen();
        settleSearches(1);
    }
    // The count is the total since the test began, not an increment: SetUp waits for 1, so a
    // test's first action waits for 2.
    void settleSearches(std::size_t count) {
        ASSERT_TRUE(test::waitFor([&] { return searches().size() >= count; }, 5000));
        ASSERT_TRUE(waitForReplies());
        test::settle();
        ASSERT_EQ(rows(), 2);
    }
    std::vector<Json> searches() const { return bodiesPostedTo(kSearch); }

    // As a member it is set before SetUp runs, so the screen opens on the period of 1 May.
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
};

TEST_F(PaymentOrderPaidListTest, TheGridShowsThePaidOrdersUnderItsOwnSettingsKey) {
    const AppTableMeta& meta = table()->holder().meta();
    EXPECT_EQ(meta.tableKey, std::optional<std::string>("payment_order_paid_list"));
    EXPECT_EQ(meta.rowHeight, 34);
    EXPECT_EQ(meta.itemCount, 20);
    using K = EnumTableColumnType;
    const std::vector<Column> expected{
        {10, "", "№", K::rowIndex, false},
        {20, "dateCreated", "Date_created", K::datetime, false},
        {30, "patient/code", "Code", K::string, true},
        {40, "patient/fullName", "Full_name", K::string, true},
        {50, "status", "Status", K::status, false},
        {60, "totalAmount", "Total_amount", K::string, false},
        {70, "ebarimt/status", "Ebarimt", K::string, true},
        {80, "creatorUser/fullName", "Creator", K::string, true},
    };
    std::vector<Column> columns;
    for (const auto& [number, c] : meta.columns) columns.push_back({number, c.key, c.label, c.type, c.disableSearch});
    EXPECT_EQ(columns, expected);

    EXPECT_EQ(cell(0, "dateCreated").toString(), QStringLiteral("2024-05-01 09:10"));
    EXPECT_EQ(cell(0, "patient/code").toString(), QStringLiteral("P-100001"));
    EXPECT_EQ(cell(0, "ebarimt/status").toString(), QStringLiteral("sent"));
    EXPECT_EQ(cell(0, "creatorUser/fullName").toString(), QStringLiteral("S. Enkhtuya"));
    EXPECT_EQ(cell(0, "status", AppTableModel::ColorRole).value<QColor>().rgba(), material::kGreen);
    // An order without a patient gives an empty cell, not a placeholder.
    EXPECT_EQ(cell(1, "patient/fullName").toString(), QString());
    // The total comes from the reply's totalCount, not from the two rows loaded.
    EXPECT_EQ(table()->pagination()->totalCount(), 41);
}

TEST_F(PaymentOrderPaidListTest, ThePagerAsksTheServerAndANewPeriodStartsAtPageZero) {
    table()->pagination()->goToPage(2);
    settleSearches(2);
    EXPECT_EQ(searches().back()["range"], Json({{"count", 20}, {"page", 2}}));

    // Stepping from page 2 makes the return to page 0 visible; the day moves from 1 May to 2 May.
    screen->calendar()->stepForward();
    settleSearches(3);
    const Json last = searches().back();
    EXPECT_EQ(last["range"], Json({{"count", 20}, {"page", 0}}));
    // The terms sit in a group inside the filter, and the period is the last of them.
    EXPECT_EQ(last["filter"][0].back()["value"], Json("2024-05-02 00:00:00 - 2024-05-02 23:59:59"));
}

TEST_F(PaymentOrderPaidListTest, AHeaderSearchSearchesAtOnceKeepingTheStatusAndPeriod) {
    table()->pagination()->goToPage(1);
    settleSearches(2);
    table()->holder().onChangeFilter("totalAmount", QStringLiteral("94"), "li", std::nullopt, std::nullopt);
    settleSearches(3);
    const Json last = searches().back();
    // The test left page 0 first, so a 0 here shows that the new filter reset the page.
    EXPECT_EQ(last["range"]["page"], Json(0));
    std::vector<std::string> keys;
    for (const Json& term : last["filter"][0]) keys.push_back(term["key"].get<std::string>());
    EXPECT_EQ(keys, (std::vector<std::string>{"status", "totalAmount", "dateCreated"}));
}

TEST_F(PaymentOrderPaidListTest, ADoubleClickOpensTheDetailTab) {
    // Nothing hands this port to the screen; constructing it is enough to record tabs, so it has
    // to exist before the first double tap.
    test::RecordingTabPort tabs;
    const AppTableMeta& meta = table()->holder().meta();
    meta.onDoubleTap(table()->model().rowAt(1));
    meta.onDoubleTap(table()->model().rowAt(0));
    ASSERT_EQ(tabs.opened.size(), 2u);
    EXPECT_EQ(tabs.opened[0].title, "");
    EXPECT_EQ(tabs.opened[0].path, "/payment-order-detail/po-2");
    // The slash becomes %2F and the space %20, which keeps the id one path segment, while extra
    // carries it unescaped.
    EXPECT_EQ(tabs.opened[1].path, "/payment-order-detail/po%2F1%20a");
    EXPECT_EQ(tabs.opened[1].extra, std::optional<Json>(Json("po/1 a")));
}

} // namespace payment_order_paid_list_test
} // namespace his
