// The drug catalogue over the stub: the grid's cells and paging numbers from the holder, a page
// change through the pager, and empty cells for a drug without category or type.
#include <string>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_pagination.h"
#include "ui/pharmacy/pharmacy_items_screen.h"

namespace his {
namespace {

using test::RecordedRequest;
using test::StubReply;

namespace HIS_LOCAL {

// 35 drugs; the first has a category and a type, the others neither.
StubReply drugPage(const RecordedRequest& r) {
    const Json params = parseJsonOrThrow(r.body)["params"];
    const int offset = params[2].get<int>();
    Json records = Json::array();
    for (int i = offset; i < 35 && i < offset + 16; ++i) {
        Json drug = {{"id", i + 1}, {"name", "Drug " + std::to_string(i + 1)}, {"service_code", "D-" + std::to_string(i + 1)},
                     {"categ_id", false}, {"drug_type_id", false}};
        if (i == 0) {
            drug["categ_id"] = Json::array({7, "Antibiotics"});
            drug["drug_type_id"] = Json::array({2, "Tablet"});
        }
        records.push_back(drug);
    }
    return StubReply::json(Json{{"records", records}, {"length", 35}}.dump());
}

} // namespace HIS_LOCAL

class PharmacyItemsScreenTest : public test::ServerFixture {
protected:
    QString text(AppTable* grid, int row, int section) const { return grid->model().index(row, section).data().toString(); }
};

TEST_F(PharmacyItemsScreenTest, TheGridShowsTheHoldersPageAndPagesThroughIt) {
    stub->on("POST", "/odoo/jsonrpc", &HIS_LOCAL::drugPage);
    PharmacyItemsScreen screen;
    screen.resize(1200, 700);
    screen.show();
    ASSERT_TRUE(waitForReplies());
    test::settle();

    AppTable* grid = screen.table();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model().rowCount(), 16);
    // №, name, code, category, quantity, English, Mongolian, type, dose, unit, sell condition
    EXPECT_EQ(text(grid, 0, 1), "Drug 1");
    EXPECT_EQ(text(grid, 0, 2), "D-1");
    EXPECT_EQ(text(grid, 0, 3), "Antibiotics");
    EXPECT_EQ(text(grid, 0, 7), "Tablet");
    EXPECT_EQ(text(grid, 1, 3), "");
    EXPECT_EQ(text(grid, 1, 7), "");
    ASSERT_NE(grid->pagination(), nullptr);
    EXPECT_EQ(grid->pagination()->pageCount(), 3);
    EXPECT_EQ(grid->pagination()->totalCount(), 35);

    grid->pagination()->goToPage(2);
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(screen.holder().page(), 2);
    ASSERT_EQ(grid->model().rowCount(), 3);
    EXPECT_EQ(text(grid, 0, 1), "Drug 33");
    EXPECT_EQ(grid->pagination()->page(), 2);
    const auto sent = stub->requestsTo("POST", "/odoo/jsonrpc");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(parseJsonOrThrow(sent[1].body)["params"][2], 32);
}

} // namespace
} // namespace his
