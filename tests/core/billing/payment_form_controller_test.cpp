// The payment form's state over the stub: the journals and their method lines, the amounts and
// their pre-fill, "Pay" down each road and what crossed the wire, the QR wait, and the payment
// records.
#include <atomic>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/billing/billing_records.h"
#include "core/billing/payment_form_controller.h"
#include "core/billing/payment_order_provider.h"
#include "core/store/translator.h"
#include "support/chatter_relay.h"
#include "support/record_keys.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Cash and the insurance journal take payments, "Closed" none; the card terminal and the QR
// journal name their roads.
constexpr const char* kJournals = R"([
    {"id":1,"name":"Cash","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[11],"outbound_payment_method_line_ids":[12]},
    {"id":2,"name":"Closed","available_payment_method_ids":[],"inbound_payment_method_line_ids":[21],"outbound_payment_method_line_ids":[22]},
    {"id":3,"name":"Bank","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[31],"outbound_payment_method_line_ids":[32]},
    {"id":4,"name":"ЭМД","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[41],"outbound_payment_method_line_ids":[42]},
    {"id":5,"name":"QPay","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[51],"outbound_payment_method_line_ids":[52]},
    {"id":6,"name":"POS","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[],"outbound_payment_method_line_ids":[]}])";

// Builds the read reply for invoice 77, with a total and a residual of 100000 that the amount
// tests calculate against. moveType is put between quotes, but partner goes in as raw JSON, so
// pass either an [id, name] array or the bare word false.
std::string invoice(const char* moveType = "out_invoice", const char* partner = "[57,\"Bat-Erdene Dorj\"]") {
    return std::string(R"([{"id":77,"name":"INV/2024/0077","state":"posted","payment_state":"not_paid","move_type":")") +
           moveType + R"(","partner_id":)" + partner +
           R"(,"payment_reference":"INV/2024/0077","amount_total":100000,"amount_residual":100000,"invoice_line_ids":[]}])";
}

// Stands in for the dialogs. showQrCode() stores the payment and its callback without calling it,
// so the QR wait lasts until a test calls close(true) itself. chooseTerminal() answers straight
// away with no terminal.
class RecordingView : public PaymentFormView {
public:
    void showQrCode(QrPayment payment, std::function<void(bool)> settled) override {
        shown.push_back(std::move(payment));
        // Holds just the latest callback: a second showQrCode() would replace it, while shown goes
        // on growing.
        close = std::move(settled);
    }
    QCoro::Task<std::optional<CardTerminal>> chooseTerminal(std::vector<CardTerminal>) override { co_return std::nullopt; }
    std::vector<QrPayment> shown;
    std::function<void(bool)> close;
};

} // namespace HIS_LOCAL

// The members are destroyed in reverse order of declaration, so the form goes first, then the desk
// and the view it was built on, and the relay after them. Keep form last when adding members.
class PaymentFormControllerTest : public test::ServerFixture {
protected:
    // The base set-up runs before the relay is built on *stub. The replies set here are defaults:
    // a test overrides one by calling answer() again before it calls open().
    void SetUp() override {
        ServerFixture::SetUp();
        relay = std::make_unique<test::ChatterRelay>(*stub);
        relay->records("account.journal", HIS_LOCAL::kJournals);
        relay->answer("account.move", "read", HIS_LOCAL::invoice());
        relay->answer("account.move.line", "read", "[]");
        relay->answer("account.payment.register", "create", "[901]");
        relay->answer("account.payment.register", "action_create_payments", "true");
    }

    // A desk with its invoice read and a form with its journals.
    PaymentFormController& open(std::optional<std::string> paymentType = "inbound") {
        // The old form was built on a reference to *desk, so it has to go before the next line
        // replaces the desk. The same step ends the life of any reference an earlier open()
        // returned.
        form.reset();
        // No first argument is given here. The insurance test passes "v1" in that place and is the
        // one that waits for a diagnosis.
        desk = std::make_unique<PaymentOrderProvider>(std::nullopt, 77, "p1", std::move(paymentType));
        form = std::make_unique<PaymentFormController>(*desk, view);
        form->start();
        // The journals have to be in before the invoice is asked for, because the share can only
        // be put in a journal the form already knows.
        EXPECT_TRUE(test::waitFor([&] { return !form->isLoading(); }));
        // The desk's notice after the journals came puts the insurance share (0) in its journal.
        QCoro::waitFor(desk->getInvoice());
        EXPECT_TRUE(waitForReplies());
        return *form;
    }
    // Picks the bodies sent to a model by their method, in the order the relay gives them. The
    // relay lives as long as the test, so counts add up over several open() calls; tests that open
    // more than one form compare with a count taken beforehand.
    std::vector<Json> calls(const std::string& model, const std::string& method) const {
        std::vector<Json> out;
        for (auto& body : relay->bodiesOf(model))
            if (body.value("method", "") == method) out.push_back(std::move(body));
        return out;
    }
    // Runs validate() to its end and then waits for replies still on their way, so that callers
    // can check requests and form state at once. A failed ASSERT_TRUE in here leaves this helper
    // but not the test that called it.
    void pay() {
        QCoro::waitFor(form->validate());
        ASSERT_TRUE(waitForReplies());
    }

    // Fixes today's date for the test; the "payment_date":"2024-03-05" expected in the wizard's
    // values comes from here.
    ScopedClock clock{DateTime::local(2024, 3, 5, 10, 0)};
    test::RecordingNotifier toasts;
    std::unique_ptr<test::ChatterRelay> relay;
    HIS_LOCAL::RecordingView view;
    std::unique_ptr<PaymentOrderProvider> desk;
    std::unique_ptr<PaymentFormController> form;
};

TEST_F(PaymentFormControllerTest, ReadsTheActiveJournalsAndKeepsThoseThatTakePayments) {
    PaymentFormController& f = open();
    const auto searches = calls("account.journal", "web_search_read");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].at("params").dump(), R"([[["active","=",true]],[],0,20,false])");
    std::vector<std::int64_t> ids;
    for (const auto& j : f.journals()) ids.push_back(PaymentFormController::journalId(j));
    // Journal 2 drops out because its available_payment_method_ids is empty, although it does have
    // method lines. Journal 6 is the reverse case: it has no method lines but stays, so the filter
    // looks at the available methods alone.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3, 4, 5, 6}));
    EXPECT_EQ(f.journal(2), nullptr);
    EXPECT_EQ(f.emdJournalId(), 4);
    // The insurance journal's amount is filled in by the form, so its field is closed to the user,
    // while Cash stays open.
    EXPECT_FALSE(f.isEditable(4));
    EXPECT_TRUE(f.isEditable(1));
}

TEST_F(PaymentFormControllerTest, TheDirectionPicksTheMethodLines) {
    const struct {
        std::optional<std::string> routed;
        const char* moveType;
        std::optional<std::string> direction;
        std::int64_t line;
    } cases[] = {
        {"inbound", "out_invoice", "inbound", 11},
        {"outbound", "out_invoice", "outbound", 12},
        {std::nullopt, "out_invoice", "inbound", 11},
        {std::nullopt, "out_receipt", "inbound", 11},
        {std::nullopt, "in_refund", "inbound", 11},
        {std::nullopt, "out_refund", "outbound", 12},
        {std::nullopt, "in_invoice", "outbound", 12},
        {std::nullopt, "entry", std::nullopt, 12},
    };
    for (const auto& c : cases) {
        // The reply is swapped before open(), since open() is what makes the new desk read the
        // invoice.
        relay->answer("account.move", "read", HIS_LOCAL::invoice(c.moveType));
        PaymentFormController& f = open(c.routed);
        EXPECT_EQ(f.direction(), c.direction) << c.moveType;
        EXPECT_EQ(f.methodLines(1), std::vector<std::int64_t>{c.line}) << c.moveType;
    }
}

TEST_F(PaymentFormControllerTest, FocusFillsWhatRemainsOfTheResidualOnce) {
    PaymentFormController& f = open();
    ASSERT_EQ(f.amountResidual(), Money::whole(100000));
    f.setText(1, "30000");
    // Journal 1 holds 30000 of the 100000 residual, so an empty field 3 is given 100000 - 30000 =
    // 70000.
    f.focusGained(3);
    EXPECT_EQ(f.text(3), "70000.0");
    EXPECT_EQ(f.amountOf(3), Money::whole(70000));
    // The two fields now add up to 100000 and nothing remains. A second focus must leave the text
    // as it is and not overwrite it with 0.
    f.focusGained(3);
    EXPECT_EQ(f.text(3), "70000.0");
    // A field that alone holds an amount takes the whole remainder in its place.
    f.setText(3, "");
    f.setText(1, "30000");
    // The field's own 30000 is counted as already entered: 100000 - 30000 = 70000, and that figure
    // replaces the 30000 instead of being added to it.
    f.focusGained(1);
    EXPECT_EQ(f.text(1), "70000.0");
    // Entry order is first-entry order.
    ASSERT_EQ(f.journalAmounts().size(), 3u);  // the insurance journal's share came first
    // Emptying field 3 did not remove its entry, and setting field 1 again did not move it to the
    // end. Both keep the place of their first entry, behind the insurance journal at index 0.
    EXPECT_EQ(f.journalAmounts()[1].first, 1);
    EXPECT_EQ(f.journalAmounts()[2].first, 3);
}

// The residual is 100000 in each case, so 100001 is one too many, and "12.345" fails for its third
// decimal. Empty text is no error, which lets unused fields stay blank. The pos flag turns on the
// lower limit: 99 fails with it and passes without it.
TEST_F(PaymentFormControllerTest, AnAmountFieldShowsTheFirstCheckItFails) {
    const struct {
        const char* text;
        bool pos;
        std::optional<std::string> key;
    } cases[] = {
        {"", false, std::nullopt},          {"abc", false, "Must_be_a_number"},
        {"12.345", false, "Must_be_a_number"}, {"100001", false, "Amount_exceeds_residual"},
        {"99", true, "Amount_must_be_greater_than_100"}, {"99.5", true, std::nullopt},
        {"100", true, std::nullopt},        {"99", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto key = amountCheckKey(QString::fromUtf8(c.text), Money::whole(100000), c.pos);
        EXPECT_EQ(key ? std::optional<std::string>(*key) : std::nullopt, c.key) << c.text;
    }
}

// The whole name is compared, without regard to case: "qpay" and "pos" find their roads, but "QPay
// 2" is a different name and falls to the ERP register, as any of the listed names without a road
// of its own does.
TEST_F(PaymentFormControllerTest, EachJournalNameGoesItsRoad) {
    const struct {
        const char* name;
        PaymentRoad road;
    } cases[] = {
        {"QPay", PaymentRoad::qr},       {"qpay", PaymentRoad::qr},           {"POS", PaymentRoad::cardTerminal},
        {"pos", PaymentRoad::cardTerminal}, {"Cash", PaymentRoad::erpRegister}, {"ЭМД", PaymentRoad::erpRegister},
        {"QPay 2", PaymentRoad::erpRegister},
    };
    for (const auto& c : cases) EXPECT_EQ(paymentRoadOf(c.name), c.road) << c.name;
}

TEST_F(PaymentFormControllerTest, PayRegistersTheAmountInTheErpAndReadsTheInvoiceAgain) {
    PaymentFormController& f = open();
    f.setText(1, "30000");
    // open() has already read the invoice, so the test checks for one more read than this and not
    // for a fixed total.
    const std::size_t readsBefore = calls("account.move", "read").size();
    pay();
    const auto created = calls("account.payment.register", "create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].at("execute"), "execute_kw");
    // The dump compares key order as well as values. 57 is the id out of the partner's [57, name]
    // pair, 11 is journal 1's inbound line, and the amount is written with a decimal point.
    EXPECT_EQ(created[0].at("params").dump(),
              R"([[[{"payment_type":"inbound","partner_type":"customer","partner_id":57,"amount":30000.0,"journal_id":1,)"
              R"("payment_method_line_id":11,"payment_date":"2024-03-05","communication":"INV/2024/0077"}]]])");
    EXPECT_EQ(created[0].at("kwargs").dump(),
              R"({"context":{"active_model":"account.move","lang":"en_US","tz":"Asia/Ulaanbaatar","active_ids":[77]}})");
    const auto actions = calls("account.payment.register", "action_create_payments");
    ASSERT_EQ(actions.size(), 1u);
    // The wizard's create reply [901] supplies the id for the second call, which is what really
    // makes the payment. Params wrap the id list once more, hence [[901]].
    EXPECT_EQ(actions[0].at("params").dump(), "[[901]]");
    // A registered amount is cleared from its field, so pressing "Pay" again can't send it twice.
    // The invoice is then read anew, as its residual has changed on the server.
    EXPECT_EQ(f.text(1), "");
    EXPECT_EQ(f.amountOf(1), Money());
    EXPECT_EQ(calls("account.move", "read").size(), readsBefore + 1);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "success");
    EXPECT_EQ(toasts.entries.back().description, translate("Paid"));
    EXPECT_FALSE(f.isLoading());
}

TEST_F(PaymentFormControllerTest, TheDirectionOfTheDeskNamesTheLineAndThePaymentType) {
    const struct {
        std::optional<std::string> routed;
        const char* moveType;
        const char* type;
        std::int64_t line;
    } cases[] = {
        {"outbound", "out_refund", "outbound", 12},
        {std::nullopt, "out_invoice", "inbound", 11},
    };
    for (const auto& c : cases) {
        relay->answer("account.move", "read", HIS_LOCAL::invoice(c.moveType));
        PaymentFormController& f = open(c.routed);
        // The relay still holds the bodies of the previous case, so each case expects exactly one
        // create more than this count.
        const std::size_t before = calls("account.payment.register", "create").size();
        f.setText(1, "500");
        pay();
        const auto created = calls("account.payment.register", "create");
        ASSERT_EQ(created.size(), before + 1);
        // The params nest the values three arrays deep: the argument list, its first argument, and
        // the list of records to create.
        const Json& values = created.back().at("params")[0][0][0];
        EXPECT_EQ(values.at("payment_type"), c.type);
        EXPECT_EQ(values.at("payment_method_line_id"), c.line);
        EXPECT_FALSE(values.contains("invoice_id"));
    }
}

TEST_F(PaymentFormControllerTest, AmountsRunInEntryOrderAndZeroIsNeverSent) {
    PaymentFormController& f = open();
    f.setText(3, "200");
    // The first text, 0, already gives Cash its place after Bank. The 100 that follows changes the
    // amount and not the order.
    f.setText(1, "0");
    f.setText(1, "100");
    // Journal 5 takes the QR road, so a negative amount that slipped through would show up as an
    // account-create request and not in the wizard calls. That is why the last check looks at that
    // address.
    f.setText(5, "-5");
    pay();
    const auto created = calls("account.payment.register", "create");
    // The insurance journal's share of 0 came first and is skipped; then Bank, then Cash.
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].at("params")[0][0][0].at("journal_id"), 3);
    EXPECT_EQ(created[1].at("params")[0][0][0].at("journal_id"), 1);
    EXPECT_TRUE(stub->requestsTo("POST", "/billing/payment/account-create").empty());
}

// The first two cases fail on the Cash field alone. In the third each field is fine by itself, but
// 60000 + 50000 = 110000 is over the 100000 residual, so the sum needs a check of its own before
// anything is sent.
TEST_F(PaymentFormControllerTest, PayIsRefusedWhileAFieldShowsAMessageOrTheAmountsExceedTheResidual) {
    PaymentFormController& f = open();
    const struct {
        const char* cash;
        const char* bank;
    } cases[] = {{"100001", ""}, {"abc", ""}, {"60000", "50000"}};
    for (const auto& c : cases) {
        f.setText(1, c.cash);
        f.setText(3, c.bank);
        // One form serves the three cases, so the old toasts have to go for the check on exactly
        // one error toast per press to hold.
        toasts.entries.clear();
        pay();
        EXPECT_TRUE(calls("account.payment.register", "create").empty()) << c.cash;
        ASSERT_EQ(toasts.entries.size(), 1u);
        EXPECT_EQ(toasts.entries[0].kind, "error");
    }
}

TEST_F(PaymentFormControllerTest, ASecondPressDuringARunSendsNothing) {
    StubReply slow = StubReply::json("[901]");
    // The delay keeps the first run waiting for its create reply long enough for the second press
    // to fall inside it.
    slow.delay = std::chrono::milliseconds(200);
    relay->answer("account.payment.register", "create", slow);
    PaymentFormController& f = open();
    f.setText(1, "100");
    // The task is kept in a variable instead of being waited for, because the test has to act
    // while the run is under way.
    auto first = f.validate();
    // Waiting until the create has reached the stub proves that the first run is past its start.
    // Without this the second press might come too early to test anything.
    ASSERT_TRUE(test::waitFor([&] { return calls("account.payment.register", "create").size() == 1u; }));
    EXPECT_TRUE(f.isLoading());
    QCoro::waitFor(f.validate());
    // The first run must finish before the final checks, since loading ends with it and a late
    // second create would show up by then.
    QCoro::waitFor(std::move(first));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(calls("account.payment.register", "create").size(), 1u);
    EXPECT_FALSE(f.isLoading());
}

TEST_F(PaymentFormControllerTest, AJournalThatCannotBeRegisteredIsNamedAndTheOthersGoOn) {
    PaymentFormController& f = open();
    f.setText(6, "");  // no terminal settings saved: an info toast
    // Journal 6 has an amount but no terminal to charge it to. The run must pass over it and still
    // register Cash, so one create is expected and not two.
    f.setText(6, "150");
    f.setText(1, "100");
    pay();
    const auto created = calls("account.payment.register", "create");
    ASSERT_EQ(created.size(), 1u);
    ASSERT_GE(toasts.entries.size(), 2u);
    EXPECT_EQ(toasts.entries[0].kind, "info");
    EXPECT_EQ(toasts.entries[0].description, translate("No_POS_systems_are_available") + ".");

    // An invoice without a partner: each journal is named, nothing is sent.
    relay->answer("account.move", "read", HIS_LOCAL::invoice("out_invoice", "false"));
    // From here on f dangles, because open() destroyed the form it referred to; use g.
    PaymentFormController& g = open();
    toasts.entries.clear();
    g.setText(1, "100");
    g.setText(3, "100");
    pay();
    // The one create is still the Cash payment from the first half; the count would be higher had
    // this run sent anything.
    EXPECT_EQ(calls("account.payment.register", "create").size(), 1u);
    ASSERT_EQ(toasts.entries.size(), 2u);
    // The toasts follow entry order, so Cash has index 0 and Bank index 1.
    EXPECT_EQ(toasts.entries[1].description, translate("Payment_cannot_be_registered") + ": Bank");
}

// An object in place of the id list leaves it unknown what the server did, so the run ends after
// one create and journal 3 is not tried. A refusal in the ERP's own words concerns one journal,
// whether it comes with status 200 or 500, so the run goes on and two creates are sent.
TEST_F(PaymentFormControllerTest, AnUnreadableWizardReplyStopsTheRunAndARefusalGoesOn) {
    const struct {
        StubReply reply;
        std::size_t creates;
    } cases[] = {
        {StubReply::json(R"({"not":"a list"})"), 1},
        {StubReply::json(R"({"jsonrpc":"2.0","error":"odoo.exceptions.UserError: arguments=['Closed period']"})"), 2},
        {StubReply::json(R"({"message":"odoo.exceptions.UserError: arguments=['Closed period']"})", 500), 2},
    };
    for (const auto& c : cases) {
        relay->answer("account.payment.register", "create", c.reply);
        PaymentFormController& f = open();
        const std::size_t before = calls("account.payment.register", "create").size();
        f.setText(1, "100");
        f.setText(3, "100");
        pay();
        EXPECT_EQ(calls("account.payment.register", "create").size(), before + c.creates);
        // None of these replies gives a wizard id, so there is nothing the second call could be
        // made with.
        EXPECT_TRUE(calls("account.payment.register", "action_create_payments").empty());
        EXPECT_FALSE(f.isLoading());
        // The amount stays in its field after a failure, so the user can try again without typing
        // it anew.
        EXPECT_EQ(f.text(1), "100");
    }
}

TEST_F(PaymentFormControllerTest, TheInsuranceJournalTakesTheOutstandingShare) {
    relay->answer("account.move", "read",
                  R"([{"id":77,"state":"posted","payment_state":"partial","move_type":"out_invoice","partner_id":[57,"B"],)"
                  R"("amount_total":100000,"amount_residual":90000,"invoice_line_ids":[],)"
                  R"("invoice_payments_widget":{"content":[{"amount":10000,"journal_name":"ЭМД"}]}}])");
    // The share is the discount less what the insurance journal has already paid: 30000 - 10000 =
    // 20000. The residual left for the patient is the invoice's 90000 less that share, 70000.
    stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(R"({"id":"c1","totalAmount":100000,"discountAmount":30000})"));
    // The set-up is done by hand instead of through open(), because it needs the "v1" argument and
    // a look at the form before the invoice is read.
    desk = std::make_unique<PaymentOrderProvider>("v1", 77, "p1", "inbound");
    form = std::make_unique<PaymentFormController>(*desk, view);
    form->start();
    ASSERT_TRUE(test::waitFor([&] { return !form->isLoading(); }));
    EXPECT_EQ(form->text(4), "");  // no invoice yet: no share
    QCoro::waitFor(desk->getInvoice());
    // The diagnosis comes with a reply of its own, so the end of getInvoice() does not mean that
    // the share can be calculated yet.
    ASSERT_TRUE(test::waitFor([&] { return desk->emdDiagnosis().has_value(); }));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(form->text(4), "20000.0");
    EXPECT_EQ(form->amountResidual(), Money::whole(70000));
    // The share does not count against the residual.
    form->focusGained(1);
    EXPECT_EQ(form->text(1), "70000.0");
}

TEST_F(PaymentFormControllerTest, QrPaymentCreatesTheAccountPaymentAndLocksTheJournalUntilItSettles) {
    // The response field is JSON text inside a JSON string, so it has to be parsed a second time
    // to reach qr_image.
    stub->on("POST", "/billing/payment/account-create",
             StubReply::json(R"({"id":"pay1","response":"{\"qr_image\":\"iVBORw0KGgo=\",\"invoice\":\"x\"}"})"));
    PaymentFormController& f = open();
    f.setText(5, "15000");
    pay();
    const auto created = stub->requestsTo("POST", "/billing/payment/account-create");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(Json::parse(created[0].body).dump(), R"({"amount":15000.0,"paymentMethod":"QPAY","invoiceId":77,"patientId":"p1"})");
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0].qrImage, "iVBORw0KGgo=");
    EXPECT_EQ(view.shown[0].paymentId, "pay1");
    EXPECT_EQ(view.shown[0].amountText, "15000.0");
    EXPECT_TRUE(calls("account.payment.register", "create").empty());
    // The view has not called its callback, so the journal stays pending and its field closed. The
    // amount is still in the field, and the pending mark is what keeps the next pay() from
    // creating a second payment for it.
    EXPECT_TRUE(f.isPending(5));
    EXPECT_FALSE(f.isEditable(5));
    // A second run leaves the pending journal alone.
    pay();
    EXPECT_EQ(stub->requestsTo("POST", "/billing/payment/account-create").size(), 1u);

    // Counted after both runs, so that the one extra read below can only come from the settled
    // payment.
    const std::size_t reads = calls("account.move", "read").size();
    // Reports the payment as settled. This unlocks the journal, clears its amount and reads the
    // invoice again, the same ending as a payment through the ERP.
    view.close(true);
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(f.isPending(5));
    EXPECT_EQ(f.text(5), "");
    EXPECT_EQ(calls("account.move", "read").size(), reads + 1);
}

// The three replies fail at different depths: the request itself, a missing response field, and a
// response that parses but has no qr_image. A null toast means that an error must appear but its
// wording is left open.
TEST_F(PaymentFormControllerTest, ARefusedOrIncompleteAccountPaymentOpensNoDialog) {
    const struct {
        StubReply reply;
        const char* toast;
    } cases[] = {
        {StubReply::json(R"({"message":"QPay is down"})", 500), "QPay is down"},
        {StubReply::json(R"({"id":"pay1"})"), nullptr},
        {StubReply::json(R"({"id":"pay1","response":"{}"})"), "QR_code_not_received"},
    };
    // One form serves the three cases. A journal wrongly left pending by one of them would block
    // the next, so isPending(5) is checked each time round.
    PaymentFormController& f = open();
    for (const auto& c : cases) {
        stub->on("POST", "/billing/payment/account-create", c.reply);
        toasts.entries.clear();
        f.setText(5, "15000");
        pay();
        EXPECT_TRUE(view.shown.empty());
        EXPECT_FALSE(f.isPending(5));
        ASSERT_FALSE(toasts.entries.empty());
        EXPECT_EQ(toasts.entries.back().kind, "error");
        if (c.toast) {
            EXPECT_EQ(toasts.entries.back().description, translate(c.toast));
        }
    }
}

class QrPaymentWatchTest : public test::ServerFixture {
protected:
    // Time moves only through advance(), so the tests decide when a tick falls and don't wait for
    // real seconds.
    ManualTimers timers;
};

TEST_F(QrPaymentWatchTest, ReadsThePaymentEverySecondUntilItIsPaid) {
    // Atomic, so that the count can be read here whichever thread the stub runs its handler on.
    std::atomic<int> polls{0};
    stub->on("GET", "/billing/payment/pay1", [&polls](const test::RecordedRequest&) {
        // The first poll answers PENDING, the second fails with 502, and from the third on the
        // answer is PAID.
        const int n = ++polls;
        if (n == 2) return StubReply::json(R"({"message":"gateway"})", 502);
        return StubReply::json(n < 3 ? R"({"id":"pay1","status":"PENDING"})" : R"({"id":"pay1","status":"PAID"})");
    });
    QrPaymentWatch watch("pay1");
    int paid = 0;
    QObject::connect(&watch, &QrPaymentWatch::paid, [&] { ++paid; });
    watch.start();
    EXPECT_EQ(watch.countdown(), 180);
    // start() sends nothing by itself; the first read comes with the first tick, a second later.
    EXPECT_EQ(polls.load(), 0);
    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(watch.countdown(), 179);
    // The reply has to be handled before the next advance(), because a tick that finds a read
    // still under way starts no new one.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(polls.load(), 1);
    EXPECT_FALSE(watch.statusUnknown());

    timers.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitForReplies());
    // A failed poll says nothing about the payment. It marks the status as unknown and is counted,
    // but the watch keeps running and asks again at the next tick.
    EXPECT_TRUE(watch.statusUnknown());
    EXPECT_EQ(watch.failedPolls(), 1);
    EXPECT_TRUE(watch.isRunning());

    timers.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(watch.isPaid());
    EXPECT_FALSE(watch.isRunning());
    // Three more ticks after the payment must add no read: the count stays at 3.
    timers.advance(std::chrono::seconds(3));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(polls.load(), 3);
    EXPECT_TRUE(printed("QPAY response: PAID"));
}

TEST_F(QrPaymentWatchTest, NoReadStartsWhileOneIsUnderWayAndTheCountdownStaysAtZero) {
    StubReply slow = StubReply::json(R"({"id":"pay1","status":"PENDING"})");
    slow.delay = std::chrono::milliseconds(300);
    stub->on("GET", "/billing/payment/pay1", slow);
    QrPaymentWatch watch("pay1");
    watch.start();
    timers.advance(std::chrono::seconds(1));
    // Makes sure the first read is really on its way; its 300 ms delay then covers the two ticks
    // that follow, which must not send another.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("GET", "/billing/payment/pay1").size() == 1u; }));
    timers.advance(std::chrono::seconds(1));
    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(stub->requestsTo("GET", "/billing/payment/pay1").size(), 1u);
    ASSERT_TRUE(waitForReplies());
    // With the three seconds before, 203 have passed since the start at 180. The countdown stops
    // at 0 instead of reaching -23, and the watch still runs, so reaching zero does not end it.
    timers.advance(std::chrono::seconds(200));
    EXPECT_EQ(watch.countdown(), 0);
    EXPECT_TRUE(watch.isRunning());
    // The countdown doesn't stop the watch, so it is stopped here, and the open replies are waited
    // for before it leaves scope.
    watch.stop();
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(watch.isRunning());
}

TEST(PaymentRecords, KeysInWireOrderAndTheAnswersMap) {
    const Payment payment = Payment::fromJson(Json::parse(
        R"({"id":"pay1","dateCreated":"2024-03-05T10:00:00","voided":false,"paymentNumber":"P-1","patientId":"p1",)"
        R"("invoiceId":77,"status":"PAID","paymentMethod":"QPAY","paid":true,"amount":15000,"paidDate":"2024-03-05 10:01",)"
        R"("cancelDate":null,"statusHistory":"PENDING,PAID"})"));
    EXPECT_EQ(payment.status, "PAID");
    EXPECT_EQ(payment.amount, Money::whole(15000));
    const Json written = payment.toJson();
    // toJson() writes the full set of keys in a fixed order, including those absent from the input
    // such as creatorUserId and voidReason.
    EXPECT_EQ(test::keysOf(written),
              (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid",
                                        "dateVoided", "invalidatorUserId", "voidReason", "voided", "paymentNumber",
                                        "patientId", "invoiceId", "status", "paymentMethod", "paid", "amount",
                                        "paidDate", "cancelDate", "statusHistory"}));
    EXPECT_EQ(written.at("amount").dump(), "15000.0");
    EXPECT_TRUE(written.at("dateCreated").is_string());
    // Types are strict on reading: an invoice id given as the text "77" is refused and not
    // converted.
    EXPECT_THROW(Payment::fromJson(Json::parse(R"({"invoiceId":"77"})")), RecordReadError);

    const auto answer = PaymentAccountCreateResponse::fromJson(
        Json::parse(R"({"id":"pay1","response":"{\"qr_image\":\"AAA\",\"n\":1}"})"));
    EXPECT_EQ(answer.responseText("qr_image"), "AAA");
    // The text form exists only on the way in. Written out again, response is a nested object, so
    // this output could not be fed back to fromJson(), which refuses an object there.
    EXPECT_EQ(answer.toJson().dump(), R"({"id":"pay1","response":{"qr_image":"AAA","n":1}})");
    // In turn: no id, no response, text holding a list, text that is no JSON, and an object where
    // text is required. "{}" would be fine as text, so the first case fails for the id alone.
    for (const char* bad : {R"({"response":"{}"})", R"({"id":"pay1"})", R"({"id":"pay1","response":"[1]"})",
                            R"({"id":"pay1","response":"not json"})", R"({"id":"pay1","response":{}})"})
        EXPECT_THROW(PaymentAccountCreateResponse::fromJson(Json::parse(bad)), RecordReadError) << bad;

    PatientPaymentDetailCreateBody body;
    body.amount = Money::whole(15000);
    body.paymentMethod = "CREDIT_CARD";
    body.posType = "TDB";
    body.response = "{}";
    body.invoiceId = 77;
    body.patientId = "p1";
    // traceNumber was never set, yet it is written as null and not left out.
    EXPECT_EQ(body.toJson().dump(),
              R"({"amount":15000.0,"paymentMethod":"CREDIT_CARD","posType":"TDB","traceNumber":null,"response":"{}","invoiceId":77,"patientId":"p1"})");
}

} // namespace
} // namespace his
