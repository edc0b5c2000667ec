// The refund screens on the stub: the list's grid under its own settings key with the loaded
// refunds and the tab a double click opens, and the detail's items under a key of their own, its
// summary with the total as money and the button that names it.
#include <memory>
#include <string>
#include <vector>

#include <QLabel>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/billing/billing_records.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/billing/billing_header.h"
#include "ui/billing/refund_request_detail_screen.h"
#include "ui/billing/refund_requests_screen.h"
#include "ui/common/app_buttons.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

namespace his {
namespace refund_screens_test {

using test::StubReply;

// Shows both refund screens against a stub that serves one refund to the list and to the detail
// alike. The list gets it from a search, together with a second, nearly empty refund. The detail
// loads it by id and then fills in its item through a separate entity lookup. Because the amount
// is the same in both places, its formatting can be compared between the grid, the summary and the
// button.
constexpr const char* kRefund = R"({"id":"rf-1","dateCreated":"2024-05-01T09:10:00","refundTotalAmount":1234567.4,
    "status":"pending","patient":{"id":"p1","code":"P-1","firstName":"Bat","lastName":"Dorj"},
    "refundItems":[{"id":"ri-1","quantity":1,"refundUnitPrice":1000,"orderDetailId":"od-1"}]})";

class RefundScreensTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The second refund has no patient, date or amount and an unusual status, so the list must
        // still show two rows when a record is sparse.
        stub->on("POST", "/billing/refund/search", StubReply::json(std::string(R"({"data":[)") + kRefund +
                                                                   R"(,{"id":"rf-2","status":"odd"}],"totalCount":2})"));
        stub->on("GET", "/billing/refund/rf-1", StubReply::json(kRefund));
        // The refund item carries just the id od-1; the service name shown in the detail's grid
        // comes from this reply.
        stub->on("POST", "/main/app/entity-map",
                 StubReply::json(R"({"orderDetails":{"od-1":{"id":"od-1","serviceName":"X-ray","paymentStatus":"PAID"}}})"));
    }
    // Requests still on their way are finished before the base fixture is torn down, so no reply
    // comes in after it.
    void TearDown() override {
        test::settle();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    // Finds the column by its key, so the tests do not depend on column positions. The marker text
    // for an unknown key keeps a missing column from passing as an empty cell.
    static QString text(AppTable* table, int row, const std::string& key) {
        for (int s = 0; s < table->model().columnCount(); ++s)
            if (table->model().column(s).key == key) return table->model().index(row, s).data().toString();
        return QStringLiteral("<no column>");
    }
};

TEST_F(RefundScreensTest, TheListShowsTheLoadedRefundsAndOpensOneInATab) {
    // The port is created before the screen and records the tab that the double tap opens.
    test::RecordingTabPort tabs;
    RefundRequestsScreen screen;
    screen.resize(1280, 800);
    screen.show();
    ASSERT_TRUE(test::waitFor([&] { return screen.table() && screen.table()->model().rowCount() == 2; }, 5000));
    AppTable* table = screen.table();
    EXPECT_EQ(table->holder().meta().tableKey, std::optional<std::string>("refund_requests"));
    EXPECT_EQ(text(table, 0, "patient/code"), QStringLiteral("P-1"));
    // 1234567.4 is shown without its fraction, grouped by thousands and with the currency sign
    // after it.
    EXPECT_EQ(text(table, 0, "refundTotalAmount"), QStringLiteral("1,234,567₮"));
    EXPECT_EQ(stub->requestsTo("POST", "/billing/refund/search").size(), 1u);
    table->holder().meta().onDoubleTap(table->model().rowAt(0));
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].path, "/refund-request/rf-1");
}

TEST_F(RefundScreensTest, TheDetailShowsTheItemsAndTheTotalAsMoney) {
    RefundRequestDetailScreen screen(QStringLiteral("rf-1"));
    screen.resize(1280, 800);
    screen.show();
    // The items grid may not exist while the refund is loading, so both conditions are waited for
    // before it is used.
    ASSERT_TRUE(test::waitFor([&] { return !screen.holder().loading() && screen.itemsTable(); }, 5000));
    test::settle();
    AppTable* items = screen.itemsTable();
    EXPECT_EQ(items->holder().meta().tableKey, std::optional<std::string>("refund_items"));
    ASSERT_EQ(items->model().rowCount(), 1);
    EXPECT_EQ(text(items, 0, "orderDetail/serviceName"), QStringLiteral("X-ray"));
    // Summary tiles are found by object name, made of a common prefix and the label's key.
    auto* total = screen.findChild<BillingListTile*>(QStringLiteral("refundSummary:Refund_total_amount"));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->value()->text(), QStringLiteral("1,234,567₮"));
    auto* reason = screen.findChild<BillingListTile*>(QStringLiteral("refundSummary:Reason"));
    ASSERT_NE(reason, nullptr);
    // The refund has no reason, and the summary shows a dash for it.
    EXPECT_EQ(reason->value()->text(), QStringLiteral("-"));
    auto* pay = screen.findChild<AppSolidButton*>(QStringLiteral("refundPayButton"));
    ASSERT_NE(pay, nullptr);
    // Only the end of the text is compared, which leaves the wording before the amount open.
    EXPECT_TRUE(pay->text().endsWith(QStringLiteral(" 1,234,567₮")));
}

} // namespace refund_screens_test
} // namespace his
