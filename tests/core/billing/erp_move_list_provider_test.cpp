// The invoice and credit-note lists against the loopback stub: the ERP search each change asks
// for, the sale-order way, the product join of the lines, the payment desk's path, and that the
// reply of the latest period wins over a slower earlier one.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/billing/erp_move_list_provider.h"
#include "core/erp/odoo_records.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {
namespace erp_move_list_test {

using test::StubReply;

// Runs the two list holders against one stub address, where the model and method in the request
// body decide the answer. Each test builds a holder through makeInvoices or makeCreditNotes, which
// wait for the first load, then drives it and reads the recorded request bodies back through
// bodies and searches. The clock is fixed, and the expected dates follow from it. The stub works
// on a copy of the answers, so a test that changes them has to call answer again before it builds
// its holder.
constexpr const char* kErp = "/odoo/jsonrpc";

// Two invoices: the first with three lines, the second with none and no reference.
constexpr const char* kTwoInvoices =
    R"({"records":[{"id":7,"name":"INV/7","ref":"R7","invoice_line_ids":[71,72,73],)"
    R"("partner_id":[3,"Bat Dorj"],"write_uid":[2,"Cashier"],"invoice_date":"2026-03-04","state":"posted"},)"
    R"({"id":8,"name":"INV/8","ref":false,"invoice_line_ids":[],"partner_id":[4,"Saraa"]}],"length":40})";
// The ids are strings here and numbers in the invoices, and 72 comes before 71, so the join has to
// match across both forms and the products test can tell the reply's order from the invoice's.
constexpr const char* kLines =
    R"([{"id":"72","product_id":[2,"X-ray"]},{"id":"71","product_id":[1,"Consultation"]},)"
    R"({"id":"73","product_id":[3,"Blood test"]}])";

// Answers each ERP call by its model and method.
struct ErpAnswers {
    std::string search = kTwoInvoices;
    std::string lines = kLines;
    std::string saleOrder = R"([{"id":5,"name":"S005","invoice_ids":[7,8]}])";
    std::string invoices = R"([{"id":7,"name":"INV/7","invoice_line_ids":[71]},{"id":8,"name":"INV/8"}])";
    std::string idMap = R"({"patients":[{"odooId":3,"hisId":"P9"}],"visits":[{"odooId":5,"hisId":"V9"}]})";
};

class ErpMoveListProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        answer();
    }
    void TearDown() override {
        holder.reset();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    void answer() {
        auto a = answers;
        stub->on("POST", kErp, [a](const test::RecordedRequest& r) {
            const Json body = parseJsonOrThrow(r.body);
            const std::string model = body.value("model", "");
            const std::string method = body.value("method", "");
            if (model == "account.move.line") return StubReply::json(a.lines);
            if (model == "sale.order") return StubReply::json(a.saleOrder);
            // Only account.move is both searched and read, so only here the method counts; its
            // search, like a call to a model not named above, falls through to the search reply.
            if (model == "account.move" && method == "read") return StubReply::json(a.invoices);
            return StubReply::json(a.search);
        });
    }
    void settle() {
        ASSERT_TRUE(test::waitFor([&] { return !holder->isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
    }
    // A sale order of 0 makes the holder search by period, while an id such as 5 makes it read
    // that order's invoices. The constructor takes the visit before the sale order and the patient
    // after it; both are optional strings, so swapping them would still compile.
    void makeInvoices(std::int64_t saleOrderId = 0, std::optional<std::string> patientId = {},
                      std::optional<std::string> visitId = {}) {
        holder = std::make_unique<InvoiceListProvider>(visitId, saleOrderId, patientId, lookup());
        settle();
    }
    void makeCreditNotes() {
        holder = std::make_unique<CreditNotesProvider>(lookup());
        settle();
    }
    // The callback shares the counter and the result with the fixture and reads the result only
    // when it is called, so a test can change *lookedUp after the holder is built.
    MovePatientLookup lookup() {
        auto calls = lookups;
        auto found = lookedUp;
        return [calls, found](AccountMove) -> QCoro::Task<MovePatientVisit> {
            ++*calls;
            co_return *found;
        };
    }
    std::vector<Json> bodies(const std::string& model, const std::string& method) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kErp)) {
            Json body = parseJsonOrThrow(r.body);
            if (body.value("model", "") == model && body.value("method", "") == method) out.push_back(std::move(body));
        }
        return out;
    }
    std::vector<Json> searches() const { return bodies("account.move", "web_search_read"); }
    std::string products(std::size_t row) const { return holder->moves().at(row).toJson().at("products").get<std::string>(); }

    // Declared ahead of holder, so the time is already fixed when a holder takes its first period
    // from it.
    ScopedClock clock{DateTime::local(2026, 3, 4, 10, 30)};
    ErpAnswers answers;
    test::RecordingNotifier toasts;
    test::RecordingTabPort tabs;
    std::shared_ptr<std::atomic<int>> lookups = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<MovePatientVisit> lookedUp = std::make_shared<MovePatientVisit>(MovePatientVisit{"P9", "V9"});
    std::unique_ptr<ErpMoveListProvider> holder;
};

TEST_F(ErpMoveListProviderTest, TodaysInvoicesFirstPage) {
    makeInvoices();
    const std::vector<Json> sent = searches();
    ASSERT_EQ(sent.size(), 1u);
    // Both date bounds are the same day because the list opens on today. After the conditions and
    // the fields come the offset 0 and the page size 16.
    const Json expected = Json::parse(R"([
        [["move_type","=","out_invoice"],["invoice_date",">=","2026-03-04"],["invoice_date","<=","2026-03-04"]],
        ["id","create_date","name","ref","amount_total_signed","amount_tax_signed","payment_state","state",
         "write_uid","invoice_line_ids","partner_id","invoice_origin","amount_residual","invoice_date"],
        0, 16, false])");
    EXPECT_EQ(sent.front().at("params"), expected);
    EXPECT_EQ(holder->moves().size(), 2u);
    EXPECT_EQ(holder->totalCount(), 40);
    // 40 entries at 16 a page make 2.5, rounded up to 3; the total is the reply's length, not the
    // two records it brought.
    EXPECT_EQ(holder->totalPage(), 3);
    // The lines of both invoices are read once, with the product field only.
    const std::vector<Json> lineReads = bodies("account.move.line", "read");
    ASSERT_EQ(lineReads.size(), 1u);
    EXPECT_EQ(lineReads.front().at("params"), Json::parse(R"([[71,72,73],["id","product_id"]])"));
}

TEST_F(ErpMoveListProviderTest, PagesAndPageSizeAskTheirOffset) {
    makeInvoices();
    holder->onChangePage(3);
    settle();
    holder->onChangeItemsPerPage(20);
    settle();
    const std::vector<Json> sent = searches();
    ASSERT_EQ(sent.size(), 3u);
    // Pages count from 0, so page 3 starts at 3 × 16 = 48.
    EXPECT_EQ(sent[1].at("params")[2], 48);
    EXPECT_EQ(sent[1].at("params")[3], 16);
    // A new page size goes back to page 0, so the offset is 0 and not 3 × 20 = 60.
    EXPECT_EQ(sent[2].at("params")[2], 0);
    EXPECT_EQ(sent[2].at("params")[3], 20);
    EXPECT_EQ(holder->page(), 0);
    EXPECT_EQ(holder->totalPage(), 2);
}

TEST_F(ErpMoveListProviderTest, ProductsJoinedOnceHoweverOftenFetched) {
    makeInvoices();
    // The first join has to be finished before the period changes, otherwise there would be
    // nothing yet that a second join could double.
    ASSERT_TRUE(test::waitFor([&] { return !holder->moves().front().lines.empty(); }, 5000));
    const DateTime day = DateTime::local(2026, 3, 4, 0, 0);
    holder->onChangeDateValue(day.addDays(-1), day);
    settle();
    holder->onChangeDateValue(day, day);
    settle();
    ASSERT_TRUE(test::waitFor([&] { return !holder->moves().front().lines.empty(); }, 5000));
    // In the order the lines came back, each once.
    EXPECT_EQ(products(0), "X-ray, Consultation, Blood test");
    EXPECT_EQ(products(1), "");
}

TEST_F(ErpMoveListProviderTest, HeaderSearchBecomesErpConditionsFromPageZero) {
    makeInvoices();
    // Leaving page 0 first is what gives the offset check below its meaning: the filter has to
    // bring the list back from offset 32.
    holder->onChangePage(2);
    settle();
    BaseFilter typed;
    typed.setFilterAnd("partner_id", "li", Json("%Bat%"));
    typed.setFilterAnd("name", "EQ", Json("INV/7"));
    holder->onChangeFilter(typed);
    settle();
    const Json params = searches().back().at("params");
    // The move type and the two date bounds make three, and the two typed conditions follow them
    // at 3 and 4.
    EXPECT_EQ(params[0].size(), 5u);
    EXPECT_EQ(params[0][3], Json::array({"partner_id", typed.filter.front()[0].getOperationByJsonRcp(), "%Bat%"}));
    EXPECT_EQ(params[0][4], Json::array({"name", typed.filter.front()[1].getOperationByJsonRcp(), "INV/7"}));
    EXPECT_EQ(params[2], 0);
    // A later page drops the typed conditions.
    holder->onChangePage(1);
    settle();
    EXPECT_EQ(searches().back().at("params")[0].size(), 3u);
}

TEST_F(ErpMoveListProviderTest, SaleOrderInvoicesThenDeskWithoutLookup) {
    makeInvoices(5, "P1", "V1");
    EXPECT_TRUE(searches().empty());
    const std::vector<Json> orders = bodies("sale.order", "read");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders.front().at("params"), Json::array({5}));
    const std::vector<Json> reads = bodies("account.move", "read");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads.front().at("params")[0], Json::array({7, 8}));
    ASSERT_EQ(holder->moves().size(), 2u);
    EXPECT_EQ(holder->totalPage(), 0);

    QCoro::waitFor(holder->navigateToPaymentScreen(holder->moves().front()));
    // The patient and visit were given when the holder was built, so the lookup callback is not
    // needed.
    EXPECT_EQ(lookups->load(), 0);
    ASSERT_EQ(tabs.opened.size(), 1u);
    // An invoice tab takes the name although this invoice also has the reference R7; a credit note
    // prefers the reference.
    EXPECT_EQ(tabs.opened.front().title, "INV/7");
    EXPECT_EQ(tabs.opened.front().path,
              "/billing/billing_details?id=7&patientId=P1&visitId=V1&baseType=&paymentType=inbound");

    // A period replaces the order's invoices by the period's search.
    holder->onChangeDateValue(Clock::now(), Clock::now());
    settle();
    EXPECT_EQ(searches().size(), 1u);
}

TEST_F(ErpMoveListProviderTest, InvoiceWithoutPatientOpensNothing) {
    makeInvoices();
    *lookedUp = MovePatientVisit{};
    // The lookup now finds neither patient nor visit. It runs once, and its empty result ends in
    // an error toast and no tab.
    QCoro::waitFor(holder->navigateToPaymentScreen(holder->moves().front()));
    EXPECT_EQ(lookups->load(), 1);
    EXPECT_TRUE(tabs.opened.empty());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries.front().kind, "error");
}

TEST_F(ErpMoveListProviderTest, CreditNotesOfTodaysWholeDay) {
    makeCreditNotes();
    const std::vector<Json> sent = searches();
    ASSERT_EQ(sent.size(), 1u);
    const Json& params = sent.front().at("params");
    // create_date carries a time, so the bounds name the first and last second of the day, where
    // the invoice search compares plain dates.
    EXPECT_EQ(params[0], Json::parse(R"([["move_type","=","out_refund"],
        ["create_date",">=","2026-03-04 00:00:00"],["create_date","<=","2026-03-04 23:59:59"]])"));
    EXPECT_EQ(params[1].size(), 38u);
    EXPECT_EQ(params[1].front(), "activity_exception_decoration");
    EXPECT_EQ(params[1].back(), "write_uid");
    EXPECT_EQ(params[3], 16);

    QCoro::waitFor(holder->navigateToPaymentScreen(holder->moves().front()));
    EXPECT_EQ(lookups->load(), 1);
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened.front().title, "R7");
    // A credit note goes out as outbound, and P9 and V9 come from the lookup because this holder
    // was given no patient.
    EXPECT_EQ(tabs.opened.front().path,
              "/billing/billing_details?id=7&patientId=P9&visitId=V9&baseType=&paymentType=outbound");
}

TEST_F(ErpMoveListProviderTest, ACreditNoteWithoutRefIsTitledByItsNumber) {
    makeCreditNotes();
    QCoro::waitFor(holder->navigateToPaymentScreen(holder->moves().at(1)));
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened.front().title, "INV/8");
}

TEST_F(ErpMoveListProviderTest, AnUnreadableSaleOrderShowsAnEmptyListWithoutReadingInvoices) {
    answers.saleOrder = "[]";
    answer();
    makeInvoices(5, "P1", "V1");
    EXPECT_FALSE(holder->isLoading());
    EXPECT_TRUE(holder->moves().empty());
    EXPECT_TRUE(bodies("account.move", "read").empty());
    EXPECT_TRUE(searches().empty());
}

TEST_F(ErpMoveListProviderTest, DeskPathWritesMissingVisitAsNull) {
    AccountMove move = AccountMove::fromJson(Json::parse(R"({"id":12})"));
    // The path is built by a static function from the move and the pair alone, so no holder is
    // needed; a visit of nullopt is written out as the word null.
    EXPECT_EQ(ErpMoveListProvider::billingDetailsPath(move, {"P1", std::nullopt}, "inbound"),
              "/billing/billing_details?id=12&patientId=P1&visitId=null&baseType=&paymentType=inbound");
}

TEST_F(ErpMoveListProviderTest, LatestPeriodWinsOverASlowerFirstReply) {
    makeInvoices();
    // Shared with the handler, which counts only searches; other calls, such as the read of lines,
    // get an empty list and are left out.
    auto calls = std::make_shared<std::atomic<int>>(0);
    const std::string slow = R"({"records":[{"id":1,"name":"OLD"}],"length":1})";
    const std::string fast = R"({"records":[{"id":2,"name":"NEW"}],"length":1})";
    stub->on("POST", kErp, [calls, slow, fast](const test::RecordedRequest& r) {
        const Json body = parseJsonOrThrow(r.body);
        if (body.value("method", "") != "web_search_read") return StubReply::json("[]");
        ++*calls;
        // The first period's search is answered late, whichever of the two arrives first.
        const bool firstPeriod = body.at("params")[0][1][2] == "2026-02-25";
        StubReply reply = StubReply::json(firstPeriod ? slow : fast);
        if (firstPeriod) reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    const DateTime day = DateTime::local(2026, 3, 4, 0, 0);
    // Seven days before 4 March is 2026-02-25, the start date by which the handler knows the
    // period to delay by 300 ms.
    holder->onChangeDateValue(day.addDays(-7), day);
    // There is no settle between the two changes, so the second search starts while the first is
    // still open.
    holder->onChangeDateValue(day.addDays(-1), day);
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(test::waitFor([&] { return *calls == 2; }, 5000));
    ASSERT_EQ(holder->moves().size(), 1u);
    EXPECT_EQ(holder->moves().front().name(), "NEW");
}

} // namespace erp_move_list_test
} // namespace
} // namespace his
