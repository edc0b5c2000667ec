// The ERP repositories against the loopback stub speaking the relay's protocol: every method's
// call (model, method, positional arguments, keyword arguments) and its reader, the call
// sequences stopped at each step, and the replies of an unexpected shape.
#include <functional>

#include <gtest/gtest.h>

#include "core/base/base_bodies.h"
#include "core/base/map_extensions.h"
#include "core/erp/account_repo.h"
#include "core/erp/odoo_repo.h"
#include "core/erp/sale_repo.h"
#include "core/erp/stock_repo.h"
#include "core/messaging/mail_channel.h"
#include "core/messaging/mail_records.h"
#include "core/messaging/mail_repo.h"
#include "core/net/ids_map.h"
#include "core/store/env.h"
#include "core/templates/template_bodies.h"
#include "support/erp_calls.h"
#include "support/erp_replies.h"
#include "support/recording_notifier.h"
#include "support/request_table.h"

using namespace his;
using his::test::erpBody;
using his::test::erpSearch;
using his::test::outcomeOf;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {

// One exchange with the relay: the body the repository must send, the text the stub answers, and
// the result as outcomeOf writes it, for example "ok 90" or "failed none". The call is held as a
// function so that it runs after the stub has been given this row's reply.
struct ErpRow {
    std::string name;
    Json sent;
    std::string reply;
    std::string outcome;
    std::function<std::string()> call;
};

// Sent with status 500 wherever a refusal by the ERP is played. The toast expected for it is 'Step
// refused' with its single quotes, so the repositories show what stands between the brackets of
// arguments=[...], not the whole message.
constexpr const char* kRelayError = R"({"message":"odoo.exceptions.UserError: arguments=['Step refused']"})";

class ErpReposTest : public test::RequestTableTest {
protected:
    AccountRepoImpl& account = AccountRepoImpl::instance();
    SaleRepoImpl& sale = SaleRepoImpl::instance();
    StockRepoImpl& stock = StockRepoImpl::instance();
    MailRepoImpl& mail = MailRepoImpl::instance();
    OdooRepoImpl& odoo = OdooRepoImpl::instance();
    // Toasts pile up here for the whole test. Clearing the stub's requests does not touch them, so
    // a test that compares toasts case by case must empty the entries itself before each call.
    test::RecordingNotifier toasts;
    BaseOdooFilter filter;

    void SetUp() override {
        RequestTableTest::SetUp();
        // The filter has to be filled after the base SetUp has run. Its page size of 20 is what
        // the page counts in the expected outcomes rest on: 41 records make 3 pages, 1 record
        // makes 1.
        filter.setFilterAnd("state", "=", "posted");
        filter.setRange(20, 1);
    }

    // Bodies come back in the order they were received, which the sequence tests rely on when they
    // compare call by call. A body that is not JSON throws here and so fails the test.
    std::vector<Json> relayCalls() const {
        std::vector<Json> calls;
        for (const auto& r : stub->requestsTo("POST", "/odoo/jsonrpc")) calls.push_back(Json::parse(r.body));
        return calls;
    }
    // Writes each toast as kind, colon, description, so "error:Error" is the general failure toast
    // and "error:'Step refused'" one that carries the relay's own message.
    std::vector<std::string> toastTexts() const {
        std::vector<std::string> out;
        for (const auto& e : toasts.entries) out.push_back(e.kind.toStdString() + ":" + e.description.toStdString());
        return out;
    }

    // Runs rows that must each end in a single relay call and no toast. An ASSERT that fails
    // leaves this helper but not the test that called it, so the remaining rows and the toast
    // check are skipped while the test goes on after checkErp.
    void checkErp(const std::vector<ErpRow>& rows) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            // Done for each row, because the counts below are per row: requests left over from the
            // row before would make the expected 1 a 2.
            stub->clearRequests();
            stub->on("POST", "/odoo/jsonrpc", StubReply::json(row.reply));
            EXPECT_EQ(row.call(), row.outcome);
            const auto calls = relayCalls();
            // The two counts cover different mistakes. The first takes in requests to any route,
            // so a stray extra call is caught; the second takes in just the relay's, so a call
            // that went to another route is caught. They also guard calls.front() below.
            ASSERT_EQ(stub->requestCount(), 1u);
            ASSERT_EQ(calls.size(), 1u);
            // The texts are compared, not the parsed values, so the order of the keys counts too.
            // An expected body must list its keys in the order the repository writes them.
            EXPECT_EQ(calls.front().dump(), row.sent.dump());
        }
        // Checked once for all rows, outside the trace scope: a toast that should not be there is
        // reported without the name of the row that raised it.
        EXPECT_EQ(toastTexts(), std::vector<std::string>{});
    }
};

// The map a record read from the reply record writes.
template <class R> std::string mapOf(const char* record) { return R::fromJson(Json::parse(record)).toJson().dump(); }
std::string saleOrderMap(const char* record) { return mapOf<SaleOrder>(record); }

// Builds the reply of a paged search. The length is the total the ERP reports and need not match
// the number of items: one item with length 41 stands for the first of several pages.
Json records(const char* items, int length) {
    return Json{{"records", Json::parse(items)}, {"length", length}};
}

TEST_F(ErpReposTest, AccountRepositoryCalls) {
    // One record out of a reported 41. With the filter's 20 to a page that is 41 / 20 rounded up,
    // hence "page 41/3" in the first row, which shows that the totals come from the reply's length
    // and not from the records received.
    const std::string page = records(R"([{"id":7,"name":"Cash"}])", 41).dump();
    // A copy, so that the grouping reaches just the searchJournalGroup row and the other searches
    // still send the plain filter.
    BaseOdooFilter grouped = filter;
    grouped.groupBy = std::vector<std::string>{"journal_id"};
    // The rows pin down how ids are wrapped, which differs by method: action_post takes [15],
    // action_create_payments takes [[4]], and reading several invoices takes [[5,6],[]]. They also
    // fix which part of the reply is read: getInvoice takes the first record of two,
    // refundActionReverse takes id, reverseMoves takes res_id. A missing record or id is a success
    // without a value, "ok none". In the grouped row the name and count are joined into "Cash
    // (2)".
    checkErp({
        {"searchJournal", erpSearch("account.journal", filter), page,
         "ok page 41/3 [" + mapOf<AccountJournal>(R"({"id":7,"name":"Cash"})") + "]",
         [&] { return outcomeOf(account.searchJournal(filter)); }},
        {"refundActionReverse", erpBody("account.move", "action_reverse", Json::array({15})),
         R"({"id":90,"type":"ir.actions.act_window"})", "ok 90", [&] { return outcomeOf(account.refundActionReverse(15)); }},
        {"refundActionReverse without an id", erpBody("account.move", "action_reverse", Json::array({15})),
         R"({"type":"ir.actions.act_window"})", "ok none", [&] { return outcomeOf(account.refundActionReverse(15)); }},
        {"getInvoiceLines", erpBody("account.move.line", "read", Json::parse(R"([[1,2],["name"]])")),
         R"([{"id":1},{"id":2}])",
         "ok [" + mapOf<AccountMoveLine>(R"({"id":1})") + "," + mapOf<AccountMoveLine>(R"({"id":2})") + "]",
         [&] { return outcomeOf(account.getInvoiceLines({1, 2}, {"name"})); }},
        {"searchInvoice", erpSearch("account.move", filter), records(R"([{"id":5,"name":"INV/5"}])", 1).dump(),
         "ok page 1/1 [" + mapOf<AccountMove>(R"({"id":5,"name":"INV/5"})") + "]",
         [&] { return outcomeOf(account.searchInvoice(filter)); }},
        // The id alone, not in a list.
        {"getInvoice", erpBody("account.move", "read", Json::parse(R"([15,[]])")), R"([{"id":15},{"id":16}])",
         "ok " + mapOf<AccountMove>(R"({"id":15})"), [&] { return outcomeOf(account.getInvoice(15)); }},
        {"getInvoice of no invoice", erpBody("account.move", "read", Json::parse(R"([15,["name"]])")), "[]", "ok none",
         [&] { return outcomeOf(account.getInvoice(15, {"name"})); }},
        {"actionCreatePayment", erpBody("account.payment.register", "action_create_payments", Json::parse("[[4]]")),
         "true", "ok true", [&] { return outcomeOf(account.actionCreatePayment(4)); }},
        {"confirmInvoice", erpBody("account.move", "action_post", Json::array({15})), "true", "ok true",
         [&] { return outcomeOf(account.confirmInvoice(15)); }},
        {"updateAccountMove", erpBody("account.move", "write", Json::parse(R"([[15],{"ref":"R-1"}])")), "true",
         "ok true", [&] { return outcomeOf(account.updateAccountMove(Json::parse(R"([[15],{"ref":"R-1"}])"))); }},
        {"updateInvoiceLines",
         erpBody("account.move", "write", Json::parse(R"([[15],{"invoice_line_ids":[[4,601,false],[2,602,false]]}])")),
         "true", "ok true",
         [&] { return outcomeOf(account.updateInvoiceLines(15, Json::parse("[[4,601,false],[2,602,false]]"))); }},
        {"reverseMoves", erpBody("account.move.reversal", "reverse_moves", Json::parse("[[6]]")),
         R"({"res_id":91,"res_model":"account.move"})", "ok 91", [&] { return outcomeOf(account.reverseMoves(6)); }},
        {"createMoveReversal", erpBody("account.move.reversal", "create", Json::parse(R"([{"move_ids":[15]}])")), "6",
         "ok 6", [&] { return outcomeOf(account.createMoveReversal(Json::parse(R"({"move_ids":[15]})"))); }},
        {"searchJournalGroup", erpBody("account.payment", "web_read_group", grouped.toJsonRpc(), true),
         R"({"groups":[{"journal_id":[1,"Cash"],"journal_id_count":2,"amount_company_currency_signed":15000.5,)"
         R"("__domain":[["journal_id","=",1]]}],"length":1})",
         R"x(ok page 1/1 [{"journal_id_count":2,"journal_id":[1,"Cash"],"journalName":"Cash (2)","amount":15000.5}])x",
         [&] { return outcomeOf(account.searchJournalGroup(grouped)); }},
        {"getInvoices", erpBody("account.move", "read", Json::parse("[[5,6],[]]")), R"([{"id":5},{"id":6}])",
         "ok [" + mapOf<AccountMove>(R"({"id":5})") + "," + mapOf<AccountMove>(R"({"id":6})") + "]",
         [&] { return outcomeOf(account.getInvoices({5, 6})); }},
    });
}

// createPaymentRegister changes the map it is given. It takes invoice_id 15 out, sends it as
// active_ids [15] in the context of the keyword arguments, and posts the remaining values as the
// record to create. The new id is read from a list, so the reply "[33]" gives 33.
TEST_F(ErpReposTest, PaymentRegisterTakesTheInvoiceOutOfTheValues) {
    Json values = Json::parse(R"({"invoice_id":15,"amount":20000})");
    const Json kwargs = Json::parse(
        R"({"context":{"active_model":"account.move","lang":"en_US","tz":"Asia/Ulaanbaatar","active_ids":[15]}})");
    checkErp({
        {"createPaymentRegister",
         erpBody("account.payment.register", "create", Json::parse(R"([[[{"amount":20000}]]])"), false, kwargs,
                 "execute_kw"),
         "[33]", "ok 33", [&] { return outcomeOf(account.createPaymentRegister(values)); }},
    });
    // The removal is seen by the caller: the same map cannot be passed a second time, since
    // without invoice_id it would be refused like the maps below.
    EXPECT_EQ(values.dump(), R"({"amount":20000})");

    // Without an integer invoice the register is not asked for.
    stub->clearRequests();
    // The key is missing, holds text, or the value is not a map at all. Each must come back
    // exactly as it went in, so invoice_id may be taken out only after it has been found to be an
    // integer.
    for (const char* text : {R"({"amount":1})", R"({"invoice_id":"15"})", "[]"}) {
        Json refused = Json::parse(text);
        EXPECT_EQ(outcomeOf(account.createPaymentRegister(refused)), "failed none") << text;
        EXPECT_EQ(refused.dump(), text);
    }
    // The stub was cleared once before the loop, so this zero speaks for all three refusals.
    EXPECT_EQ(stub->requestCount(), 0u);
}

// A single order is read with the bare id, [9], and no field list, while lines are read with a
// list of ids and an empty field list, [[1,2],[]]. The first line's quantity arrives as 2.0 and is
// expected as the map of 2: both spellings must decode to the same number and be written back
// alike.
TEST_F(ErpReposTest, SaleRepositoryCalls) {
    checkErp({
        {"searchSaleOrder", erpSearch("sale.order", filter), records(R"([{"id":9,"name":"S009"}])", 1).dump(),
         "ok page 1/1 [" + saleOrderMap(R"({"id":9,"name":"S009"})") + "]",
         [&] { return outcomeOf(sale.searchSaleOrder(filter)); }},
        {"getSaleOrder", erpBody("sale.order", "read", Json::array({9})), R"([{"id":9}])", "ok " + saleOrderMap(R"({"id":9})"),
         [&] { return outcomeOf(sale.getSaleOrder(9)); }},
        {"getSaleOrder of no order", erpBody("sale.order", "read", Json::array({9})), "[]", "ok none",
         [&] { return outcomeOf(sale.getSaleOrder(9)); }},
        {"getSaleOrderLines", erpBody("sale.order.line", "read", Json::parse("[[1,2],[]]")),
         R"([{"id":1,"qty_invoiced":2.0},{"id":2,"is_reward_line":true}])",
         "ok [" + mapOf<SaleOrderLine>(R"({"id":1,"qty_invoiced":2})") + "," +
             mapOf<SaleOrderLine>(R"({"id":2,"is_reward_line":true})") + "]",
         [&] { return outcomeOf(sale.getSaleOrderLines({1, 2})); }},
        {"confirmOrder", erpBody("sale.order", "action_confirm", Json::array({9})), "true", "ok true",
         [&] { return outcomeOf(sale.confirmOrder(9)); }},
    });
}

// actionPromotions gives a text for replies of different types: true becomes APPLIED, the wizard's
// action map becomes HAS_MANY_PROMOTIONS, a text is passed on as it is, and null is a success
// without a value. The replies false and 5 belong to none of these and fail, as
// RepliesOfAnUnexpectedShape shows.
TEST_F(ErpReposTest, PromotionsNameWhatTheErpDid) {
    const Json sent = erpBody("sale.order", "action_open_reward_wizard", Json::array({9}));
    // The four rows share one call and one expected body, as nothing but the ERP's reply decides
    // the result.
    const auto promotions = [&] { return outcomeOf(sale.actionPromotions(9)); };
    checkErp({
        {"applied at once", sent, "true", R"(ok "APPLIED")", promotions},
        {"a choice of rewards", sent, R"({"type":"ir.actions.act_window","res_model":"sale.loyalty.reward.wizard"})",
         R"(ok "HAS_MANY_PROMOTIONS")", promotions},
        {"the ERP's text", sent, R"("No promotion")", R"(ok "No promotion")", promotions},
        {"nothing", sent, "null", "ok none", promotions},
    });
}

TEST_F(ErpReposTest, StockRepositoryCalls) {
    // One reply serves three searches, because the record type that reads it is chosen by the
    // repository method. Each expected text is therefore built with the record type of its own
    // row.
    const std::string page = records(R"([{"id":3}])", 1).dump();
    checkErp({
        {"searchStockPicking", erpSearch("stock.picking", filter), page,
         "ok page 1/1 [" + mapOf<StockPicking>(R"({"id":3})") + "]",
         [&] { return outcomeOf(stock.searchStockPicking(filter)); }},
        {"searchStockMoveLine", erpSearch("stock.move.line", filter), page,
         "ok page 1/1 [" + mapOf<StockMoveLine>(R"({"id":3})") + "]",
         [&] { return outcomeOf(stock.searchStockMoveLine(filter)); }},
        {"searchStockQuant", erpSearch("stock.quant", filter), page,
         "ok page 1/1 [" + mapOf<StockQuant>(R"({"id":3})") + "]",
         [&] { return outcomeOf(stock.searchStockQuant(filter)); }},
        {"searchStockWarehouseOrderPoint", erpSearch("stock.warehouse.orderpoint", filter),
         records(R"([{"id":3,"product_min_qty":1,"product_max_qty":5,"qty_multiple":1,"qty_on_hand":0,)"
                 R"("qty_forecast":0,"qty_to_order":5,"days_to_order":0}])", 1).dump(),
         "ok page 1/1 [" +
             mapOf<StockWarehouseOrderPoint>(R"({"id":3,"product_min_qty":1,"product_max_qty":5,"qty_multiple":1,)"
                                             R"("qty_on_hand":0,"qty_forecast":0,"qty_to_order":5,"days_to_order":0})") +
             "]",
         [&] { return outcomeOf(stock.searchStockWarehouseOrderPoint(filter)); }},
    });
}

TEST_F(ErpReposTest, MailRepositoryCalls) {
    const std::string page = records(R"([{"id":3,"name":"Ward 3"}])", 1).dump();
    // Each record written back whole, by its own table.
    const auto shownPage = [](auto record) { return "ok page 1/1 [" + record.toJson().dump() + "]"; };
    // The same map is decoded by four record types. Comparing whole records keeps a field that one
    // type would fill differently from passing unnoticed.
    const Json ward = Json::parse(R"({"id":3,"name":"Ward 3"})");
    // The last argument of erpSearch, true, marks a search made as the administrator.
    // searchMailTracking is sent that way without being asked, whereas searchMessage does so only
    // when the caller passes OdooAccess::admin.
    checkErp({
        {"searchChannel", erpSearch("mail.channel", filter), page, shownPage(MailChannel::fromJson(ward)),
         [&] { return outcomeOf(mail.searchChannel(filter)); }},
        {"searchMailFollowers", erpSearch("mail.followers", filter), page, shownPage(MailFollower::fromJson(ward)),
         [&] { return outcomeOf(mail.searchMailFollowers(filter)); }},
        {"searchMailTracking", erpSearch("mail.tracking.value", filter, true), page,
         shownPage(MailTracking::fromJson(ward)), [&] { return outcomeOf(mail.searchMailTracking(filter)); }},
        {"searchMessage", erpSearch("mail.message", filter), page, shownPage(MailMessage::fromJson(ward)),
         [&] { return outcomeOf(mail.searchMessage(filter)); }},
        {"searchMessage as the administrator", erpSearch("mail.message", filter, true), page,
         shownPage(MailMessage::fromJson(ward)),
         [&] { return outcomeOf(mail.searchMessage(filter, OdooAccess::admin)); }},
        // The partner goes in the keyword arguments to follow, in a list of its own to unfollow.
        {"follow", erpBody("sale.order", "message_subscribe", Json::parse("[[3]]"), false, Json::parse(R"({"partner_ids":[44]})")),
         "true", "ok true", [&] { return outcomeOf(mail.follow("sale.order", 3, 44)); }},
        {"unFollow", erpBody("sale.order", "message_unsubscribe", Json::parse("[[3],[44]]")), "true", "ok true",
         [&] { return outcomeOf(mail.unFollow("sale.order", 3, 44)); }},
    });
    // follow prints this text when the ERP accepts the subscription. The refused follow in
    // ErpErrorsGiveTheEmptyResultAndTheRelaysMessage must not print it.
    EXPECT_TRUE(printed("Followed"));
}

// The partner of a user arrives as a pair, [3,"Bold"], and its first element is the id. A user
// that is not found gives 0 with success, while a reply of the wrong shape gives 0 without it, so
// a caller has to look at the success flag to tell the two apart.
TEST_F(ErpReposTest, OdooRepositoryCalls) {
    checkErp({
        {"getPartnerIdByUserId", erpBody("res.users", "read", Json::parse(R"([[7],["partner_id"]])")),
         R"([{"id":7,"partner_id":[3,"Bold"]}])", "ok 3", [&] { return outcomeOf(odoo.getPartnerIdByUserId(7)); }},
        {"getPartnerIdByUserId of no user", erpBody("res.users", "read", Json::parse(R"([[7],["partner_id"]])")), "[]",
         "ok 0", [&] { return outcomeOf(odoo.getPartnerIdByUserId(7)); }},
        {"searchIrAttachment", erpSearch("ir.attachment", filter),
         records(R"([{"id":2,"file_size":10,"image_width":0,"image_height":0}])", 1).dump(),
         "ok page 1/1 [" + mapOf<IrAttachment>(R"({"id":2,"file_size":10,"image_width":0,"image_height":0})") + "]",
         [&] { return outcomeOf(odoo.searchIrAttachment(filter)); }},
        {"getProductTemplate", erpBody("product.template", "read", Json::parse("[[12],[]]")), R"([{"id":12}])",
         "ok " + mapOf<ProductTemplate>(R"({"id":12})"), [&] { return outcomeOf(odoo.getProductTemplate(12)); }},
        {"getProductTemplate of none", erpBody("product.template", "read", Json::parse("[[12],[]]")), "[]", "ok none",
         [&] { return outcomeOf(odoo.getProductTemplate(12)); }},
        {"searchProductTemplate", erpSearch("product.template", filter), records(R"([{"id":12}])", 1).dump(),
         "ok page 1/1 [" + mapOf<ProductTemplate>(R"({"id":12})") + "]",
         [&] { return outcomeOf(odoo.searchProductTemplate(filter)); }},
    });
}

TEST_F(ErpReposTest, HospitalServerRoutes) {
    CreateBodyStockPicking picking(DateTime::utc(2024, 5, 1, 2, 3, 4), {Json(1)}, {}, {}, {}, {}, std::nullopt, true,
                                   "aGk=", "visit-1");
    CreateBodyMessage message(5, 6);
    message.body = "Hello";
    const CreateBodyHisIds ids(std::vector<std::int64_t>{1}, std::nullopt, std::vector<std::int64_t>{2},
                               std::vector<std::int64_t>{}, std::nullopt);
    // Puts the count's integer result into the form checkRows compares, with the number as text:
    // 42 becomes "42". A missing result stays missing instead of turning into a zero.
    const auto idOf = [](const ResponseHelper<std::int64_t>& r) {
        return test::SentCall{r.isSuccess, r.result.has_value(), r.result ? std::optional(std::to_string(*r.result)) : std::nullopt};
    };
    // These calls go to the hospital server's own routes and not through the relay, so the body is
    // the request itself, without model and method. The two create calls must drop empty keys,
    // hence clearEmptyKeys on the expected side. The key "pk 1" contains a space to show that it
    // arrives whole as the last part of the path.
    checkRows({
        {"createStockPicking", "POST", "/odoo/odoo/stock-picking/", MapExtensions::clearEmptyKeys(picking.toJson()), "{}",
         std::nullopt, [&] { return test::sentCall(stock.createStockPicking(picking)); }},
        {"deleteStockPicking", "DELETE", "/odoo/odoo/stock-picking/pk 1", Json::parse(R"({"reason":"dup"})"), "{}",
         std::nullopt, [&] { return test::sentCall(stock.deleteStockPicking("pk 1", DeleteBody("dup"))); }},
        {"createMessage", "POST", "/odoo/odoo/mail-message/", MapExtensions::clearEmptyKeys(message.toJson()), "{}",
         std::nullopt, [&] { return test::sentCall(mail.createMessage(message)); }},
        {"getTotalCount", "POST", "/odoo/total", Json::parse(R"({"model":"res.partner"})"), "42", "42",
         [&] { return idOf(QCoro::waitFor(odoo.getTotalCount("res.partner"))); }},
    });
    EXPECT_TRUE(printed(R"({"model":"res.partner"})"));
    EXPECT_TRUE(toasts.entries.empty());
}

// The id map is read from the hospital server's answer; one that does not decode fails with the
// error toast, and a failed request builds no answer.
TEST_F(ErpReposTest, TheIdMapIsReadFromTheAnswer) {
    // Absent and empty lists are mixed on purpose. The body checked below has "visitIds":[] for
    // the empty list but no key at all for the two that are absent, so "none of these" and "not
    // asked" stay distinct.
    const CreateBodyHisIds ids(std::vector<std::int64_t>{1}, std::nullopt, std::vector<std::int64_t>{2},
                               std::vector<std::int64_t>{}, std::nullopt);
    // The toasts are kept beside the outcome because both failures read "failed none": an answer
    // that does not decode shows the error toast, a status of 500 on this route shows none.
    struct Case {
        const char* reply;
        int status;
        std::string outcome;
        std::vector<std::string> toasts;
    };
    // Groups missing from the answer are written as null, not as empty maps: the reply names
    // patients and services, and the other three come out as null.
    const std::string read = R"(ok {"patients":{"1":"p1"},"practitioners":null,"services":{"2":"s1"},"visits":null,)"
                             R"("orderDetails":null})";
    // In the second case the patients would read, but visits maps "2" to a number where a text is
    // expected. That one value costs the whole answer, so a caller does not get a partly filled
    // map.
    for (const auto& c : {Case{R"({"patients":{"1":"p1"},"services":{"2":"s1"}})", 200, read, {}},
                          Case{R"({"patients":{"1":"p1"},"visits":{"2":2}})", 200, "failed none",
                               {"error:Error"}},
                          Case{R"({"message":"down"})", 500, "failed none", {}}}) {
        SCOPED_TRACE(c.reply);
        toasts.entries.clear();
        stub->clearRequests();
        stub->on("POST", "/odoo/idmap/get-his-ids", StubReply::json(c.reply, c.status));
        EXPECT_EQ(outcomeOf(odoo.getHisIds(ids)), c.outcome);
        const auto sent = stub->requestsTo("POST", "/odoo/idmap/get-his-ids");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Json::parse(sent.front().body), Json::parse(R"({"patientIds":[1],"serviceIds":[2],"visitIds":[]})"));
        EXPECT_EQ(toastTexts(), c.toasts);
    }
}

TEST_F(ErpReposTest, AReadGroupRowThatDoesNotDecodeFailsThePage) {
    // The row differs from the one in AccountRepositoryCalls in its amount, the whole number
    // 150000 in place of 15000.5. A whole number is not converted to an amount, so the row is
    // refused. The page then counts 0 records, although the reply says length 1.
    stub->on("POST", "/odoo/jsonrpc",
             StubReply::json(R"({"groups":[{"journal_id":[1,"Cash"],"journal_id_count":2,)"
                             R"("amount_company_currency_signed":150000}],"length":1})"));
    EXPECT_EQ(outcomeOf(account.searchJournalGroup(filter)), "failed page 0/0 []");
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"error:Error"});
}

TEST_F(ErpReposTest, TheCountIsTheWholeNumberOfTheReplyText) {
    struct Case {
        const char* reply;
        int status;
        const char* outcome;
    };
    // The text has to be a whole number from its first character to its last. "12.5" is not cut to
    // 12, " 7" is not trimmed, and 99999999999999999999 exceeds the largest 64-bit integer, about
    // 9.2 * 10^18, so it fails instead of wrapping. "12" with status 500 would parse, but the
    // status decides first. Zero is a valid count, so only the success flag separates it from a
    // failure.
    for (const auto& c : {Case{"1234", 200, "ok 1234"}, Case{"0", 200, "ok 0"}, Case{"12.5", 200, "failed 0"},
                          Case{"many", 200, "failed 0"}, Case{"", 200, "failed 0"}, Case{" 7", 200, "failed 0"},
                          Case{"99999999999999999999", 200, "failed 0"}, Case{"12", 500, "failed 0"}}) {
        stub->on("POST", "/odoo/total", StubReply::json(c.reply, c.status));
        EXPECT_EQ(outcomeOf(odoo.getTotalCount("res.partner")), c.outcome) << c.reply;
    }
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(ErpReposTest, PickingIdsComeFromTheEnvironmentWhenSet) {
    // BASE_URL points at the stub, so the request stays on the loopback. The four numeric ids
    // differ from one another, so a value written under the wrong key would show, and the user id
    // is unreadable to bring out the default.
    Env::loadFromText("BASE_URL=" + url("").toStdString() +
                      "\nERP_STOCK_PARTNER_ID=11\nERP_STOCK_PICKING_TYPE_ID=12\nERP_STOCK_LOCATION_ID=13\n"
                      "ERP_STOCK_LOCATION_DEST_ID=14\nERP_STOCK_USER_ID=not-a-number\n");
    stub->on("POST", "/odoo/odoo/stock-picking/", StubReply::json("{}"));
    // The body starts out with its own ids, among them partner 3. The repository puts the
    // environment's ids into what it sends, partner 11 here, without writing them back into this
    // object.
    CreateBodyStockPicking picking(DateTime::utc(2024, 5, 1, 2, 3, 4), {}, {}, {}, {}, {}, std::nullopt, false, "", "v1");
    EXPECT_EQ(outcomeOf(stock.createStockPicking(picking)), "ok none");
    const Json sent = Json::parse(stub->requestsTo("POST", "/odoo/odoo/stock-picking/").front().body);
    EXPECT_EQ(sent["partner_id"], 11);
    EXPECT_EQ(sent["picking_type_id"], 12);
    EXPECT_EQ(sent["location_id"], 13);
    EXPECT_EQ(sent["location_dest_id"], 14);
    EXPECT_EQ(sent["user_id"], 2);  // not a whole number: the default
    EXPECT_EQ(picking.ids().partnerId, 3);  // the caller's body is left as it was
}

// Mended: a failed stock search reports its failure (and the toast stays).
// Recorded replies of an invoice and its line read through the repository; a line that does not
// decode fails the whole read with the toast.
TEST_F(ErpReposTest, AnInvoiceAndItsLinesFromRecordedReplies) {
    // A read answers with a list even for one id, so the recorded record is wrapped in brackets
    // before it is served.
    const std::string invoice = std::string("[") + test::recordedInvoice() + "]";
    stub->on("POST", "/odoo/jsonrpc", StubReply::json(invoice));
    const auto read = QCoro::waitFor(account.getInvoice(77));
    ASSERT_TRUE(read.isSuccess);
    ASSERT_TRUE(read.result);
    EXPECT_EQ(read.result->toJson().dump(), AccountMove::fromJson(Json::parse(test::recordedInvoice())).toJson().dump());
    // The comparison above runs the same decoder on both sides and would miss a mistake they
    // share. This line ties the amount to a known figure.
    EXPECT_EQ(read.result->amountResidual(), Money::whole(70000));

    // The second line has just an id and a product, which shows that absent fields do not stop a
    // record from decoding. A field that is present with the wrong type does, as the replies
    // further down show.
    const std::string lines = std::string("[") + test::recordedInvoiceLine() + R"(,{"id":502,"product_id":[32,"Blood test"]}])";
    stub->on("POST", "/odoo/jsonrpc", StubReply::json(lines));
    const auto found = QCoro::waitFor(account.getInvoiceLines({501, 502}));
    ASSERT_TRUE(found.isSuccess);
    ASSERT_EQ(found.result->size(), 2u);
    // The id is held as text, while the product stays the raw pair of id and name that the ERP
    // sent.
    EXPECT_EQ(found.result->at(0).id, "501");
    EXPECT_EQ(found.result->at(1).productId().dump(), R"([32,"Blood test"])");
    EXPECT_EQ(toastTexts(), std::vector<std::string>{});

    // The first line is fine; the second gives amount_residual as the whole number 0, which an
    // amount does not accept. The list comes back present but empty, so callers can go through it
    // without testing for a missing result.
    stub->on("POST", "/odoo/jsonrpc", StubReply::json(R"([{"id":501},{"id":502,"amount_residual":0}])"));
    const auto refused = QCoro::waitFor(account.getInvoiceLines({501, 502}));
    EXPECT_FALSE(refused.isSuccess);
    ASSERT_TRUE(refused.result);
    EXPECT_TRUE(refused.result->empty());
    // The ids of an invoice's lines must be numbers. One given as text, "501", makes the invoice
    // itself unreadable.
    stub->on("POST", "/odoo/jsonrpc", StubReply::json(R"([{"id":77,"invoice_line_ids":["501"]}])"));
    EXPECT_EQ(outcomeOf(account.getInvoice(77)), "failed none");
    // Two refused reads since the last check, one toast for each. The outer parentheses are
    // needed: the macro would otherwise split its arguments at the comma inside the braces.
    EXPECT_EQ(toastTexts(), (std::vector<std::string>{"error:Error", "error:Error"}));
}

// One record of the page that does not decode: no record of the reply is delivered, the error
// toast shows, and the next search goes through.
TEST_F(ErpReposTest, ASaleOrderThatDoesNotDecodeFailsItsSearch) {
    // The second order carries amount_unpaid as 0 without a decimal point, which is refused, and
    // the good first order is dropped with it.
    stub->on("POST", "/odoo/jsonrpc",
             StubReply::json(records(R"([{"id":9,"name":"S009"},{"id":10,"amount_unpaid":0}])", 2).dump()));
    const auto found = QCoro::waitFor(sale.searchSaleOrder(filter));
    EXPECT_FALSE(found.isSuccess);
    ASSERT_TRUE(found.result);
    EXPECT_TRUE(found.result->data.empty());
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"error:Error"});

    toasts.entries.clear();
    // The same field written 0.0 is accepted. Passing through records keeps the decimal point, so
    // the reader still sees a decimal number.
    stub->on("POST", "/odoo/jsonrpc", StubReply::json(records(R"([{"id":9,"amount_unpaid":0.0}])", 1).dump()));
    const auto next = QCoro::waitFor(sale.searchSaleOrder(filter));
    EXPECT_TRUE(next.isSuccess);
    ASSERT_TRUE(next.result);
    ASSERT_EQ(next.result->data.size(), 1u);
    EXPECT_EQ(next.result->data.front().amountUnpaid(), Money());
    EXPECT_EQ(toastTexts(), std::vector<std::string>{});
}

TEST_F(ErpReposTest, AStockLevelThatDoesNotDecodeFailsItsSearch) {
    // Unlike an amount, a quantity may be a whole number: 2 reads as 2.0 in the second half of
    // this test. It is the text "two" that fails the page here.
    stub->on("POST", "/odoo/jsonrpc",
             StubReply::json(records(R"([{"id":4,"quantity":2},{"id":5,"quantity":"two"}])", 2).dump()));
    const auto found = QCoro::waitFor(stock.searchStockQuant(filter));
    EXPECT_FALSE(found.isSuccess);
    ASSERT_TRUE(found.result);
    EXPECT_TRUE(found.result->data.empty());
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"error:Error"});

    toasts.entries.clear();
    stub->on("POST", "/odoo/jsonrpc", StubReply::json(records(R"([{"id":4,"quantity":2}])", 1).dump()));
    const auto next = QCoro::waitFor(stock.searchStockQuant(filter));
    EXPECT_TRUE(next.isSuccess);
    ASSERT_TRUE(next.result);
    ASSERT_EQ(next.result->data.size(), 1u);
    EXPECT_EQ(next.result->data.front().quantity(), 2.0);
}

TEST_F(ErpReposTest, FailedStockSearchesReportTheFailure) {
    stub->on("POST", "/odoo/jsonrpc", StubReply::json(kRelayError, 500));
    const auto found = QCoro::waitFor(stock.searchStockQuant(filter));
    EXPECT_FALSE(found.isSuccess);
    // The status of the refused request reaches the caller next to the empty page, so a refusal by
    // the server can be told from a reply that did not decode.
    EXPECT_EQ(found.statusCode, 500);
    ASSERT_TRUE(found.result);
    EXPECT_TRUE(found.result->data.empty());
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"error:'Step refused'"});
}

// Replies of the wrong shape end as the method's empty result, unsuccessful, with the error toast.
TEST_F(ErpReposTest, RepliesOfAnUnexpectedShape) {
    struct Case {
        const char* name;
        const char* reply;
        std::string outcome;
        std::function<std::string()> call;
    };
    // Kept outside the table because createPaymentRegister takes it by reference and removes
    // invoice_id. It serves one row: a second call with it would be refused before any request is
    // sent, and no toast would show.
    Json values = Json::parse(R"({"invoice_id":15})");
    // The empty result depends on the method: none for a single record or a boolean, 0 for the
    // partner id, [] for lines, and page 0/0 for a search. Some rows come close to valid replies,
    // such as a price given as the text "45000" or a partner given as false, to show that nothing
    // is converted.
    const Case cases[] = {
        {"getInvoice: not a list", R"({"id":15})", "failed none", [&] { return outcomeOf(account.getInvoice(15)); }},
        {"getInvoice: not maps", "[15]", "failed none", [&] { return outcomeOf(account.getInvoice(15)); }},
        {"getSaleOrder: not a list", "true", "failed none", [&] { return outcomeOf(sale.getSaleOrder(9)); }},
        {"getSaleOrder: a wrong record", R"([{"message_has_sms_error":"no"}])", "failed none",
         [&] { return outcomeOf(sale.getSaleOrder(9)); }},
        {"createPaymentRegister: not a list", "33", "failed none",
         [&] { return outcomeOf(account.createPaymentRegister(values)); }},
        {"actionPromotions: false", "false", "failed none", [&] { return outcomeOf(sale.actionPromotions(9)); }},
        {"actionPromotions: a number", "5", "failed none", [&] { return outcomeOf(sale.actionPromotions(9)); }},
        {"refundActionReverse: a text id", R"({"id":"x"})", "failed none",
         [&] { return outcomeOf(account.refundActionReverse(15)); }},
        {"confirmInvoice: not JSON", "<html>", "failed none", [&] { return outcomeOf(account.confirmInvoice(15)); }},
        {"confirmOrder: not a boolean", R"({"ok":1})", "failed none", [&] { return outcomeOf(sale.confirmOrder(9)); }},
        {"getPartnerIdByUserId: no partner pair", R"([{"id":7,"partner_id":false}])", "failed 0",
         [&] { return outcomeOf(odoo.getPartnerIdByUserId(7)); }},
        {"getPartnerIdByUserId: not maps", "[7]", "failed 0", [&] { return outcomeOf(odoo.getPartnerIdByUserId(7)); }},
        {"getSaleOrderLines: one line does not read", R"([{"id":1},{"id":2,"price_unit":"45000"}])", "failed []",
         [&] { return outcomeOf(sale.getSaleOrderLines({1, 2})); }},
        {"getInvoiceLines: not maps", "[1,2]", "failed []", [&] { return outcomeOf(account.getInvoiceLines({1, 2})); }},
        {"searchInvoice: records not a list", R"({"records":{},"length":1})", "failed page 0/0 []",
         [&] { return outcomeOf(account.searchInvoice(filter)); }},
    };
    for (const auto& c : cases) {
        toasts.entries.clear();
        stub->on("POST", "/odoo/jsonrpc", StubReply::json(c.reply));
        EXPECT_EQ(c.call(), c.outcome) << c.name;
        // Exactly one toast per refused reply, so the same failure must not be reported at two
        // levels.
        EXPECT_EQ(toastTexts(), std::vector<std::string>{"error:Error"}) << c.name;
    }
}

TEST_F(ErpReposTest, ErpErrorsGiveTheEmptyResultAndTheRelaysMessage) {
    // One method for each kind of empty result. follow differs from the other boolean call,
    // confirmInvoice: its empty result is written null and not none.
    const std::vector<std::pair<std::string, std::function<std::string()>>> calls = {
        {"failed none", [&] { return outcomeOf(account.getInvoice(15)); }},
        {"failed none", [&] { return outcomeOf(account.confirmInvoice(15)); }},
        {"failed none", [&] { return outcomeOf(sale.actionPromotions(9)); }},
        {"failed 0", [&] { return outcomeOf(odoo.getPartnerIdByUserId(7)); }},
        {"failed []", [&] { return outcomeOf(sale.getSaleOrderLines({1})); }},
        {"failed page 0/0 []", [&] { return outcomeOf(mail.searchMessage(filter)); }},
        {"failed null", [&] { return outcomeOf(mail.follow("sale.order", 3, 44)); }},
    };
    // Set once, since the stub gives the same answer to each of the calls in the loop.
    stub->on("POST", "/odoo/jsonrpc", StubReply::json(kRelayError, 500));
    for (const auto& [outcome, call] : calls) {
        toasts.entries.clear();
        EXPECT_EQ(call(), outcome);
        EXPECT_EQ(toastTexts(), std::vector<std::string>{"error:'Step refused'"}) << outcome;
    }
    EXPECT_FALSE(printed("Followed"));
}

// A call sequence: the calls it sends when every step goes through, what it gives then, and for
// each step a reply of the wrong shape (none: every reply is taken).
struct Sequence {
    // The lists run in parallel: entry i of sent, replies, steps and garbage all belong to step i.
    // A new sequence must fill the four to the same length, because the failure test indexes them
    // by step.
    const char* name;
    std::vector<Json> sent;
    std::vector<std::string> replies;
    std::string outcome;
    // The name the repository reports for a failed step, expected after the word "at" in the
    // outcome.
    std::vector<const char*> steps;
    std::vector<std::optional<std::string>> garbage;
    std::string emptyResult;
    std::function<std::string()> call;
};

class ErpSequenceTest : public ErpReposTest {
protected:
    // Built afresh on each call. Two tests below pick checkCoupon and applyCoupon by their
    // positions, 1 and 2, so a new sequence belongs at the end. The call functions outlive this
    // method: they may use the fixture's members, but a local such as rewards would be gone by the
    // time they run.
    std::vector<Sequence> sequences() {
        BaseOdooFilter rewards;
        rewards.setFilterAnd("id", "in", Json::array({4, 5}));
        // In three sequences the first reply supplies the id for the second call: the coupon
        // wizard's 22 is sent on as [[22]], the invoice wizard's 24 as [24], and the reward
        // wizard's 21 becomes the key of the result. applyCoupon gets its wizard id, 23, from the
        // caller. createInvoice hands on whatever its last step answers, so that step has no reply
        // of a wrong shape.
        return {
            {"getAvailableRewards",
             {erpBody("sale.loyalty.reward.wizard", "create", Json::parse(R"([{"order_id":9,"reward_ids":[4,5]}])")),
              erpSearch("loyalty.reward", rewards)},
             {"21", records(R"([{"id":4,"description":"10% off"}])", 1).dump()},
             R"(ok {21:[)" + mapOf<LoyaltyReward>(R"({"id":4,"description":"10% off"})") + "]}",
             {AccountRepoImpl::kRewardWizardCreate, AccountRepoImpl::kRewardSearch},
             {R"("21")", R"({"records":"none","length":1})"},
             "{}",
             [&] { return outcomeOf(account.getAvailableRewards(9, {4, 5})); }},
            {"checkCoupon",
             {erpBody("sale.loyalty.coupon.wizard", "create", Json::parse(R"([{"order_id":9,"coupon_code":"SPRING 10%"}])")),
              erpBody("sale.loyalty.coupon.wizard", "action_apply", Json::parse("[[22]]"))},
             {"22", R"({"type":"ir.actions.act_window","context":{"default_reward_ids":[4,5]}})"},
             "ok [4,5]",
             {AccountRepoImpl::kCouponWizardCreate, AccountRepoImpl::kCouponApply},
             {"[22]", R"({"type":"ir.actions.act_window"})"},
             "none",
             [&] { return outcomeOf(account.checkCoupon(9, "SPRING 10%")); }},
            {"applyCoupon",
             {erpBody("sale.loyalty.reward.wizard", "write", Json::parse(R"([23,{"selected_reward_id":4}])")),
              erpBody("sale.loyalty.reward.wizard", "action_apply", Json::parse("[23]"))},
             {"true", "true"},
             "ok true",
             {AccountRepoImpl::kRewardWrite, AccountRepoImpl::kRewardApply},
             {R"("yes")", R"({"type":"ir.actions.act_window"})"},
             "false",
             [&] { return outcomeOf(account.applyCoupon(23, 4)); }},
            {"createInvoice",
             {erpBody("sale.advance.payment.inv", "create", Json::parse(R"([{"advance_payment_method":"delivered"}])")),
              erpBody("sale.advance.payment.inv", "create_invoices", Json::parse("[24]"))},
             {"24", R"({"type":"ir.actions.act_window","res_id":70})"},
             R"(ok {"type":"ir.actions.act_window","res_id":70})",
             {SaleRepoImpl::kInvoiceWizardCreate, SaleRepoImpl::kCreateInvoices},
             {"null", std::nullopt},
             "none",
             [&] { return outcomeOf(sale.createInvoice(Json::parse(R"({"advance_payment_method":"delivered"})"))); }},
        };
    }

    // Runs the sequence with the given replies; checks that exactly the first `sentCount` calls went out.
    std::string run(const Sequence& s, std::vector<StubReply> replies, std::size_t sentCount) {
        stub->clearRequests();
        toasts.entries.clear();
        // Answers the first request with the first reply, the second with the second, and so on.
        // Each step thus gets its own reply, although they all go to the same route.
        stub->on("POST", "/odoo/jsonrpc", test::inTurn(std::move(replies)));
        const std::string got = s.call();
        const auto calls = relayCalls();
        // EXPECT and not ASSERT, as ASSERT needs a function that returns nothing and this one
        // returns the outcome.
        EXPECT_EQ(calls.size(), sentCount);
        // Stops at the shorter of the two lists, so a sequence that ended early or sent too much
        // is reported by the count above instead of reading past an end.
        for (std::size_t i = 0; i < std::min(calls.size(), s.sent.size()); ++i)
            EXPECT_EQ(calls[i].dump(), s.sent[i].dump()) << "call " << i;
        return got;
    }
};

TEST_F(ErpSequenceTest, EachStepWaitsForTheOneBefore) {
    for (const auto& s : sequences()) {
        SCOPED_TRACE(s.name);
        std::vector<StubReply> replies;
        for (const auto& r : s.replies) replies.push_back(StubReply::json(r));
        EXPECT_EQ(run(s, replies, s.sent.size()), s.outcome);
        EXPECT_TRUE(toasts.entries.empty());
    }
    EXPECT_TRUE(printed(R"(createInvoice: {"type":"ir.actions.act_window","res_id":70})"));
}

TEST_F(ErpSequenceTest, AFailingStepEndsTheSequenceAndIsNamed) {
    for (const auto& s : sequences()) {
        // Each step is made to fail in turn, by a refusal and, where the sequence has one, by a
        // reply of the wrong shape. For the four sequences of two steps that makes 8 refusals and
        // 7 wrong shapes, 15 runs.
        for (std::size_t failing = 0; failing < s.steps.size(); ++failing) {
            struct Failure {
                StubReply reply;
                const char* toast;
            };
            std::vector<Failure> failures{{StubReply::json(kRelayError, 500), "error:'Step refused'"}};
            if (s.garbage[failing]) failures.push_back({StubReply::json(*s.garbage[failing]), "error:Error"});
            for (const auto& failure : failures) {
                SCOPED_TRACE(std::string(s.name) + " step " + std::to_string(failing + 1) + " " + failure.toast);
                std::vector<StubReply> replies;
                // The steps before the failing one get their good replies, so that the sequence
                // really arrives at the step under test.
                for (std::size_t i = 0; i < failing; ++i) replies.push_back(StubReply::json(s.replies[i]));
                replies.push_back(failure.reply);
                replies.push_back(StubReply::json(s.replies.back()));  // never asked for
                // With step index 1 failing, exactly two calls may have gone out. The outcome
                // joins the sequence's empty result and the step's name, so a failed checkCoupon
                // reads "failed none at" followed by the name of the step that stopped it.
                EXPECT_EQ(run(s, replies, failing + 1), "failed " + s.emptyResult + " at " + s.steps[failing]);
                EXPECT_EQ(toastTexts(), std::vector<std::string>{failure.toast});
            }
        }
    }
}

// The reward is applied only after a write that answered true.
TEST_F(ErpSequenceTest, ARewardWriteThatIsNotTrueAppliesNothing) {
    const auto s = sequences()[2];
    // A plain false is a well-formed answer, so it ends the sequence at the write step without a
    // toast. The text "yes" in the same place counts as a wrong shape and does raise one.
    EXPECT_EQ(run(s, {StubReply::json("false"), StubReply::json("true")}, 1),
              std::string("failed false at ") + AccountRepoImpl::kRewardWrite);
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(ErpSequenceTest, ACouponWithoutRewardsOffersNone) {
    const auto s = sequences()[1];
    // A context without default_reward_ids, or a bare true in place of the action, means the
    // coupon was taken and leaves no reward to choose: success without a value. A map with no
    // context at all is different; it is the wrong-shape reply listed for this step and fails.
    EXPECT_EQ(run(s, {StubReply::json("22"), StubReply::json(R"({"context":{}})")}, 2), "ok none");
    EXPECT_EQ(run(s, {StubReply::json("22"), StubReply::json("true")}, 2), "ok none");
    EXPECT_TRUE(toasts.entries.empty());
}

} // namespace
