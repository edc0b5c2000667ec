// The pharmacy dashboard on the stub: the cards, the tables and the stock pager from the holder,
// a failed part's empty table beside the filled ones, and the "Total_drug" card's tab.
#include <string>

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/pharmacy/pharmacy_dashboard_screen.h"

namespace his {
namespace pharmacy_dashboard_screen_test {

using test::RecordedRequest;
using test::StubReply;

// Runs the pharmacy dashboard against a stub server and reads back what its cards and tables show.
// SetUp registers the replies before a test builds the screen; the test then shows it, lets
// settleLoad wait for replies and layout, and reads the widgets. One JSON-RPC handler answers
// several parts by model name, which is how one part can fail while the others load.
class PharmacyDashboardScreenTest : public test::ServerFixture {
protected:
    // The handler captures the fixture and reads this flag at each request, so a test can set it
    // after SetUp. gtest builds a new fixture per test, so it starts false again.
    bool rulesFail = false;

    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", "/main/location/search", StubReply::json(R"({"data":[{"id":"w1","name":"Ward 1"}],"totalCount":1,"totalPage":1})"));
        stub->on("POST", "/odoo/total", StubReply::json("42"));
        stub->on("GET", "/pharmacy/most-prescribed-drugs",
                 StubReply::json(R"([{"drugId":"7","drugCount":12},{"drugId":"3","drugCount":8}])"));
        // A model without a branch below gets empty records and length 0, an ordinary empty reply
        // and not an error.
        stub->on("POST", "/odoo/jsonrpc", [this](const RecordedRequest& r) {
            const Json call = parseJsonOrThrow(r.body);
            Json records = Json::array();
            int length = 0;
            if (call["model"] == "stock.warehouse.orderpoint") {
                // Fails this one model only; the product and lot calls go on answering.
                if (rulesFail) return StubReply::json(R"({"message":"arguments=['no rules']"})", 500);
                // The third parameter is the row offset. With 17 rules and 16 to a page, offset 0
                // yields ids 1 to 16 and offset 16 yields id 17 alone.
                const int offset = call["params"][2].get<int>();
                for (int i = offset; i < 17 && i < offset + 16; ++i)
                    records.push_back({{"id", i + 1}, {"product_id", {i + 1, "Product " + std::to_string(i + 1)}},
                                       {"product_min_qty", 5.0}, {"product_max_qty", 9.0}, {"qty_multiple", 1.0},
                                       {"qty_on_hand", 2.0}, {"qty_forecast", 2.0}, {"qty_to_order", 7.0},
                                       {"days_to_order", 0.0}});
                // The total over all pages, not the number of records in this reply; the pager
                // gets its count from it.
                length = 17;
            } else if (call["model"] == "product.template") {
                // Ids come back as 3, 7 while the most-prescribed reply lists 7, 3, so a table
                // that followed this reply's order would show "Drug 3" first.
                for (const int id : {3, 7}) records.push_back({{"id", id}, {"name", "Drug " + std::to_string(id)}});
                length = 2;
            } else if (call["model"] == "stock.lot") {
                // The windows are told apart by the number of conditions in the first parameter.
                // Records stay empty, so the cards' numbers have to come from the length.
                length = call["params"][0].size() == 1 ? 4 : 1;  // four expired, one in each other window
            }
            return StubReply::json(Json{{"records", records}, {"length", length}}.dump());
        });
    }
    // An ASSERT that fails here leaves only this helper; the calling test runs on to its own
    // checks.
    void settleLoad() {
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }
    // Reads the model's display value, so a row need not be scrolled into view to be checked.
    static QString text(AppTable* grid, int row, int section) { return grid->model().index(row, section).data().toString(); }
};

TEST_F(PharmacyDashboardScreenTest, ThePageShowsEveryPartAndPagesTheStockShortage) {
    PharmacyDashboardScreen screen;
    screen.resize(1280, 800);
    screen.show();
    settleLoad();
    EXPECT_EQ(screen.totalDrugCard()->valueLabel()->text(), "42");
    EXPECT_EQ(screen.expiryCard(ExpiryWindow::expired)->valueLabel()->text(), "4");
    EXPECT_EQ(screen.expiryCard(ExpiryWindow::underThreeMonths)->valueLabel()->text(), "1");
    // The stub sends one ward, so the other item does not come from that reply.
    ASSERT_EQ(screen.wardField()->items().size(), 2u);

    AppTable* top = screen.mostPrescribedTable();
    ASSERT_EQ(top->model().rowCount(), 2);
    EXPECT_EQ(text(top, 0, 0), "Drug 7");  // the server's order
    EXPECT_EQ(text(top, 0, 2), "12");
    EXPECT_EQ(screen.sideEffectsTable()->model().rowCount(), 0);

    AppTable* stock = screen.stockShortageTable();
    ASSERT_EQ(stock->model().rowCount(), 16);
    EXPECT_EQ(text(stock, 0, 0), "Product 1");
    ASSERT_NE(stock->pagination(), nullptr);
    EXPECT_EQ(stock->pagination()->pageCount(), 2);
    EXPECT_EQ(stock->pagination()->totalCount(), 17);
    // Pages count from zero: 1 is the second page, which asks for offset 16.
    stock->pagination()->goToPage(1);
    // The new page is another request, so the rows are read only after its reply has arrived.
    settleLoad();
    // One row and not 17: the second page replaces the first instead of being added to it.
    ASSERT_EQ(stock->model().rowCount(), 1);
    EXPECT_EQ(text(stock, 0, 0), "Product 17");
}

TEST_F(PharmacyDashboardScreenTest, AFailedPartLeavesItsTableEmptyAndTheOthersFilled) {
    // Set before the screen exists, so that its first stock request already gets the 500.
    rulesFail = true;
    PharmacyDashboardScreen screen;
    screen.show();
    settleLoad();
    EXPECT_EQ(screen.stockShortageTable()->model().rowCount(), 0);
    EXPECT_EQ(screen.mostPrescribedTable()->model().rowCount(), 2);
    EXPECT_EQ(screen.totalDrugCard()->valueLabel()->text(), "42");
}

TEST_F(PharmacyDashboardScreenTest, TheTotalDrugCardOpensTheCatalogueAndTheOthersNothing) {
    // Not passed to the screen, yet it records what the screen opens. Declared first, it also
    // outlives the screen.
    test::RecordingTabPort tabs;
    PharmacyDashboardScreen screen;
    screen.show();
    settleLoad();
    // Clicked before the other card, while the list is still empty, so an open recorded here
    // cannot be mistaken for the later one.
    QTest::mouseClick(screen.expiryCard(ExpiryWindow::expired), Qt::LeftButton);
    EXPECT_TRUE(tabs.opened.empty());
    QTest::mouseClick(screen.totalDrugCard(), Qt::LeftButton);
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].path, "/pharmacy-items");
    EXPECT_EQ(tabs.opened[0].title, "Items");
}

TEST_F(PharmacyDashboardScreenTest, APictureOfTheDashboard) {
    test::usePictureTexts();
    PharmacyDashboardScreen screen;
    screen.resize(1280, 800);
    screen.show();
    settleLoad();
    test::settleLayout(&screen);
    auto* scroll = screen.findChild<QScrollArea*>(QStringLiteral("pharmacyDashboardScroll"));
    ASSERT_NE(scroll, nullptr);
    // Grabs the widget inside the scroll area, not its viewport, so the picture also holds the
    // part of the page below the visible 800 pixels.
    const QImage picture = scroll->widget()->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Empty when the variable is not set; the picture is then still drawn and checked, but no file
    // is written.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        // QImage::save does not create folders, so the named folder has to exist or this check
        // fails.
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/pharmacy-dashboard.png")));
    }
}

} // namespace pharmacy_dashboard_screen_test
} // namespace his
