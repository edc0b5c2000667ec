// The visit detail's holder against the stub (hospital server and ERP relay): the page load and
// the line merge, the buttons of the order, confirm, promotions, coupons, delete, pay direct,
// continue, and the invoice road with the insurance rewrite.
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/app/dialogs/billing_dialogs.h"
#include "core/lookup/reception_detail_provider.h"
#include "core/store/translator.h"
#include "support/chatter_relay.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace reception_detail_test {

class FakeView : public ReceptionDetailView {
public:
    QCoro::Task<std::optional<QString>> askDeleteReason() override {
        ++reasonsAsked;
        co_return reason;
    }
    QCoro::Task<std::optional<Json>> chooseInvoiceType() override { co_return invoiceType; }
    void openRoute(const std::string& location) override { routes.push_back(location); }

    std::optional<QString> reason;
    std::optional<Json> invoiceType;
    int reasonsAsked = 0;
    std::vector<std::string> routes;
};

const char* kVisit = R"({"id":"v1","patientId":"p1","status":"COMPLETE","saleOrderId":41,
    "patient":{"id":"p1","firstName":"Bat"},
    "orderDetails":[{"id":"o1","serviceName":"Consultation","saleOrderLineId":501,"quantity":1},
                    {"id":"o2","serviceName":"X-ray","saleOrderLineId":599}]})";

const char* kOrder = R"([{"id":41,"state":"draft","invoice_status":"to invoice","invoice_count":0,
    "invoice_ids":[],"order_line":[501,502,503],"message_ids":[9],"message_follower_ids":[8]}])";

// One line of each sort for the merge: 501 belongs to a visit row, 502 is a reward and 503 a down
// payment. The ERP sends false for an unset field, so display_type false on 503 has to read as "no
// display type".
const char* kLines = R"([{"id":501,"name":"Consultation","price_unit":15000,"price_subtotal":15000,"qty_invoiced":0},
    {"id":502,"name":"10% off","is_reward_line":true,"price_unit":-1500},
    {"id":503,"name":"Advance","is_downpayment":true,"display_type":false}])";

} // namespace reception_detail_test

namespace rdt = reception_detail_test;

class ReceptionDetailProviderTest : public test::ServerFixture {
protected:
    // The base class comes first because the relay is built on its stub. The replies set here are
    // the defaults: a finished visit with order 41, and a 404 for the claim, which means a visit
    // without insurance and must not raise an error toast. A test that needs other data scripts it
    // again before it builds the holder, since the holder starts reading as soon as it exists.
    void SetUp() override {
        ServerFixture::SetUp();
        relay = std::make_unique<test::ChatterRelay>(*stub);
        stub->on("GET", "/main/visit/v1", StubReply::json(rdt::kVisit));
        stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(R"({"message":"Not found"})", 404));
        relay->answer("sale.order", "read", rdt::kOrder);
        relay->answer("sale.order.line", "read", rdt::kLines);
    }

    // A holder whose visit, claim, order and lines have been read.
    std::unique_ptr<ReceptionDetailProvider> loaded(int revision = 1) {
        auto holder = std::make_unique<ReceptionDetailProvider>("v1", view);
        // The end of the busy state alone does not prove that the lines were merged, so the
        // revision is awaited too. Pass 0 when the line reply is empty, because the revision then
        // stays at 0 and the default would run into the timeout. EXPECT is used since gtest's
        // ASSERT macros do not compile in a function that returns a value.
        EXPECT_TRUE(test::waitFor([&] { return !holder->isLoading() && holder->revision() >= revision; }, 5000));
        EXPECT_TRUE(waitForReplies());
        return holder;
    }
    // Replaces the default 404, so holders built afterwards belong to an insurance visit. A holder
    // that has already loaded keeps what it read.
    void claim(const std::string& json) { stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(json)); }
    // Gives each row as "id/type". A row from the visit has no type here and shows as "o1/", while
    // a merged one shows as "502/REWARD", so a single comparison checks order, origin and
    // duplicates.
    static std::vector<std::string> rowIds(const ReceptionDetailProvider& h) {
        std::vector<std::string> ids;
        for (const auto& row : h.rows()) ids.push_back(row.id.value_or("") + "/" + row.serviceBaseType.value_or(""));
        return ids;
    }
    // A key as the installed tables show it.
    static std::string shownKey(const char* key) { return translate(key).toStdString(); }
    // Picks the toasts of one kind in the order they were shown. The recorder keeps growing
    // through a test, so a test with several steps either clears it or expects the earlier texts
    // as well.
    std::vector<std::string> toastTexts(const char* kind) const {
        std::vector<std::string> out;
        for (const auto& e : toasts.entries)
            if (e.kind == kind) out.push_back(e.description.toStdString());
        return out;
    }
    // The wizard and the invoice of the insurance road: one invoice 7 of three lines.
    void scriptInvoiceRoad(const char* orderAfter) {
        // The wizard is made first and gets id 12, then create_invoices answers with invoice 7.
        // Both calls go to the same model, so a complete run leaves two bodies under
        // sale.advance.payment.inv.
        relay->answer("sale.advance.payment.inv", "create", "12");
        relay->answer("sale.advance.payment.inv", "create_invoices", R"({"res_id":7})");
        relay->answer("account.move", "read", R"([{"id":7,"invoice_line_ids":[71,72,73]}])");
        relay->answer("account.move.line", "read",
                      R"([{"id":71,"product_id":[1,"Drug"]},{"id":72,"product_id":[2,"Consult"]},{"id":73,"product_id":[3,"X-ray"]}])");
        relay->records("product.template", R"([{"id":1,"detailed_type":"product"},{"id":2,"detailed_type":"service"},
                                               {"id":3,"detailed_type":"service"}])");
        relay->answer("account.move", "write", "true");
        // From here on the order reads as it stands after the invoice was made. Call this helper
        // after loaded(), or the page itself would start from that later order.
        relay->answer("sale.order", "read", orderAfter);
    }

    // Holders are given this view and are locals of the tests, so they are destroyed before the
    // fixture's members.
    rdt::FakeView view;
    std::unique_ptr<test::ChatterRelay> relay;
    // The holder is not handed these recorders by the tests; its constructor takes just the visit
    // id and the view. Their entries add up over all holders of a test.
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    test::ScriptedDialogPort dialogs;
};

// Without a saleOrderId there is nothing to ask the ERP, so the relay must stay untouched and the
// buttons keep their default, all-off value. loaded() would not fit here, because no merge ever
// raises the revision to 1.
TEST_F(ReceptionDetailProviderTest, AVisitWithoutASaleOrderShowsItsRowsAndNoButton) {
    stub->on("GET", "/main/visit/v1", StubReply::json(R"({"id":"v1","patientId":"p1","orderDetails":[{"id":"o1"}]})"));
    auto holder = std::make_unique<ReceptionDetailProvider>("v1", view);
    ASSERT_TRUE(test::waitFor([&] { return !holder->isLoading(); }, 5000));
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(rowIds(*holder), (std::vector<std::string>{"o1/"}));
    EXPECT_EQ(holder->buttons(), ReceptionDetailButtons{});
    EXPECT_FALSE(holder->saleOrder());
    EXPECT_FALSE(holder->emdDiagnosis());
    EXPECT_TRUE(relay->bodies().empty());
}

TEST_F(ReceptionDetailProviderTest, TheMergeAddsRewardAndDownPaymentRowsOnceHoweverOftenTheOrderIsRead) {
    auto holder = loaded();
    const std::vector<std::string> rows{"o1/", "o2/", "502/REWARD", "503/DOWNPAYMENT"};
    EXPECT_EQ(rowIds(*holder), rows);
    EXPECT_EQ(holder->revision(), 1);
    // The first argument holds the order's line ids in their order, the second is the list of
    // wanted fields, left empty.
    EXPECT_EQ(relay->bodiesOf("sale.order.line").at(0).dump(),
              test::erpBody("sale.order.line", "read", Json::parse("[[501,502,503],[]]")).dump());
    // This is a copy, so the checks below keep looking at the rows of the first merge. A reward
    // row counts as already paid, whereas a down payment row carries an empty status.
    const auto details = holder->rows();
    ASSERT_TRUE(details[0].saleOrderLine);
    EXPECT_EQ(details[0].saleOrderLine->name(), "Consultation");
    EXPECT_FALSE(details[1].saleOrderLine);  // the order has no line 599
    EXPECT_EQ(details[2].paymentStatus, "PAID");
    EXPECT_EQ(details[2].saleOrderLineId, 502);
    EXPECT_EQ(details[3].paymentStatus, "");
    EXPECT_EQ(details[2].toJson()["saleOrderLine"]["name"], "10% off");

    // Confirm, promotions and a coupon each read the order again: still one row per line.
    relay->answer("sale.order", "action_confirm", "true");
    // Each of the three actions leads to another read of the order and so to another merge, taking
    // the revision from 1 to 4. The merge has to replace the rows it added before: appending would
    // give a second 502 and 503 with every step. The revision is polled so that the test does not
    // depend on the re-read ending within the awaited call.
    QCoro::waitFor(holder->confirmOrder());
    ASSERT_TRUE(test::waitFor([&] { return holder->revision() == 2; }, 5000));
    EXPECT_EQ(toastTexts("success"), (std::vector<std::string>{shownKey("Successfully")}));
    // A plain true means the promotions were handled by the ERP itself, so the order is read again
    // and no reward wizard is made.
    relay->answer("sale.order", "action_open_reward_wizard", "true");
    QCoro::waitFor(holder->promotions());
    ASSERT_TRUE(test::waitFor([&] { return holder->revision() == 3; }, 5000));
    // The scripted dialog returns true, which stands for a coupon that was accepted and makes the
    // holder read the order again. Its argument is the sale order's id, 41, not the visit's.
    dialogs.results[billing_dialogs::kCouponCode.name] = true;
    QCoro::waitFor(holder->openCoupon());
    ASSERT_TRUE(test::waitFor([&] { return holder->revision() == 4; }, 5000));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments.dump(), R"({"saleOrderId":41})");
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(rowIds(*holder), rows);
    EXPECT_FALSE(holder->isLoading());
}

TEST_F(ReceptionDetailProviderTest, AnOrderWithoutLinesAddsNothingAndKeepsTheRevision) {
    relay->answer("sale.order.line", "read", "[]");
    auto holder = loaded(0);
    // With revision 0 the helper cannot tell whether the lines were asked for. Waiting for that
    // request makes sure the unchanged revision comes from an empty reply and not from a check
    // made too early.
    EXPECT_TRUE(test::waitFor([&] { return relay->bodiesOf("sale.order.line").size() == 1; }, 5000));
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(holder->revision(), 0);
    EXPECT_EQ(rowIds(*holder), (std::vector<std::string>{"o1/", "o2/"}));
}

TEST_F(ReceptionDetailProviderTest, RewardAndDownPaymentFlagsGiveTheirRows) {
    struct Case {
        const char* line;
        std::vector<std::string> added;
    };
    const std::vector<Case> cases{
        {R"({"id":510,"is_reward_line":true,"is_downpayment":true})", {"510/REWARD", "510/DOWNPAYMENT"}},
        {R"({"id":511,"is_downpayment":true,"display_type":"line_section"})", {}},
        {R"({"id":512,"is_downpayment":true,"display_type":"line_note"})", {"512/DOWNPAYMENT"}},
        {R"({"id":513,"is_reward_line":false})", {}},
    };
    for (const auto& c : cases) {
        relay->answer("sale.order.line", "read", std::string("[") + c.line + "]");
        auto holder = loaded(1);
        std::vector<std::string> expected{"o1/", "o2/"};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(rowIds(*holder), expected) << c.line;
    }
}

TEST_F(ReceptionDetailProviderTest, TheButtonsFollowTheOrdersStateAndInvoices) {
    struct Case {
        const char* order;
        ReceptionDetailButtons buttons;
    };
    // Coupon, promotions and invoices are on for every order in the table, so they are fixed here
    // and the cases spell out what varies.
    const auto buttons = [](bool confirm, bool invoice, bool enabled, bool pay, const char* badge) {
        ReceptionDetailButtons b;
        b.coupon = b.promotions = b.invoices = true;
        b.confirm = confirm;
        b.createInvoice = invoice;
        b.invoicesEnabled = enabled;
        b.payDirect = pay;
        b.invoiceBadge = QString::fromLatin1(badge);
        return b;
    };
    // Pay direct and the enabled state of the invoices button mirror each other: with
    // invoice_count 0 or absent one can pay direct, from 1 on the invoices can be opened. Create
    // invoice stays available beside existing invoices while the status is "to invoice", as in the
    // case with count 2. A missing count gives an empty badge, not "0".
    const std::vector<Case> cases{
        {R"({"id":1,"state":"draft","invoice_status":"no","invoice_count":0})", buttons(true, false, false, true, "0")},
        {R"({"id":1,"state":"sale","invoice_status":"to invoice","invoice_count":0})", buttons(false, true, false, true, "0")},
        {R"({"id":1,"state":"sale","invoice_status":"invoiced","invoice_count":1})", buttons(false, false, true, false, "1")},
        {R"({"id":1,"state":"sale","invoice_status":"to invoice","invoice_count":2})", buttons(false, true, true, false, "2")},
        {R"({"id":1})", buttons(false, false, false, true, "")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReceptionDetailButtons::of(SaleOrder::fromJson(Json::parse(c.order))), c.buttons) << c.order;
    }
    EXPECT_EQ(ReceptionDetailButtons::of(std::nullopt), ReceptionDetailButtons{});

    // "Invoices" goes to the one invoice, or to the order's invoice list.
    relay->answer("sale.order", "read", R"([{"id":41,"invoice_count":1,"invoice_ids":[7]}])");
    // Each holder acts on the order it read itself. With one invoice the route carries that
    // invoice's id, 7; with two it carries the order's id, 41, because the list is looked up by
    // order.
    auto one = loaded(0);
    one->onContinue();
    relay->answer("sale.order", "read", R"([{"id":41,"invoice_count":2,"invoice_ids":[7,8]}])");
    auto two = loaded(0);
    two->onContinue();
    EXPECT_EQ(view.routes, (std::vector<std::string>{"/billing/billing_details?id=7&patientId=p1&visitId=v1",
                                                     "/invoice-list?id=41&patientId=p1&visitId=v1"}));
    // The ids are percent-encoded. Left raw, the & in "p 1&x" would end the patientId parameter
    // early and start a new one named x.
    EXPECT_EQ(invoiceListPath(4, "p 1&x", "v=1"), "/invoice-list?id=4&patientId=p%201%26x&visitId=v%3D1");
}

TEST_F(ReceptionDetailProviderTest, AFailedConfirmationEndsTheBusyStateAndShowsTheErpError) {
    auto holder = loaded();
    // The ERP wraps its message, and the toast shows just the part inside arguments=[...], so this
    // reply must come out as "Locked".
    relay->answer("sale.order", "action_confirm", StubReply::json(R"({"message":"x arguments=[Locked] y"})", 500));
    QCoro::waitFor(holder->confirmOrder());
    EXPECT_FALSE(holder->isLoading());
    EXPECT_EQ(toastTexts("error"), (std::vector<std::string>{"Locked"}));
    EXPECT_TRUE(toastTexts("success").empty());
}

TEST_F(ReceptionDetailProviderTest, PromotionsReadTheOrderOrOpenTheRewardWizard) {
    auto holder = loaded();
    // A window action as the answer means the user has to choose a reward. The holder then makes a
    // wizard for the order, which gets id 5 here, and searches the rewards; an empty result ends
    // in the "no rewards" toast.
    relay->answer("sale.order", "action_open_reward_wizard", R"({"type":"ir.actions.act_window"})");
    relay->answer("sale.loyalty.reward.wizard", "create", "5");
    relay->records("loyalty.reward", "[]");
    QCoro::waitFor(holder->promotions());
    EXPECT_TRUE(waitForReplies());
    ASSERT_FALSE(relay->bodiesOf("sale.loyalty.reward.wizard").empty());
    EXPECT_EQ(relay->bodiesOf("sale.loyalty.reward.wizard")[0]["params"].dump(),
              R"([{"order_id":41,"reward_ids":[]}])");
    EXPECT_EQ(toastTexts("error"), (std::vector<std::string>{shownKey("No_rewards_available_for_this_customer!")}));

    // Another answer does nothing.
    relay->answer("sale.order", "action_open_reward_wizard", R"("nothing to apply")");
    // Clearing the log lets the count below cover the second call alone. The one remaining body is
    // the action request itself, so neither a wizard nor a new read of the order followed, and the
    // revision stays at 1.
    stub->clearRequests();
    QCoro::waitFor(holder->promotions());
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(relay->bodies().size(), 1u);
    EXPECT_EQ(holder->revision(), 1);
}

// A reward wizard that could not be made or searched has shown the ERP's error: no second toast
// says there is no reward.
TEST_F(ReceptionDetailProviderTest, AFailedRewardWizardShowsOnlyTheErpError) {
    struct Case {
        const char* what;
        bool wizardFails;
    } cases[] = {{"the wizard is refused", true}, {"the reward search is refused", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto holder = loaded();
        // The recorder is shared by both passes. Without this the "Locked" toast of the first pass
        // would show up again in the exact comparison of the second.
        toasts.entries.clear();
        relay->answer("sale.order", "action_open_reward_wizard", R"({"type":"ir.actions.act_window"})");
        const auto refused = StubReply::json(R"({"message":"x arguments=[Locked] y"})", 500);
        if (c.wizardFails) {
            // The two passes stop the chain at different calls: either the wizard is not created,
            // or it is and the search after it fails. In both the ERP's own text must be the sole
            // error.
            relay->answer("sale.loyalty.reward.wizard", "create", refused);
        } else {
            relay->answer("sale.loyalty.reward.wizard", "create", "5");
            relay->answer("loyalty.reward", "web_search_read", refused);
        }
        QCoro::waitFor(holder->promotions());
        EXPECT_TRUE(waitForReplies());
        ASSERT_FALSE(relay->bodiesOf("sale.loyalty.reward.wizard").empty());
        EXPECT_EQ(toastTexts("error"), (std::vector<std::string>{"Locked"}));
    }
}

TEST_F(ReceptionDetailProviderTest, DeletingARowAsksForAReasonAndLoadsThePageAgain) {
    auto holder = loaded();
    // Taken as a copy, because the rows are used again after the page has reloaded. Index 0 is the
    // visit's own row o1 and index 2 the merged reward 502.
    const auto rows = holder->rows();
    // Dismissed: nothing is sent.
    QCoro::waitFor(holder->deleteOrderDetail(rows[0]));
    EXPECT_TRUE(stub->requestsTo("DELETE", "/main/order-detail/o1").empty());
    // An added row's id is an ERP line: no question, nothing sent.
    QCoro::waitFor(holder->deleteOrderDetail(rows[2]));
    // One question was asked, for rows[0]. The merged row has to be turned away before the dialog,
    // since its id names an ERP line and not an order detail of the hospital server.
    EXPECT_EQ(view.reasonsAsked, 1);

    view.reason = QStringLiteral("Wrong service");
    stub->on("DELETE", "/main/order-detail/o1", StubReply::json("{}"));
    stub->clearRequests();
    QCoro::waitFor(holder->deleteOrderDetail(rows[0]));
    const auto sent = stub->requestsTo("DELETE", "/main/order-detail/o1");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, R"({"reason":"Wrong service"})");
    EXPECT_EQ(toastTexts("success"), (std::vector<std::string>{shownKey("Successfully")}));
    // The log was cleared before the delete, so this single visit request is the reload that the
    // successful delete started.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("GET", "/main/visit/v1").size() == 1; }, 5000));

    // A refusal by the hospital server appears as an error popup with the server's own message,
    // while the success above was a toast.
    stub->on("DELETE", "/main/order-detail/o1", StubReply::json(R"({"message":"Already paid"})", 400));
    QCoro::waitFor(holder->deleteOrderDetail(rows[0]));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Already paid");
    EXPECT_TRUE(waitForReplies());
}

TEST_F(ReceptionDetailProviderTest, PayDirectOpensTheCashierDeskOrSaysAnInsuranceVisitIsInvoicedByHand) {
    // The server answers with the bare invoice id, and that number goes straight into the billing
    // route.
    stub->on("POST", "/odoo/account/create-invoice/v1", StubReply::json("77"));
    auto holder = loaded();
    QCoro::waitFor(holder->payDirect());
    EXPECT_EQ(view.routes, (std::vector<std::string>{"/billing/billing_details?id=77&patientId=p1&visitId=v1"}));

    stub->on("POST", "/odoo/account/create-invoice/v1", StubReply::json(R"({"message":"No lines"})", 400));
    QCoro::waitFor(holder->payDirect());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    // The popup puts its own wording in front of the server's message, so the test compares the
    // end of the text.
    EXPECT_TRUE(popups.shown[0].text.endsWith(" No lines"));

    // The claim has to be in place before the second holder is built, because payDirect decides by
    // the claim read with the page. For an insured visit it must stop before the POST; the info
    // popup is entry 1, as the recorder still holds the earlier error.
    claim(R"({"id":"c1","totalAmount":30000})");
    auto insured = loaded();
    ASSERT_TRUE(insured->emdDiagnosis());
    stub->clearRequests();
    QCoro::waitFor(insured->payDirect());
    EXPECT_TRUE(stub->requestsTo("POST", "/odoo/account/create-invoice/v1").empty());
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[1].kind, "info");
    EXPECT_EQ(popups.shown[1].text, QString::fromUtf8(ReceptionDetailProvider::kInsurancePayDirect));
}

TEST_F(ReceptionDetailProviderTest, TheBusyLayerWaitsForTheClaimLine) {
    StubReply slow = StubReply::json(R"({"id":"c1","totalAmount":30000})");
    // The delay makes the claim the last reply to arrive. The order is then known while the claim
    // is still on its way, and the page must stay busy in that gap. loaded() would wait past this
    // moment, so the holder is built by hand.
    slow.delay = std::chrono::milliseconds(300);
    stub->on("GET", "/emd/emdDiagnosis/v1", slow);
    auto holder = std::make_unique<ReceptionDetailProvider>("v1", view);
    ASSERT_TRUE(test::waitFor([&] { return holder->saleOrder().has_value(); }, 5000));
    EXPECT_TRUE(holder->isLoading());
    ASSERT_TRUE(test::waitFor([&] { return !holder->isLoading(); }, 5000));
    EXPECT_TRUE(holder->emdDiagnosis());
    EXPECT_TRUE(waitForReplies());
}

TEST_F(ReceptionDetailProviderTest, AFailedVisitReadEndsTheBusyLayerAndSaysSo) {
    stub->on("GET", "/main/visit/v1", StubReply::json(R"({"message":"Visit not found"})", 404));
    auto holder = std::make_unique<ReceptionDetailProvider>("v1", view);
    ASSERT_TRUE(test::waitFor([&] { return !holder->isLoading(); }, 5000));
    EXPECT_FALSE(holder->visit());
    ASSERT_FALSE(toastTexts("error").empty());
    // The last error toast is compared, so the test does not rule out others before it.
    EXPECT_EQ(toastTexts("error").back(), "Visit not found");
    EXPECT_TRUE(waitForReplies());
}

TEST_F(ReceptionDetailProviderTest, AnInsuranceVisitInProgressGetsNoInvoice) {
    claim(R"({"id":"c1","totalAmount":30000})");
    auto holder = loaded();
    // Scripted after loading, so the holder still knows the visit as COMPLETE. The refusal
    // therefore proves that createInvoice reads the visit again instead of relying on the status
    // it holds, and that it does so before the wizard is touched.
    stub->on("GET", "/main/visit/v1", StubReply::json(R"({"id":"v1","status":"IN_PROGRESS","saleOrderId":41})"));
    QCoro::waitFor(holder->createInvoice(Json{{"advance_payment_method", "delivered"}, {"amount", 0.0}}));
    EXPECT_EQ(toastTexts("info"),
              (std::vector<std::string>{shownKey("You_cannot_create_an_invoice_while_the_visit_is_in_progress.")}));
    EXPECT_TRUE(relay->bodiesOf("sale.advance.payment.inv").empty());
    EXPECT_FALSE(holder->isLoading());
    // The visit read again is not kept.
    EXPECT_EQ(holder->visit()->status, "COMPLETE");
}

TEST_F(ReceptionDetailProviderTest, TheWizardGetsTheMethodAmountAndOrderAndTheInsuranceAmountGoesOnTheFirstService) {
    struct Case {
        const char* claim;
        const char* paymentReply;  // null: no lookup expected
        const char* price;
    };
    // The price is the claim's totalAmount unless the claim is a package or has one of the listed
    // service ids 20150, 20161 and 20162; then the amount from getEmdPayment takes its place. So
    // id 1 gives 30000 without a lookup, while the package gives 25000 although its total is 30000
    // too. The last case shows that a fraction survives.
    const std::vector<Case> cases{
        {R"({"id":"c1","totalAmount":30000,"hicsServiceId":1})", nullptr, "30000.0"},
        {R"({"id":"c1","totalAmount":30000,"isPackage":true})", "25000", "25000.0"},
        {R"({"id":"c1","totalAmount":30000,"hicsServiceId":20150})", "21000", "21000.0"},
        {R"({"id":"c1","totalAmount":30000,"hicsServiceId":20161})", "22000", "22000.0"},
        {R"({"id":"c1","totalAmount":30000,"hicsServiceId":20162})", "23000.5", "23000.5"},
    };
    for (const auto& c : cases) {
        // The previous pass left the invoiced order as the ERP's reply. Putting the draft order
        // back gives every case the same starting page.
        relay->answer("sale.order", "read", rdt::kOrder);
        claim(c.claim);
        if (c.paymentReply) stub->on("GET", "/emd/emd/getEmdPayment/c1", StubReply::json(c.paymentReply));
        auto holder = loaded();
        // Drops the requests of the page load, so the counts and indexes below refer to
        // createInvoice alone.
        stub->clearRequests();
        scriptInvoiceRoad(R"([{"id":41,"invoice_count":1,"invoice_ids":[7],"order_line":[]}])");
        QCoro::waitFor(holder->createInvoice(Json{{"advance_payment_method", "percentage"}, {"amount", 30.0}}));
        // Method and amount pass through unchanged and the holder adds the order's id. Body 0 is
        // the creation of the wizard; the call that makes the invoices comes after it.
        EXPECT_EQ(relay->bodiesOf("sale.advance.payment.inv").at(0)["params"].dump(),
                  R"([{"advance_payment_method":"percentage","amount":30.0,"sale_order_ids":[41]}])")
            << c.claim;
        EXPECT_EQ(stub->requestsTo("GET", "/emd/emd/getEmdPayment/c1").size(), c.paymentReply ? 1u : 0u) << c.claim;
        const auto writes = relay->bodiesOf("account.move");
        // Two calls on the invoice: a read for its line ids, then the write with the new prices.
        // The order matters for the two checks below.
        ASSERT_EQ(writes.size(), 2u) << c.claim;
        EXPECT_EQ(writes[0]["params"].dump(), R"([7,["invoice_line_ids"]])");
        EXPECT_EQ(writes[1]["params"].dump(),
                  std::string(R"([[7],{"invoice_line_ids":[[1,71,{"price_unit":0}],[1,72,{"price_unit":)") + c.price +
                      R"(}],[1,73,{"price_unit":0}]]}])")
            << c.claim;
        EXPECT_FALSE(holder->isLoading());
        EXPECT_TRUE(waitForReplies());
    }
}

TEST_F(ReceptionDetailProviderTest, TheInvoiceRoadStopsWhereItMust) {
    // A failed payment lookup stops with its toast and ends the busy state.
    claim(R"({"id":"c1","totalAmount":30000,"isPackage":true})");
    // The lookup runs before the wizard, so its failure leaves no invoice behind in the ERP.
    stub->on("GET", "/emd/emd/getEmdPayment/c1", StubReply::json(R"({"message":"down"})", 500));
    auto holder = loaded();
    QCoro::waitFor(holder->createInvoice(Json{{"advance_payment_method", "delivered"}, {"amount", 0.0}}));
    EXPECT_EQ(toastTexts("info"), (std::vector<std::string>{shownKey("Failed_to_get_emd_payment")}));
    EXPECT_TRUE(relay->bodiesOf("sale.advance.payment.inv").empty());
    EXPECT_FALSE(holder->isLoading());

    // Two invoices after the creation: no rewrite.
    claim(R"({"id":"c1","totalAmount":30000})");
    auto two = loaded();
    stub->clearRequests();
    scriptInvoiceRoad(R"([{"id":41,"invoice_count":2,"invoice_ids":[6,7]}])");
    QCoro::waitFor(two->createInvoice(Json{{"advance_payment_method", "delivered"}, {"amount", 0.0}}));
    // Both wizard calls were made, so the invoices exist. With two of them the holder does not
    // pick one to rewrite and leaves account.move alone, not even reading it.
    EXPECT_EQ(relay->bodiesOf("sale.advance.payment.inv").size(), 2u);
    EXPECT_TRUE(relay->bodiesOf("account.move").empty());
    EXPECT_TRUE(waitForReplies());

    // An invoice without lines.
    auto bare = loaded();
    stub->clearRequests();
    scriptInvoiceRoad(R"([{"id":41,"invoice_count":1,"invoice_ids":[7]}])");
    // Has to follow scriptInvoiceRoad, which scripts the three lines for this same call and would
    // overwrite the empty reply.
    relay->answer("account.move.line", "read", "[]");
    QCoro::waitFor(bare->createInvoice(Json{{"advance_payment_method", "delivered"}, {"amount", 0.0}}));
    const auto errors = toastTexts("error");
    // The text is searched for instead of comparing the whole list, as the recorder spans all
    // steps of this test. With no lines there are no products to look up either.
    EXPECT_NE(std::find(errors.begin(), errors.end(), shownKey("Invoice_lines_not_found")), errors.end());
    EXPECT_TRUE(relay->bodiesOf("product.template").empty());

    // A failed wizard ends the busy state.
    stub->clearRequests();
    relay->answer("sale.advance.payment.inv", "create", StubReply::json(R"({"message":"x arguments=[No] y"})", 500));
    QCoro::waitFor(bare->createInvoice(Json{{"advance_payment_method", "delivered"}, {"amount", 0.0}}));
    EXPECT_FALSE(bare->isLoading());
    // The order is read again after a successful creation, so a refused wizard must leave no
    // sale.order request.
    EXPECT_TRUE(relay->bodiesOf("sale.order").empty());
    EXPECT_TRUE(waitForReplies());
}

TEST_F(ReceptionDetailProviderTest, AReplyToAClosedPageChangesNothing) {
    StubReply slow = StubReply::json(rdt::kVisit);
    slow.delay = std::chrono::milliseconds(150);
    stub->on("GET", "/main/visit/v1", slow);
    auto holder = std::make_unique<ReceptionDetailProvider>("v1", view);
    // Waits until two requests are with the stub while the visit's reply is still held back, so
    // the holder is destroyed with a read in flight. The late reply names order 41; had the closed
    // page gone on with it, an order request would show up at the relay.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestCount() >= 2; }, 5000));
    holder.reset();
    EXPECT_TRUE(waitForReplies());
    EXPECT_TRUE(relay->bodies().empty());
    EXPECT_TRUE(toasts.entries.empty());
}

} // namespace
} // namespace his
