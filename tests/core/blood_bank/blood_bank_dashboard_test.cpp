// The blood-bank dashboard: its replies' readings, the stock pivot and chart labels, and the
// holder's five loads on the stub, with the chart's component change.
#include <chrono>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/blood_bank/divav_eduv_dashboard_provider.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace blood_bank_dashboard_test {

// Builds the rows through the page reader, so a key left out of the JSON gets the same default as
// in a server reply.
std::vector<StockCount> items(const char* json) {
    return BloodStockCount::fromJson(Json::parse(json)).data;
}

TEST(BloodBankDashboardRecords, ReadTheValueFromTextAndTheStatusCapitalised) {
    // The value may arrive as text or as a number: "12.5" reads as 12.5 and 7 as 7. Text that is
    // no number, like "many", and a missing value both read as 0 and the row is kept.
    const auto stock = BloodStockCount::fromJson(Json::parse(
        R"({"count":3,"page":0,"totalPage":1,"totalCount":3,"data":[
            {"componentType":"WHOLE","count":4,"bloodGroup":"A_POSITIVE","value":"12.5"},
            {"componentType":"PLASMA","value":7},{"value":"many"},{}]})"));
    ASSERT_EQ(stock.data.size(), 4u);
    EXPECT_DOUBLE_EQ(stock.data[0].value, 12.5);
    EXPECT_EQ(stock.data[0].count, 4);
    EXPECT_DOUBLE_EQ(stock.data[1].value, 7);
    EXPECT_EQ(stock.data[1].count, 0);
    EXPECT_DOUBLE_EQ(stock.data[2].value, 0);
    EXPECT_DOUBLE_EQ(stock.data[3].value, 0);
    // A reply without a data key is an empty list, not a read error.
    EXPECT_TRUE(BloodStockCount::fromJson(Json::object()).data.empty());

    // Each word separated by a space gets a capital and its other letters become lower case. An
    // underscore does not start a new word, so SENT_TOLAB becomes "Sent_tolab".
    const auto dash = BloodOrderDash::fromJson(
        Json::parse(R"({"data":[{"status":"ORDERED","count":2},{"status":"SENT_TOLAB"},{"status":"in matched now"}]})"));
    ASSERT_EQ(dash.data.size(), 3u);
    EXPECT_EQ(dash.data[0].status, "Ordered");
    EXPECT_EQ(dash.data[1].status, "Sent_tolab");
    EXPECT_EQ(dash.data[2].status, "In Matched Now");
    // A missing count stays absent here, unlike the stock rows above, where it reads as 0.
    EXPECT_FALSE(dash.data[1].count);
    // The status is required: an item without it is left out of the page.
    EXPECT_THROW(DashCount::fromJson(Json::parse(R"({"count":1})")), RecordReadError);
}

TEST(BloodBankDashboardRecords, ThePivotSetsEachGroupOnceAndAddsNewComponentsLast) {
    std::vector<BloodStockConvertToTable> rows;
    // The second WHOLE and A_POSITIVE item replaces the first, so the cell is 7 and not 4 + 7 =
    // 11. K_POSITIVE is not one of the eight columns: the CRYO row is still added, with every
    // count at 0.
    pivotBloodStock(rows, items(R"({"data":[
        {"componentType":"WHOLE","bloodGroup":"A_POSITIVE","count":4},
        {"componentType":"WHOLE","bloodGroup":"A_POSITIVE","count":7},
        {"componentType":"WHOLE","bloodGroup":"B_NEGATIVE","count":1},
        {"componentType":"PLASMA","bloodGroup":"O_NEGATIVE","count":3},
        {"componentType":"CRYO","bloodGroup":"K_POSITIVE","count":9}]})"));
    ASSERT_EQ(rows.size(), 3u);
    // Groups that no item named are written as 0, so a row has the same nine keys whatever the
    // reply held.
    EXPECT_EQ(rows[0].toJson(), Json::parse(R"({"componentType":"WHOLE","A_NEGATIVE":0,"A_POSITIVE":7,"AB_NEGATIVE":0,
        "AB_POSITIVE":0,"B_NEGATIVE":1,"B_POSITIVE":0,"O_NEGATIVE":0,"O_POSITIVE":0})"));
    EXPECT_EQ(rows[1].componentType, "PLASMA");
    EXPECT_EQ(rows[1].countOf("O_NEGATIVE"), 3);
    EXPECT_EQ(rows[2].componentType, "CRYO");
    for (std::int64_t count : rows[2].counts) EXPECT_EQ(count, 0);
    // The key order of the row map.
    std::vector<std::string> keys;
    // The written object is kept in a variable because items() only refers to it. Looping over
    // items() of a temporary would read a destroyed object.
    const Json written = rows[0].toJson();
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    // This order is not alphabetical: sorted keys would put AB_NEGATIVE before A_NEGATIVE, as 'B'
    // comes before '_', and componentType last. It holds only while Json keeps keys in the order
    // they were inserted.
    EXPECT_EQ(keys, (std::vector<std::string>{"componentType", "A_NEGATIVE", "A_POSITIVE", "AB_NEGATIVE", "AB_POSITIVE",
                                              "B_NEGATIVE", "B_POSITIVE", "O_NEGATIVE", "O_POSITIVE"}));
}

TEST(BloodBankDashboardRecords, ChartLabelsAreTheGroupWithItsSign) {
    const struct {
        const char* code;
        std::optional<QString> label;
    } cases[] = {{"B_NEGATIVE", QStringLiteral("B-")}, {"O_POSITIVE", QStringLiteral("O+")},
                 {"AB_NEGATIVE", QStringLiteral("AB-")}, {"A_POSITIVE", QStringLiteral("A+")}, {"WHOLE", std::nullopt}};
    // The sign comes from the ending of the code and the group from what stands before it, so
    // AB_NEGATIVE gives "AB-". A code without such an ending gives no label at all.
    for (const auto& c : cases) EXPECT_EQ(bloodGroupLabel(std::string(c.code)), c.label) << c.code;
    // The middle item has a value but no blood group, so it makes no point and three items give
    // two points. The second point is therefore the third item, with its text "3.5" read as 3.5.
    const auto points = componentChart(items(R"({"data":[{"bloodGroup":"B_NEGATIVE","value":"2"},{"value":"5"},
        {"bloodGroup":"O_POSITIVE","value":"3.5"}]})"));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].stringValue, QStringLiteral("B-"));
    EXPECT_DOUBLE_EQ(points[1].y, 3.5);
}

class DivavEduvDashboardProviderTest : public test::ServerFixture {
protected:
    // Members are built in the order they are declared, so the zone is set before the clock below
    // works out its local time. Swapping the two would compute that time in the machine's own
    // zone.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 3, 31, 9, 15, 0, 250000)};

    // The holder starts its loads when it is constructed, so the replies have to be registered
    // before a test creates one.
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("GET", "/main/app/enums", StubReply::json(R"({"bloodComponentType":["WHOLE","PLASMA"]})"));
        stub->on("POST", "/main/divaveduv/bloodOrder/search",
                 StubReply::json(R"({"data":[{"id":"o1","voided":false}],"totalCount":1})"));
        stub->on("POST", "/main/divaveduv/bloodStock/bloodComponentStat",
                 StubReply::json(R"({"data":[{"componentType":"WHOLE","bloodGroup":"A_POSITIVE","count":4}]})"));
        stub->on("POST", "/main/divaveduv/bloodOrder/bloodOrderDash",
                 StubReply::json(R"({"data":[{"status":"ORDERED","count":2}]})"));
        // The reply depends on the component asked for: 4 for WHOLE, 9 for the others and a server
        // error for BAD. The value of the chart's point thus shows which request filled it.
        stub->on("POST", "/main/divaveduv/bloodStock/bloodComponentCount", [](const test::RecordedRequest& r) {
            const Json body = Json::parse(r.body);
            if (body["componentType"] == "BAD") return StubReply::json("{}", 500);
            const std::string value = body["componentType"] == "WHOLE" ? "4" : "9";
            return StubReply::json(R"({"data":[{"bloodGroup":"O_POSITIVE","value":")" + value + R"("}]})");
        });
    }

    // A failed part counts as done, so the wait also ends when a load is refused. It relies on the
    // parts being in the loading state right after construction, as otherwise it would return
    // before any request was sent.
    static bool done(const DivavEduvDashboardProvider& holder) {
        using P = DivavEduvDashboardProvider::Part;
        for (P part : {P::enums, P::recentOrders, P::stock, P::orderCounts, P::chart})
            if (holder.state(part) == DivavEduvDashboardProvider::PartState::loading) return false;
        return true;
    }
};

TEST_F(DivavEduvDashboardProviderTest, TheFiveLoadsSendThePeriodAndFillTheirParts) {
    DivavEduvDashboardProvider holder;
    ASSERT_TRUE(test::waitFor([&] { return done(holder); }));
    // The end is the fixed clock's time and the start is 1 March at the same time of day, 30 days
    // earlier. The clock's 250000 microseconds are written as .250, and a space separates date and
    // time.
    const Json period = Json::parse(R"({"startDate":"2025-03-01 09:15:00.250","endDate":"2025-03-31 09:15:00.250"})");
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/main/divaveduv/bloodOrder/bloodOrderDash").at(0).body), period);
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/main/divaveduv/bloodStock/bloodComponentStat").at(0).body), period);
    // The chart request carries the component alone, without the period that the two statistics
    // above send.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/main/divaveduv/bloodStock/bloodComponentCount").at(0).body),
              Json::parse(R"({"componentType":"WHOLE"})"));
    // The recent orders are the five created last: one page of five, sorted by creation date in
    // descending order.
    const Json orders = Json::parse(stub->requestsTo("POST", "/main/divaveduv/bloodOrder/search").at(0).body);
    EXPECT_EQ(orders["range"], Json::parse(R"({"count":5,"page":0})"));
    EXPECT_EQ(orders["sort"], Json::parse(R"([{"ascending":false,"name":"dateCreated"}])"));
    EXPECT_EQ(stub->requestsTo("GET", "/main/app/enums").at(0).query, "name=null");

    EXPECT_EQ(holder.componentOptions(), (std::vector<QString>{"WHOLE", "PLASMA"}));
    ASSERT_EQ(holder.recentOrders().size(), 1u);
    ASSERT_EQ(holder.stockRows().size(), 1u);
    EXPECT_EQ(holder.stockRows()[0].countOf("A_POSITIVE"), 4);
    ASSERT_EQ(holder.orderCounts().size(), 1u);
    EXPECT_EQ(holder.orderCounts()[0].status, "Ordered");
    ASSERT_EQ(holder.chartPoints().size(), 1u);
    EXPECT_DOUBLE_EQ(holder.chartPoints()[0].y, 4);
    // With nothing chosen yet the chart belongs to WHOLE, which is also the first of the component
    // options.
    EXPECT_EQ(holder.chartComponent(), "WHOLE");
}

TEST_F(DivavEduvDashboardProviderTest, OnlyTheNewestChartRequestFillsTheChartAndAFailedOneKeepsThePrevious) {
    DivavEduvDashboardProvider holder;
    ASSERT_TRUE(test::waitFor([&] { return done(holder); }));

    // After the error both the shown and the selected component are WHOLE again, and the old point
    // of 4 stays. The selection therefore still matches the chart on screen.
    QCoro::waitFor(holder.searchBloodCompCount("BAD"));
    EXPECT_EQ(holder.chartComponent(), "WHOLE");
    EXPECT_EQ(holder.selectedComponent(), "WHOLE");
    ASSERT_EQ(holder.chartPoints().size(), 1u);
    EXPECT_DOUBLE_EQ(holder.chartPoints()[0].y, 4);

    // A slow change overtaken by a second: the second's points under its own component.
    stub->on("POST", "/main/divaveduv/bloodStock/bloodComponentCount", [](const test::RecordedRequest& r) {
        const bool slow = Json::parse(r.body)["componentType"] == "SLOW";
        StubReply reply = StubReply::json(std::string(R"({"data":[{"bloodGroup":"O_POSITIVE","value":")") +
                                          (slow ? "1" : "9") + R"("}]})");
        if (slow) reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    // The task is started but not awaited yet. The selection changes at once, before any reply,
    // while the chart keeps its earlier points.
    auto first = holder.searchBloodCompCount("SLOW");
    EXPECT_EQ(holder.selectedComponent(), "SLOW");
    // The three requests are the initial WHOLE, the refused BAD and this SLOW one. Waiting for the
    // third makes sure SLOW reached the server before PLASMA is sent.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", "/main/divaveduv/bloodStock/bloodComponentCount").size() == 3; }));
    QCoro::waitFor(holder.searchBloodCompCount("PLASMA"));
    // The late SLOW reply has to be in before the checks below. Otherwise they could pass merely
    // because its value of 1 had not arrived yet.
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(holder.chartComponent(), "PLASMA");
    EXPECT_EQ(holder.selectedComponent(), "PLASMA");
    ASSERT_EQ(holder.chartPoints().size(), 1u);
    EXPECT_DOUBLE_EQ(holder.chartPoints()[0].y, 9);
}

TEST_F(DivavEduvDashboardProviderTest, AFailedLoadLeavesOnlyItsOwnPartEmpty) {
    // These replace the fixture's good replies, and must do so before the holder is constructed
    // and sends its requests.
    stub->on("POST", "/main/divaveduv/bloodStock/bloodComponentStat", StubReply::json("{}", 500));
    stub->on("POST", "/main/divaveduv/bloodOrder/bloodOrderDash", StubReply::json("{}", 500));
    DivavEduvDashboardProvider holder;
    ASSERT_TRUE(test::waitFor([&] { return done(holder); }));
    using P = DivavEduvDashboardProvider::Part;
    // A refused load ends as failed and not as an empty success, so a reader can tell "no stock"
    // from "not loaded".
    EXPECT_EQ(holder.state(P::stock), DivavEduvDashboardProvider::PartState::failed);
    EXPECT_EQ(holder.state(P::orderCounts), DivavEduvDashboardProvider::PartState::failed);
    EXPECT_TRUE(holder.stockRows().empty());
    EXPECT_TRUE(holder.orderCounts().empty());
    // The loads do not depend on each other: the orders and the chart hold their one entry
    // although two other parts failed.
    EXPECT_EQ(holder.recentOrders().size(), 1u);
    EXPECT_EQ(holder.chartPoints().size(), 1u);
}

} // namespace blood_bank_dashboard_test
