// The reception's visit list against the loopback stub: the page it asks for on each change, the
// two enrichments after a page, which rows they fill, and that a replaced page takes nothing of an
// earlier page's late enrichment.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/lookup/reception_provider.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/filter_line.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

// The tests build a reception list provider against a stubbed server, then compare the recorded
// requests and the rows it holds with what is expected. Building the provider already starts a
// load: one visit search, then a claim search and, when the rows name sale orders, an ERP search.
// Replies therefore have to be on the stub before the provider is made or the page is changed, and
// settle() has to run before anything is read.
constexpr const char* kVisits = "/main/visit/search";
constexpr const char* kClaims = "/emd/emdDiagnosis/search";
constexpr const char* kErp = "/odoo/jsonrpc";

// The totals are written independently of the items, so 40 and 3 next to two rows show that the
// provider reads them from the reply and doesn't count rows. Several items must come already
// joined by commas.
std::string visitPage(const std::string& items, int total = 40, int pages = 3) {
    return R"({"data":[)" + items + R"(],"totalCount":)" + std::to_string(total) + R"(,"totalPage":)" +
           std::to_string(pages) + "}";
}

// The two rows differ on purpose: v1 has a patient and v2 has none, which the tab title test
// relies on.
constexpr const char* kTwoVisits =
    R"({"id":"v1","status":"IN_PROGRESS","saleOrderName":"S001","patient":{"id":"p1","firstName":"Bat","lastName":"Dorj"}},)"
    R"({"id":"v2","status":"COMPLETE","saleOrderName":"S002"})";

class ReceptionProviderTest : public test::ServerFixture {
protected:
    // The default replies go onto the base fixture's stub, so its set-up runs first. A test that
    // needs another answer registers the same path again.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kVisits, StubReply::json(visitPage(kTwoVisits)));
        stub->on("POST", kClaims, StubReply::json(R"({"data":[]})"));
        stub->on("POST", kErp, StubReply::json(R"({"records":[],"length":0})"));
    }
    // The provider goes first, and outstanding replies are waited for while the server still runs,
    // so none arrives during the base tear-down.
    void TearDown() override {
        holder.reset();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    // The constructor sends the first search, so a reply registered after this call affects later
    // loads only.
    void make() {
        holder = std::make_unique<ReceptionProvider>();
        settle();
    }
    // The end of loading alone is not enough, because the checks also depend on the enrichment
    // replies. A failed ASSERT here ends this helper and not the calling test.
    void settle() {
        ASSERT_TRUE(test::waitFor([&] { return !holder->isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
    }
    // Each visit search as "<terms> #count sort ... @page".
    std::vector<std::string> searches() const {
        // The searches stay in the order they were recorded, so comparing the whole list also
        // catches an extra or a missing request. A body without a page makes at() throw.
        std::vector<std::string> out;
        for (const auto& r : stub->requestsTo("POST", kVisits)) {
            const Json body = parseJsonOrThrow(r.body);
            out.push_back(test::filterLine(body) + " @" + std::to_string(body.at("range").at("page").get<int>()));
        }
        return out;
    }
    std::vector<Json> erpBodies() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kErp)) out.push_back(parseJsonOrThrow(r.body));
        return out;
    }
    // Fetch the row again after a page change, since a load replaces the list.
    const Visit& row(std::size_t at) const { return holder->visits().at(at); }

    // A fixed time turns "today" into the constant range 2026-03-04 00:00:00 to 23:59:59 in the
    // expected searches.
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30)};
    test::RecordingNotifier toasts;
    test::RecordingTabPort tabs;
    std::unique_ptr<ReceptionProvider> holder;
};

// Pages count from 0 and hold 16 rows, so the 40 visits of the reply fit its 3 pages: 16, 16 and
// 8.
TEST_F(ReceptionProviderTest, TodaysFirstPageNewestFirst) {
    make();
    EXPECT_EQ(searches(), (std::vector<std::string>{
                              "visitDate BET 2026-03-04 00:00:00 - 2026-03-04 23:59:59 #16 sort dateCreated desc @0"}));
    ASSERT_EQ(holder->visits().size(), 2u);
    EXPECT_EQ(holder->totalCount(), 40);
    EXPECT_EQ(holder->totalPage(), 3);
    EXPECT_EQ(holder->page(), 0);
    EXPECT_EQ(holder->count(), 16);
}

// Five loads are expected, with the pages 0, 2, 2, 3 and 0. Each step settles before the next, so
// no search is overtaken.
TEST_F(ReceptionProviderTest, PeriodPageAndHeaderSearchAskTheirPage) {
    make();
    holder->onChangePage(2);
    settle();
    // A period change keeps the page.
    holder->onChangeDate(DateTime::local(2026, 3, 1, 0, 0), DateTime::local(2026, 3, 7, 0, 0));
    settle();
    // Turning the page after a period change shows that the new period stays in the following
    // searches.
    holder->onChangePage(3);
    settle();
    // A header search starts again from the first page, with its own terms.
    BaseFilter typed = holder->searchBody();
    // The term is added to a copy of the current body, which keeps the period. The copy is taken
    // while page 3 is shown, yet the search it leads to must ask for page 0.
    typed.setFilterAnd("serviceName", "li", Json("%Dental%"));
    holder->setSearchBody(typed);
    settle();
    // The period was given as two midnights. The end is widened to 23:59:59, so the last day
    // counts in full.
    const std::string week = "visitDate BET 2026-03-01 00:00:00 - 2026-03-07 23:59:59";
    EXPECT_EQ(searches(), (std::vector<std::string>{
                              "visitDate BET 2026-03-04 00:00:00 - 2026-03-04 23:59:59 #16 sort dateCreated desc @0",
                              "visitDate BET 2026-03-04 00:00:00 - 2026-03-04 23:59:59 #16 sort dateCreated desc @2",
                              week + " #16 sort dateCreated desc @2",
                              week + " #16 sort dateCreated desc @3",
                              "serviceName li %Dental% AND " + week + " #16 sort dateCreated desc @0",
                          }));
    EXPECT_EQ(holder->page(), 0);
}

TEST_F(ReceptionProviderTest, APageIsEnrichedWithItsClaimLinesAndSaleOrders) {
    // The four rows cover the matching cases: v1 and v2 share S001, v3 has no order, and v1 comes
    // a second time with S003.
    stub->on("POST", kVisits,
             StubReply::json(visitPage(R"({"id":"v1","saleOrderName":"S001"},{"id":"v2","saleOrderName":"S001"},)"
                                       R"({"id":"v3"},{"id":"v1","saleOrderName":"S003"})")));
    stub->on("POST", kClaims,
             StubReply::json(R"({"data":[{"id":"v3","parentServiceNumber":"EMD-3"},{"id":"v9","parentServiceNumber":"EMD-9"}]})"));
    // S404 belongs to no row, and S003 is absent from the reply. One amount is an integer and the
    // other has a decimal point, and both must be read as money.
    stub->on("POST", kErp,
             StubReply::json(R"({"records":[{"id":41,"name":"S001","state":"sale","invoice_status":"invoiced",)"
                             R"("amount_total":120000,"amount_unpaid":20000.0},{"id":42,"name":"S404"}],"length":2})"));
    make();
    const auto claims = stub->requestsTo("POST", kClaims);
    ASSERT_EQ(claims.size(), 1u);
    const Json claimBody = parseJsonOrThrow(claims.front().body);
    ASSERT_EQ(claimBody.at("filter").size(), 1u);
    ASSERT_EQ(claimBody.at("filter").at(0).size(), 1u);
    const Json& term = claimBody.at("filter").at(0).at(0);
    EXPECT_EQ(term.at("key"), "id");
    EXPECT_EQ(term.at("operation"), "eq");
    // v1 is on two rows but is asked for once, in the order of first appearance.
    EXPECT_EQ(term.at("value"), Json::parse(R"(["v1","v2","v3"])"));
    EXPECT_EQ(claimBody.at("range").at("count"), 100);
    EXPECT_EQ(claimBody.at("range").at("page"), 0);
    const std::vector<Json> erp = erpBodies();
    ASSERT_EQ(erp.size(), 1u);
    EXPECT_EQ(erp.front().at("model"), "sale.order");
    EXPECT_EQ(erp.front().at("method"), "web_search_read");
    // Order names, unlike visit ids, are sent once per row: S001 appears twice, and v3, which has
    // none, is skipped.
    EXPECT_EQ(erp.front().at("params").at(0), Json::parse(R"([["name","in",["S001","S001","S003"]]])"));

    ASSERT_EQ(holder->visits().size(), 4u);
    // Only the first row of a reference gets its order.
    ASSERT_TRUE(row(0).saleOrder);
    EXPECT_EQ(row(0).saleOrder->amountTotal(), Money::whole(120000));
    EXPECT_EQ(row(0).saleOrder->amountUnpaid(), Money::whole(20000));
    EXPECT_FALSE(row(1).saleOrder);
    // S003 was asked for but not returned, so its row keeps no order.
    EXPECT_FALSE(row(3).saleOrder);
    // A claim line goes to the row of its visit; one without a row is dropped.
    EXPECT_FALSE(row(0).emdDiagnosis);
    ASSERT_TRUE(row(2).emdDiagnosis);
    EXPECT_EQ(row(2).emdDiagnosis->parentServiceNumber, "EMD-3");
}

// A missing order name and an empty one both count as no reference, so this page sends no ERP
// request at all.
TEST_F(ReceptionProviderTest, NoReferenceNoErpRequestAndFailuresLeaveColumnsEmpty) {
    stub->on("POST", kVisits, StubReply::json(visitPage(R"({"id":"v1"},{"id":"v2","saleOrderName":""})")));
    stub->on("POST", kClaims, StubReply::json("{}", 500));
    make();
    EXPECT_TRUE(erpBodies().empty());
    ASSERT_EQ(holder->visits().size(), 2u);
    EXPECT_FALSE(row(0).emdDiagnosis);

    // A refused ERP search leaves the orders empty.
    stub->on("POST", kVisits, StubReply::json(visitPage(R"({"id":"v1","saleOrderName":"S001"})")));
    stub->on("POST", kErp, StubReply::json(R"({"error":"no"})", 500));
    // The claim search has to succeed again here, so that the single toast counted below can only
    // come from the ERP search.
    stub->on("POST", kClaims, StubReply::json(R"({"data":[]})"));
    // Toasts of the first load are removed, so the count covers the page change alone.
    toasts.entries.clear();
    holder->onChangePage(1);
    settle();
    ASSERT_EQ(holder->visits().size(), 1u);
    EXPECT_FALSE(row(0).saleOrder);
    // The ERP search tells its own failure; the list adds nothing.
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries.front().kind, "error");

    // A failed visit search leaves the table empty and the counts as they were.
    stub->on("POST", kVisits, StubReply::json("{}", 500));
    holder->onChangePage(2);
    settle();
    EXPECT_TRUE(holder->visits().empty());
    EXPECT_EQ(holder->totalCount(), 40);
}

// Both pages hold the same visits and orders. A late reply matched by id or name alone would
// therefore fill the new rows, which is what this test rules out.
TEST_F(ReceptionProviderTest, AReplacedPagesLateEnrichmentChangesNothing) {
    auto claimCalls = std::make_shared<std::atomic<int>>(0);
    auto orderCalls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kClaims,
             test::slowFirstReply(R"({"data":[{"id":"v1","parentServiceNumber":"LATE"}]})", R"({"data":[]})", claimCalls));
    stub->on("POST", kErp,
             test::slowFirstReply(R"({"records":[{"id":41,"name":"S001","amount_total":999}],"length":1})",
                                  R"({"records":[],"length":0})", orderCalls));
    // make() is avoided because it settles, and the slow replies would then arrive before the page
    // is replaced.
    holder = std::make_unique<ReceptionProvider>();
    // Both first enrichments must have reached the server. Otherwise the page change could come
    // before them and nothing would be late.
    ASSERT_TRUE(test::waitFor([&] { return claimCalls->load() == 1 && orderCalls->load() == 1; }, 5000));
    // The same visits on the next page, before the first page's enrichments answer.
    holder->onChangePage(1);
    // Settling also waits for the slow replies, so the checks below run after they had their
    // chance to change the rows.
    settle();
    ASSERT_EQ(holder->visits().size(), 2u);
    EXPECT_FALSE(row(0).emdDiagnosis);
    EXPECT_FALSE(row(0).saleOrder);
    // Two calls each show that the second page was enriched by its own requests.
    EXPECT_EQ(claimCalls->load(), 2);
    EXPECT_EQ(orderCalls->load(), 2);
}

TEST_F(ReceptionProviderTest, OpeningAVisitNeedsItsOrderReference) {
    make();
    // This visit has an id but no sale order name, which is enough to refuse opening it.
    holder->onNavigate(Visit::fromJson(Json::parse(R"({"id":"v7"})")));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries.front().kind, "warning");
    EXPECT_EQ(toasts.entries.front().description, translate("Order_not_found"));
    EXPECT_TRUE(tabs.opened.empty());

    holder->onNavigate(row(0));
    ASSERT_EQ(tabs.opened.size(), 1u);
    // The title is the first name followed by the last name, while the path carries only the visit
    // id.
    EXPECT_EQ(tabs.opened.front().title, "Bat Dorj");
    EXPECT_EQ(tabs.opened.front().path, "/visitDetail?visitId=v1");
    // Without a patient the title is empty.
    holder->onNavigate(row(1));
    ASSERT_EQ(tabs.opened.size(), 2u);
    EXPECT_EQ(tabs.opened.back().title, "");
    EXPECT_EQ(tabs.opened.back().path, "/visitDetail?visitId=v2");
}

} // namespace
} // namespace his
