// The pharmacy dashboard's holder on the stub: every load once at creation and what each sends,
// the reorder rules' first page and page count, the expiry cards counted by expiration-date
// windows, and a failed part that leaves the others.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json_parse.h"
#include "core/pharmacy/pharmacy_dashboard_provider.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace pharmacy_dashboard_provider_test {

using test::RecordedRequest;
using test::StubReply;
using Part = PharmacyDashboardProvider::Part;
using State = PharmacyDashboardProvider::PartState;

// Every ERP call goes to this one path; the model named in the body tells them apart.
constexpr const char* kErp = "/odoo/jsonrpc";

// Writes a moment the way the ERP stores it, in UTC and without an offset. The fixed width,
// largest unit first, is what lets such texts be compared as strings.
std::string utcText(const DateTime& moment) {
    return DateTimeFormatting::formatPattern(moment.toUtc(), "yyyy-MM-dd HH:mm:ss");
}

// Whether the lot's expiration text meets every "expiration_date" condition of the domain (the
// ERP's texts compare as their dates do).
bool inWindow(const std::string& expiry, const Json& domain) {
    // Each condition is a triple of field, operator and bound. All of them must hold, so an empty
    // domain accepts every lot. With ">=" below and "<" above, a lot that expires exactly on the
    // border of two windows belongs to the later one only.
    for (const Json& c : domain) {
        const std::string bound = c[2].get<std::string>();
        if (c[1] == "<" && !(expiry < bound)) return false;
        if (c[1] == ">=" && !(expiry >= bound)) return false;
    }
    return true;
}

// Plays the server for the dashboard. The fields below are read when a request arrives, so a test
// may change them up to the moment it calls open().
class PharmacyDashboardProviderTest : public test::ServerFixture {
protected:
    test::RecordingNotifier toasts;
    std::unique_ptr<PharmacyDashboardProvider> dashboard;
    std::vector<std::string> lotExpiries;
    // One more than a page of 16, the smallest count that needs a second page.
    int orderPointCount = 17;
    bool orderPointsFail = false;

    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", "/main/location/search",
                 StubReply::json(R"({"data":[{"id":"w1","name":"Ward 1"},{"id":"w2"}],"totalCount":2,"totalPage":1})"));
        stub->on("POST", "/odoo/total", StubReply::json("321"));
        stub->on("GET", "/pharmacy/most-prescribed-drugs",
                 StubReply::json(R"([{"drugId":"7","drugCount":12},{"drugId":"3","drugCount":8}])"));
        stub->on("POST", kErp, [this](const RecordedRequest& r) { return erp(r); });
    }

    // Answers by model. The params hold the domain at 0, the fields at 1, the offset at 2 and the
    // limit at 3. The reply's length is the number of all matches, which may exceed the records
    // returned; a model not handled here gets no records and length 0.
    StubReply erp(const RecordedRequest& r) {
        const Json call = parseJsonOrThrow(r.body);
        const Json& params = call["params"];
        Json records = Json::array();
        std::size_t length = 0;
        if (call["model"] == "stock.lot") {
            // Only the length is filled in: the cards show how many lots match, not which.
            for (const auto& expiry : lotExpiries) length += inWindow(expiry, params[0]) ? 1 : 0;
        } else if (call["model"] == "stock.warehouse.orderpoint") {
            if (orderPointsFail) return StubReply::json(R"({"message":"arguments=['no rules']"})", 500);
            // Sends the asked page, cut at the last rule. Offset 16 and limit 16 with 17 rules
            // leave only i = 16, which is "Product 17".
            for (int i = params[2].get<int>(); i < orderPointCount && i < params[2].get<int>() + params[3].get<int>(); ++i)
                records.push_back({{"id", i + 1}, {"product_id", {i + 1, "Product " + std::to_string(i + 1)}},
                                   {"product_min_qty", 5.0}, {"product_max_qty", 20.0}, {"qty_multiple", 1.0},
                                   {"qty_on_hand", 2.0}, {"qty_forecast", 2.0}, {"qty_to_order", 18.0}, {"days_to_order", 0.0}});
            // The full count, not the page's, since the page count is worked out from it.
            length = std::size_t(orderPointCount);
        } else if (call["model"] == "product.template") {
            // Both drugs are returned in id order, 3 before 7, while the most-prescribed list
            // names 7 first. A holder that took its order from this reply would be caught.
            for (const int id : {3, 7}) records.push_back({{"id", id}, {"name", "Drug " + std::to_string(id)}});
            length = records.size();
        }
        return StubReply::json(Json{{"records", records}, {"length", length}}.dump());
    }

    // Creating the holder starts its loads. The wait ends when no part is loading any more; a
    // failed part counts as finished too, so this also serves the tests of failures.
    void open() {
        dashboard = std::make_unique<PharmacyDashboardProvider>();
        ASSERT_TRUE(test::waitFor(
            [this] {
                for (const Part p : {Part::wards, Part::totalDrugs, Part::expiry, Part::orderPoints, Part::mostPrescribed})
                    if (dashboard->state(p) == State::loading) return false;
                return true;
            },
            5000));
        // A part may have settled while other replies are still on their way; they are let in
        // before the test goes on to count requests.
        ASSERT_TRUE(waitForReplies());
    }
    // The calls for one model, oldest first, so index 1 is the second request made for it.
    std::vector<Json> erpCalls(const std::string& model) const {
        std::vector<Json> calls;
        for (const auto& r : stub->requestsTo("POST", kErp)) {
            Json call = parseJsonOrThrow(r.body);
            if (call["model"] == model) calls.push_back(std::move(call));
        }
        return calls;
    }
};

TEST_F(PharmacyDashboardProviderTest, BeforeAnyAnswerTheCardsAreZeroAndTheTablesEmpty) {
    // No event is handled between this line and the checks, so no reply can have arrived and only
    // the starting values are seen.
    PharmacyDashboardProvider early;
    EXPECT_EQ(early.totalDrugCount(), 0);
    for (const auto w : {ExpiryWindow::expired, ExpiryWindow::underAMonth, ExpiryWindow::underTwoMonths,
                         ExpiryWindow::underThreeMonths})
        EXPECT_EQ(early.expiryCount(w), 0);
    EXPECT_TRUE(early.orderPoints().empty());
    EXPECT_TRUE(early.mostPrescribedDrugs().empty());
    EXPECT_EQ(early.state(Part::orderPoints), State::loading);
    // The "all" choice does not come from the server: it is there and selected from the start, and
    // the loaded wards are added after it.
    ASSERT_EQ(early.wards().size(), 1u);
    EXPECT_EQ(early.wards()[0].value, QStringLiteral("all"));
    EXPECT_EQ(early.selectedWard(), QStringLiteral("all"));
    // Six entries are present before any answer, so the chart does not depend on a request.
    ASSERT_EQ(early.chartData().size(), 6u);
    EXPECT_EQ(early.chartData()[2].stringValue, QStringLiteral("Medicine 3"));
    EXPECT_EQ(early.chartData()[2].y, 30);
}

TEST_F(PharmacyDashboardProviderTest, EveryLoadRunsOnceAndStoresItsPart) {
    open();
    const auto wardSearches = stub->requestsTo("POST", "/main/location/search");
    ASSERT_EQ(wardSearches.size(), 1u);
    EXPECT_EQ(parseJsonOrThrow(wardSearches[0].body)["filter"][0][0]["key"], "type");
    EXPECT_EQ(parseJsonOrThrow(wardSearches[0].body)["filter"][0][0]["value"], "WARD");
    // The "all" choice and the two wards from the stub. The second ward has no name in the reply;
    // it is still listed, with an empty label.
    ASSERT_EQ(dashboard->wards().size(), 3u);
    EXPECT_EQ(dashboard->wards()[1].label, QStringLiteral("Ward 1"));
    EXPECT_EQ(dashboard->wards()[1].value, QStringLiteral("w1"));
    EXPECT_EQ(dashboard->wards()[2].label, QString());

    const auto totals = stub->requestsTo("POST", "/odoo/total");
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(parseJsonOrThrow(totals[0].body), Json::parse(R"({"model":"product.template"})"));
    EXPECT_EQ(dashboard->totalDrugCount(), 321);

    // 17 reorder rules: the first 16, a total of 17 and 2 pages.
    const auto rules = erpCalls("stock.warehouse.orderpoint");
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0]["method"], "web_search_read");
    // No conditions and no field list, then offset 0 and limit 16.
    EXPECT_EQ(rules[0]["params"], Json::parse("[[],[],0,16,false]"));
    EXPECT_EQ(dashboard->orderPoints().size(), 16u);
    EXPECT_EQ(dashboard->orderPointTotalCount(), 17);
    // 17 rules at 16 a page, rounded up.
    EXPECT_EQ(dashboard->orderPointPageCount(), 2);
    EXPECT_EQ(dashboard->orderPoints()[0].productName(), "Product 1");

    ASSERT_EQ(dashboard->mostPrescribedDrugs().size(), 2u);
    EXPECT_EQ(dashboard->mostPrescribedDrugs()[0].drugId, "7");  // the server's order
    // One search for each of the four expiry windows.
    EXPECT_EQ(erpCalls("stock.lot").size(), 4u);
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(PharmacyDashboardProviderTest, TheSecondPageOfReorderRulesAsksFromOffset16) {
    open();
    // Pages count from 0, so page 1 starts at 1 × 16.
    dashboard->onChangeOrderPointPage(1);
    // The first page held 16 rules, so a size of 1 can only mean that the second page has replaced
    // it.
    ASSERT_TRUE(test::waitFor([this] { return dashboard->orderPoints().size() == 1u; }, 5000));
    const auto rules = erpCalls("stock.warehouse.orderpoint");
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[1]["params"], Json::parse("[[],[],16,16,false]"));
    EXPECT_EQ(dashboard->orderPointPage(), 1);
    EXPECT_EQ(dashboard->orderPoints()[0].productName(), "Product 17");
    EXPECT_EQ(dashboard->orderPointPageCount(), 2);
}

TEST_F(PharmacyDashboardProviderTest, TheExpiryCardsCountTheLotsOfTheirOwnWindows) {
    const DateTime now = DateTime::local(2025, 6, 10, 15, 20);
    // Set before the holder is created, because the windows are measured from the clock's present
    // moment; the lots below are placed around the same moment.
    ScopedClock clock(now);
    lotExpiries = {utcText(now.addDays(-40)), utcText(now.addDays(-1)),                            // expired
                   utcText(now.addDays(1)),                                                       // under 30 days
                   utcText(now.addDays(31)), utcText(now.addDays(45)), utcText(now.addDays(59)),   // under 60
                   utcText(now.addDays(61)), utcText(now.addDays(89)),                            // under 90
                   utcText(now.addDays(120))};                                                    // in none
    open();
    // The windows do not overlap: each lot is counted on one card at most, and the four counts add
    // up to 8 of the 9 lots. The lot at 120 days lies beyond the last window.
    EXPECT_EQ(dashboard->expiryCount(ExpiryWindow::expired), 2);
    EXPECT_EQ(dashboard->expiryCount(ExpiryWindow::underAMonth), 1);
    EXPECT_EQ(dashboard->expiryCount(ExpiryWindow::underTwoMonths), 3);
    EXPECT_EQ(dashboard->expiryCount(ExpiryWindow::underThreeMonths), 2);
    EXPECT_EQ(dashboard->state(Part::expiry), State::ready);

    // Each search bounds the expiration date to its window and asks for one record.
    const auto lots = erpCalls("stock.lot");
    ASSERT_EQ(lots.size(), 4u);
    for (const Json& call : lots) {
        EXPECT_EQ(call["method"], "web_search_read");
        EXPECT_EQ(call["params"][1], Json::parse(R"(["id"])"));
        // A limit of 1 is enough, as the card takes its number from the reply's length; the
        // records themselves are not needed.
        EXPECT_EQ(call["params"][3], 1);
    }
    // Expired has only an upper bound, so lots of any age count, whereas the 30 to 60 day window
    // below needs both bounds.
    EXPECT_EQ(lotExpiryFilter(ExpiryWindow::expired, now).toJsonRpc()[0],
              Json::array({Json::array({"expiration_date", "<", utcText(now)})}));
    EXPECT_EQ(lotExpiryFilter(ExpiryWindow::underTwoMonths, now).toJsonRpc()[0],
              Json::array({Json::array({"expiration_date", ">=", utcText(now.addDays(30))}),
                           Json::array({"expiration_date", "<", utcText(now.addDays(60))})}));
    EXPECT_EQ(utcText(now), "2025-06-10 07:20:00");  // the ERP keeps UTC
}

TEST_F(PharmacyDashboardProviderTest, AFailedPartIsEmptyAndTheOthersStillFill) {
    orderPointsFail = true;
    stub->on("GET", "/pharmacy/most-prescribed-drugs", StubReply::json(R"({"message":"down"})", 500));
    // Not valid JSON, so the total fails on reading even though the request itself succeeds.
    stub->on("POST", "/odoo/total", StubReply::json("lots"));
    open();
    EXPECT_EQ(dashboard->state(Part::orderPoints), State::failed);
    EXPECT_TRUE(dashboard->orderPoints().empty());
    // A failed part keeps its zero values, and with no rules there are no pages either: 0, not 1.
    EXPECT_EQ(dashboard->orderPointTotalCount(), 0);
    EXPECT_EQ(dashboard->orderPointPageCount(), 0);
    EXPECT_EQ(dashboard->state(Part::totalDrugs), State::failed);
    EXPECT_EQ(dashboard->totalDrugCount(), 0);
    EXPECT_TRUE(dashboard->mostPrescribedDrugs().empty());
    EXPECT_EQ(dashboard->state(Part::wards), State::ready);
    EXPECT_EQ(dashboard->wards().size(), 3u);
    EXPECT_EQ(dashboard->state(Part::expiry), State::ready);
    bool erpText = false;  // the ERP's own error text
    // The stub's message was "arguments=['no rules']"; the user sees only the part within the
    // brackets. All toasts are searched because the other failures may add their own, in no fixed
    // order.
    for (const auto& toast : toasts.entries) erpText = erpText || toast.description == "'no rules'";
    EXPECT_TRUE(erpText);
}

TEST_F(PharmacyDashboardProviderTest, AHolderClosedBeforeItsAnswersIsLeftAlone) {
    dashboard = std::make_unique<PharmacyDashboardProvider>();
    // Destroyed before any event is handled, so its loads are still open. The wait below then
    // delivers the replies, which must not reach the destroyed holder.
    dashboard.reset();
    EXPECT_TRUE(waitForReplies());
}

} // namespace pharmacy_dashboard_provider_test
} // namespace his
