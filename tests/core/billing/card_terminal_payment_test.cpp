// Card payments on the loopback terminal stand-ins: the probes when the form opens, one terminal
// per payment, what each terminal is sent, how an approval is recorded on the hospital server and
// in the ERP, and that nothing is charged twice or left unrecorded.
#include <memory>

#include <QByteArray>
#include <QProcess>

#include <gtest/gtest.h>

#include "core/app/tab_controller.h"
#include "core/base/clock.h"
#include "core/billing/card_terminal_payment.h"
#include "core/billing/payment_form_controller.h"
#include "core/billing/payment_order_provider.h"
#include "core/billing/terminal_records.h"
#include "core/billing/terminal_wire.h"
#include "core/net/crud.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/chatter_relay.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/source_tree.h"
#include "support/terminal_services.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::RecordedRequest;
using test::StubReply;
using test::TerminalBehaviour;

namespace HIS_LOCAL {

constexpr const char* kJournals = R"([
    {"id":1,"name":"Cash","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[11],"outbound_payment_method_line_ids":[12]},
    {"id":6,"name":"POS","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[61],"outbound_payment_method_line_ids":[62]}])";

// Invoice 77 is the id open() gives the desk. Its residual of 100000 lies well above the 15000
// most tests pay, so a payment is a partial one and the invoice amount never limits it.
constexpr const char* kInvoice =
    R"([{"id":77,"name":"INV/2024/0077","state":"posted","payment_state":"not_paid","move_type":"out_invoice",)"
    R"("partner_id":[57,"Bat-Erdene Dorj"],"payment_reference":"INV/2024/0077","amount_total":100000,)"
    R"("amount_residual":100000,"invoice_line_ids":[]}])";

// Takes the place of the payment page. It notes what the form offers and answers at once with a
// prepared choice, so a test needs no user between the press and the charge.
class RecordingView : public PaymentFormView {
public:
    void showQrCode(QrPayment, std::function<void(bool)>) override {}
    // The offer is stored before the answer, so a declined chooser leaves a trace too. The choice
    // is copied out and stays in force for the next press.
    QCoro::Task<std::optional<CardTerminal>> chooseTerminal(std::vector<CardTerminal> terminals) override {
        offered.push_back(terminals);
        co_return choice;
    }
    // One entry per call, in call order: the size tells how often the form asked, the entry what
    // it offered.
    std::vector<std::vector<CardTerminal>> offered;
    // Empty means the user declined. Tests with a single reachable terminal leave it empty and are
    // still charged, so the form must not depend on this answer there.
    std::optional<CardTerminal> choice;
};

} // namespace HIS_LOCAL

class CardTerminalPaymentTest : public test::ServerFixture {
protected:
    // The base set-up runs first, since the relay and the routes below are laid on its stub. These
    // are the answers of a payment that goes well; a test that needs a failure replaces a single
    // one of them.
    void SetUp() override {
        ServerFixture::SetUp();
        relay = std::make_unique<test::ChatterRelay>(*stub);
        relay->records("account.journal", HIS_LOCAL::kJournals);
        relay->answer("account.move", "read", HIS_LOCAL::kInvoice);
        relay->answer("account.move.line", "read", "[]");
        relay->answer("account.payment.register", "create", "[901]");
        relay->answer("account.payment.register", "action_create_payments", "true");
        stub->on("POST", "/billing/payment/account-create", StubReply::json(R"({"id":"pay1","response":"{}"})"));
        // Token and tenant are saved so that their use can be checked: the tenant must appear as
        // the prefix "tenant-7/" of the request ids, while neither may reach a terminal as a
        // header.
        prefs().setToken("tok-1");
        prefs().setTenantId("tenant-7");
    }
    // The form goes before the desk because it was built on a reference to it.
    void TearDown() override {
        form.reset();
        desk.reset();
        // An exchange outlives its form, and pending() is static. One left behind by a test that
        // stopped early would be waited for by settle() in the next test, so it is deleted here.
        for (CardPaymentExchange* left : CardPaymentExchange::pending()) delete left;
        // The time limits are shared by the whole process, so the short one set for the silent
        // terminal must not reach later tests.
        Crud::setTimeLimits(limits);
        ServerFixture::TearDown();
    }

    Json golomtConfig(const char* terminalId = "T-1") const {
        return Json{{"GOLOMT_POS_URL", services.golomtAddress()},
                    {"GOLOMT_POS_PORT", "9"},
                    {"GOLOMT_POS_TERMINAL_ID", terminalId}};
    }
    Json tdbConfig() const {
        return Json{{"TDB_POS_URL", services.tdbAddress()}, {"TDB_POS_SERIAL_NUMBER", test::TerminalServices::kSerial}};
    }
    // Where both have a key, the value of b wins. The first argument is taken by value, so the
    // caller's settings stay as they were.
    static Json merged(Json a, const Json& b) {
        for (const auto& [key, value] : b.items()) a[key] = value;
        return a;
    }

    // A desk with its invoice and a form whose probes are done, over the given settings
    // (none: never saved).
    PaymentFormController& open(std::optional<Json> config) {
        // Passing nothing leaves the preferences untouched, which is a different case from saving
        // an empty object.
        if (config) prefs().setUserLocalConfig(*config);
        // A test may open several times. The old form must be gone before the desk it refers to is
        // replaced on the next line.
        form.reset();
        desk = std::make_unique<PaymentOrderProvider>(std::nullopt, 77, "p1", "inbound");
        form = std::make_unique<PaymentFormController>(*desk, view);
        form->start();
        QCoro::waitFor(desk->getInvoice());
        // Waits for the probes as well as the form. A press before isChecked() would find no
        // terminal yet, and late probes would disturb the request counts that tests take after
        // opening.
        EXPECT_TRUE(test::waitFor([&] { return !form->isLoading() && form->terminals().isChecked(); }));
        EXPECT_TRUE(waitForReplies());
        return *form;
    }
    // "Pay" with the amount on the POS journal, then waits until the card payment has ended.
    void payByCard(const char* amount) {
        form->setText(6, QString::fromLatin1(amount));
        // validate() returns while the terminal may still be working, so its end says nothing
        // about the payment. settle() waits for that.
        QCoro::waitFor(form->validate());
        settle();
    }
    void settle() {
        // An exchange whose registration failed stays pending until it is retried. It counts as
        // ended here; otherwise the wait would run to its time limit in the test of the failed
        // register.
        EXPECT_TRUE(test::waitFor([] {
            for (CardPaymentExchange* e : CardPaymentExchange::pending())
                if (e->phase() != CardPaymentExchange::Phase::registerFailed) return false;
            return true;
        }));
        EXPECT_TRUE(waitForReplies());
    }
    // What the hospital server was told, one parsed body per recorded payment, in order of
    // arrival. An empty result is how the tests prove that nothing was recorded.
    std::vector<Json> accountPayments() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", "/billing/payment/account-create")) out.push_back(Json::parse(r.body));
        return out;
    }
    // Registering takes two calls on the same model, create and action_create_payments. Counting
    // create alone makes one attempt count as one, failed attempts included.
    std::vector<Json> registers() const {
        std::vector<Json> out;
        for (auto& body : relay->bodiesOf("account.payment.register"))
            if (body.value("method", "") == "create") out.push_back(std::move(body));
        return out;
    }
    // Probes and payments arrive at the same address, so the path cannot tell them apart. The
    // message has to be decoded: operation "1" is a payment, "26" a probe.
    std::vector<RecordedRequest> golomtPayments() const {
        std::vector<RecordedRequest> out;
        for (auto& r : services.golomt->requests())
            if (r.query.find("data=") != std::string::npos) {
                // The message is base64 text behind the five characters "data=", so substr(5)
                // leaves the encoded part. This relies on data being the first parameter of the
                // query.
                const Json request = Json::parse(QByteArray::fromBase64(QByteArray::fromStdString(r.query.substr(5))).toStdString());
                if (request.value("operationCode", "") == "1") out.push_back(r);
            }
        return out;
    }
    // Here a purchase has a path of its own, unlike the probe under /info, so nothing needs
    // decoding.
    std::vector<RecordedRequest> tdbPurchases() const {
        return services.tdb->requestsTo("POST", std::string("/terminal/") + test::TerminalServices::kSerial + "/purchase");
    }
    // Looks through all popups since the list was last cleared, not just the latest. A test that
    // loops over cases must clear the list first, or an earlier case could satisfy the check.
    bool shown(const char* kind, const QString& text) const {
        for (const auto& p : popups.shown)
            if (p.kind == kind && p.text == text) return true;
        return false;
    }

    // The clock stands at a fixed time, which lets a test rebuild the milliseconds inside a
    // request id and compare whole messages.
    ScopedClock clock{DateTime::local(2024, 3, 5, 10, 0)};
    // Read while the fixture is built, before a test can change the limits, and put back in
    // TearDown().
    CrudTimeLimits limits = Crud::timeLimits();
    test::TerminalServices services;
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    std::unique_ptr<test::ChatterRelay> relay;
    HIS_LOCAL::RecordingView view;
    // Declared before the form, so that the form, destroyed in reverse order, never outlives the
    // desk it refers to.
    std::unique_ptr<PaymentOrderProvider> desk;
    std::unique_ptr<PaymentFormController> form;
};

// A terminal is reachable only if its settings are there and its answer is complete. The rows hold
// near misses: code "0" instead of "00", a missing address, and device information that lacks one
// field.
TEST_F(CardTerminalPaymentTest, TheProbesAskOnlyTheTerminalsWhoseSettingsAreSaved) {
    const std::string infoPath = std::string("/terminal/") + test::TerminalServices::kSerial + "/info";
    const struct {
        const char* name;
        Json config;
        StubReply golomt;
        StubReply tdb;
        bool golomtReachable;
        bool tdbReachable;
        std::size_t golomtRequests;
    } cases[] = {
        {"Golomt 00", golomtConfig(), StubReply::json(R"({"PosResult":"{\"responseCode\":\"00\"}"})"), StubReply::json("{}"),
         true, false, 1},
        {"Golomt 0 is no answer to a probe", golomtConfig(),
         StubReply::json(R"({"PosResult":"{\"responseCode\":\"0\"}"})"), StubReply::json("{}"), false, false, 1},
        {"no Golomt address: no request", Json{{"GOLOMT_POS_PORT", "9"}, {"GOLOMT_POS_TERMINAL_ID", "T-1"}},
         StubReply::json(R"({"PosResult":"{\"responseCode\":\"00\"}"})"), StubReply::json("{}"), false, false, 0},
        {"TDB information complete", tdbConfig(), StubReply::json("{}"),
         StubReply::json(R"({"terminalId":"T-7","deviceName":"PAX","appName":"TDB POS","version":"2.1"})"), false, true, 0},
        {"TDB information without version", tdbConfig(), StubReply::json("{}"),
         StubReply::json(R"({"terminalId":"T-7","deviceName":"PAX","appName":"TDB POS"})"), false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count belongs to one row, so requests of the row before are dropped. Both replies
        // are also set anew, because a reply stays in place until it is replaced.
        services.golomt->clearRequests();
        services.golomt->on("GET", "/requestToPos/message", c.golomt);
        services.tdb->on("GET", infoPath, c.tdb);
        TerminalAvailability availability;
        QCoro::waitFor(availability.checkPoses(c.config));
        EXPECT_TRUE(availability.isChecked());
        EXPECT_EQ(availability.isAvailable(CardTerminal::golomt), c.golomtReachable);
        EXPECT_EQ(availability.isAvailable(CardTerminal::tdb), c.tdbReachable);
        EXPECT_FALSE(availability.isAvailable(CardTerminal::databank));
        EXPECT_EQ(services.golomt->requests().size(), c.golomtRequests);
    }
    // The probe: operation "26", no amount, the terminal request id with the tenant.
    services.golomt->clearRequests();
    TerminalAvailability golomt;
    QCoro::waitFor(golomt.checkPoses(golomtConfig()));
    const auto probes = services.golomt->requests();
    ASSERT_FALSE(probes.empty());
    const Json probe = Json::parse(QByteArray::fromBase64(QByteArray::fromStdString(probes.back().query.substr(5))).toStdString());
    EXPECT_EQ(probe["operationCode"], "26");
    EXPECT_EQ(probe["amount"], "");
    // A search with rfind limited to position 0 can match at the start alone, so the result 0
    // means that the id begins with the tenant.
    EXPECT_EQ(probe["requestID"].get<std::string>().rfind("tenant-7/", 0), 0u);

    TerminalAvailability databank;
    QCoro::waitFor(databank.checkPoses(Json{{"DATABANK_URL", services.databankAddress()}}));
    EXPECT_EQ(databank.available(), std::vector<CardTerminal>{CardTerminal::databank});
}

// With no settings the probes still finish, open() returns, and the press ends in a toast. No
// terminal is asked, neither when the form opens nor when the user pays.
TEST_F(CardTerminalPaymentTest, NeverSavedSettingsGiveTheToastAndNoTerminalRequest) {
    open(std::nullopt);
    payByCard("15000");
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "info");
    EXPECT_EQ(toasts.entries.back().description, translate("No_POS_systems_are_available") + ".");
    EXPECT_TRUE(services.golomt->requests().empty());
    EXPECT_TRUE(services.tdb->requests().empty());
    EXPECT_TRUE(services.databank->requests().empty());
    EXPECT_TRUE(accountPayments().empty());
}

TEST_F(CardTerminalPaymentTest, AGolomtTerminalWithoutTerminalIdAsksForTheSettings) {
    PaymentFormController& f = open(golomtConfig(""));
    EXPECT_TRUE(f.terminals().isAvailable(CardTerminal::golomt));
    // The probe has already been counted at this point. An unchanged number after the press
    // therefore means that no payment message left.
    const std::size_t probes = services.golomt->requests().size();
    payByCard("15000");
    EXPECT_TRUE(shown("error", "Please configure settings for Golomt POS"));
    EXPECT_EQ(services.golomt->requests().size(), probes);
    EXPECT_FALSE(f.isPending(6));
}

TEST_F(CardTerminalPaymentTest, AGolomtPaymentTravelsInItsAddressAndIsRecorded) {
    PaymentFormController& f = open(golomtConfig());
    // Below the form's floor for the terminal journal: the exchange is started as the form does.
    CardPaymentOrder order;
    order.invoiceId = 77;
    order.patientId = "p1";
    order.partnerId = 57;
    order.direction = "inbound";
    order.methodLine = 61;
    order.journalId = 6;
    // A fraction shows the two ways an amount is written: the terminal gets 12.5 times 100 as the
    // text "1250", while the hospital server and the ERP get the number 12.5.
    order.amount = Money::parse("12.5");
    CardPaymentExchange::start(CardTerminal::golomt, order, golomtConfig(), &f);
    settle();
    const auto sent = golomtPayments();
    ASSERT_EQ(sent.size(), 1u);
    // The same milliseconds go into the request id, so the expected message can be built again
    // from the halted clock.
    const std::string millis = std::to_string(Clock::now().toEpochMicros() / 1000);
    const auto expected = terminal_wire::golomtPayment(millis, Money::parse("12.5"), golomtConfig());
    EXPECT_EQ(sent[0].path, "/requestToPos/message");
    // Comparing the whole query fixes the field order of the message and its plain base64 form,
    // which the single checks below would not notice.
    EXPECT_EQ(sent[0].query, "data=" + QByteArray::fromStdString(expected.toJson().dump()).toBase64().toStdString());
    const Json request = Json::parse(QByteArray::fromBase64(QByteArray::fromStdString(sent[0].query.substr(5))).toStdString());
    EXPECT_EQ(request["amount"], "1250");
    EXPECT_EQ(request["timeout"], "540000");
    EXPECT_EQ(request["terminalID"], "T-1");
    EXPECT_EQ(request["portNo"], "9");
    EXPECT_EQ(request["operationCode"], "1");
    EXPECT_FALSE(sent[0].hasHeader("authorization"));
    EXPECT_FALSE(sent[0].hasHeader("x-tenant-id"));
    EXPECT_TRUE(sent[0].body.empty());

    const auto payments = accountPayments();
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0]["paymentMethod"], "CREDIT_CARD");
    EXPECT_EQ(payments[0]["posType"], "GOLOMT");
    EXPECT_EQ(payments[0]["amount"], 12.5);
    EXPECT_EQ(payments[0]["invoiceId"], 77);
    EXPECT_EQ(payments[0]["patientId"], "p1");
    // The terminal's own data stays out of the record.
    EXPECT_EQ(Json::parse(payments[0]["response"].get<std::string>()).value("data", Json()), Json());
    const auto registered = registers();
    ASSERT_EQ(registered.size(), 1u);
    // The indexes step through three nested lists of params to the first record, whose fields are
    // the payment's values.
    const Json values = registered[0]["params"][0][0][0];
    EXPECT_EQ(values["journal_id"], 6);
    EXPECT_EQ(values["payment_method_line_id"], 61);
    EXPECT_EQ(values["amount"], 12.5);
    EXPECT_EQ(values["partner_id"], 57);
    EXPECT_TRUE(shown("success", QStringLiteral("Амжилттай.")));
    EXPECT_FALSE(f.isPending(6));
    EXPECT_EQ(f.text(6), "");
    // The address is logged; no answer of the terminal is.
    EXPECT_TRUE(printed("Golomt POS address: " + services.golomtAddress() + "/requestToPos/message?data="));
    for (const auto& line : out) EXPECT_EQ(line.find("Approved"), std::string::npos) << line;
}

// The text shown depends on the code and description: "A1" has a message of its own, "00" with a
// description shows that description, and "10" without one falls back to "Error". In no case may a
// record follow.
TEST_F(CardTerminalPaymentTest, AGolomtRefusalShowsItsMessageAndRecordsNothing) {
    const struct {
        const char* answer;
        QString shown;
    } cases[] = {
        {R"({"responseCode":"A1"})", translate("Invalid request message. Invalid token")},
        {R"({"responseCode":"00","responseDesc":"Already done"})", QStringLiteral("Already done")},
        {R"({"responseCode":"10"})", translate("Error")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Opened before the refusal is set, because the probe uses the same address and would
        // otherwise find the terminal unreachable.
        open(golomtConfig());
        // The terminal's answer is JSON inside a JSON string, so the inner text is wrapped as a
        // string value and escaped by dump().
        services.golomt->on("GET", "/requestToPos/message",
                            StubReply::json(Json{{"PosResult", std::string(c.answer)}}.dump()));
        popups.shown.clear();
        payByCard("15000");
        EXPECT_TRUE(shown("error", c.shown)) << popups.shown.size();
        EXPECT_TRUE(accountPayments().empty());
        EXPECT_TRUE(registers().empty());
        EXPECT_FALSE(form->isPending(6));
        // Puts the approving answers back, which the probe needs when the next row opens its form.
        services.script(TerminalBehaviour::approve);
    }
}

TEST_F(CardTerminalPaymentTest, ATdbApprovalRecordsTheMaskedCardOnlyThenRegisters) {
    const std::string purchase = std::string("/terminal/") + test::TerminalServices::kSerial + "/purchase";
    // Can be set before opening, since the probe asks /info and not this path. The full card
    // number and the owner's name are there to be searched for later.
    services.tdb->on("POST", purchase, StubReply::json(R"({"success":true,"requestId":"x","amount1":15000.0,)"
                                                       R"("pan":"4581230000001234","cardOwner":"BOLD BAT",)"
                                                       R"("approvalCode":"A1B2C3","responseCode":0})"));
    open(tdbConfig());
    payByCard("15000");
    const auto purchases = tdbPurchases();
    ASSERT_EQ(purchases.size(), 1u);
    const std::string millis = std::to_string(Clock::now().toEpochMicros() / 1000);
    // Compared as text, so the order of the fields and the form of the numbers, 15000.0 and not
    // 15000, are checked as well.
    EXPECT_EQ(purchases[0].body, R"({"requestId":"tenant-7/)" + millis +
                                     R"(","amount1":15000.0,"amount2":0.0,"transactionCode":"NormalPurchase","originalId":0})");
    EXPECT_FALSE(purchases[0].hasHeader("authorization"));
    EXPECT_FALSE(purchases[0].hasHeader("x-tenant-id"));

    const auto payments = accountPayments();
    ASSERT_EQ(payments.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : payments[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"amount", "paymentMethod", "posType", "response", "invoiceId", "patientId"}));
    EXPECT_EQ(payments[0]["posType"], "TDB");
    const std::string response = payments[0]["response"].get<std::string>();
    const Json stored = Json::parse(response);
    // Of the 16 digits the first six and the last four remain, with six stars between them.
    EXPECT_EQ(stored["pan"], "458123******1234");
    EXPECT_EQ(stored.value("cardOwner", Json()), Json());
    EXPECT_EQ(response.find("BOLD"), std::string::npos);
    // The last ten digits are searched for rather than the full number, which would also reveal a
    // mask that covers too little.
    EXPECT_EQ(response.find("0000001234"), std::string::npos);
    EXPECT_EQ(stored["approvalCode"], "A1B2C3");
    ASSERT_EQ(registers().size(), 1u);
    EXPECT_TRUE(shown("success", QStringLiteral("Амжилттай.")));
    for (const auto& line : out) EXPECT_EQ(line.find("4581230000001234"), std::string::npos) << line;
}

TEST_F(CardTerminalPaymentTest, ATdbAnswerOfNoSuccessRecordsNothing) {
    const std::string purchase = std::string("/terminal/") + test::TerminalServices::kSerial + "/purchase";
    services.tdb->on("POST", purchase, StubReply::json(R"({"success":false})"));
    PaymentFormController& f = open(tdbConfig());
    payByCard("15000");
    EXPECT_EQ(tdbPurchases().size(), 1u);
    EXPECT_TRUE(shown("error", translate("Error")));
    EXPECT_TRUE(accountPayments().empty());
    EXPECT_TRUE(registers().empty());
    EXPECT_FALSE(f.isPending(6));
    // The amount stays in the field after a refusal; after an approval it is emptied.
    EXPECT_EQ(f.text(6), "15000");
}

TEST_F(CardTerminalPaymentTest, ADatabankSaleRecordsTheDevicesAnswer) {
    open(Json{{"DATABANK_URL", services.databankAddress()}});
    payByCard("15000");
    const auto sales = services.databank->requestsTo("POST", "/sale");
    ASSERT_EQ(sales.size(), 1u);
    // This terminal takes its amount as text, "15000.0", inside service_params.
    EXPECT_EQ(Json::parse(sales[0].body)["service_params"]["amount"], "15000.0");
    const auto payments = accountPayments();
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0]["posType"], "KHAN");
    EXPECT_EQ(Json::parse(payments[0]["response"].get<std::string>())["responseCode"], "000");
    EXPECT_EQ(registers().size(), 1u);
}

TEST_F(CardTerminalPaymentTest, TwoReachableTerminalsChargeOnlyTheChosenOne) {
    PaymentFormController& f = open(merged(golomtConfig(), tdbConfig()));
    ASSERT_EQ(f.terminals().available(), (std::vector<CardTerminal>{CardTerminal::golomt, CardTerminal::tdb}));
    // Declining the chooser charges nothing.
    view.choice = std::nullopt;
    // Two terminals are reachable, so the form asks. The empty choice must end the payment before
    // either terminal is sent anything.
    payByCard("15000");
    EXPECT_TRUE(golomtPayments().empty());
    EXPECT_TRUE(tdbPurchases().empty());

    view.choice = CardTerminal::tdb;
    payByCard("15000");
    // Two offers, one per press: the declined press asked as well, and its answer was not kept for
    // the second.
    ASSERT_EQ(view.offered.size(), 2u);
    EXPECT_EQ(view.offered[1], (std::vector<CardTerminal>{CardTerminal::golomt, CardTerminal::tdb}));
    EXPECT_EQ(tdbPurchases().size(), 1u);
    EXPECT_TRUE(golomtPayments().empty());
    EXPECT_EQ(accountPayments().size(), 1u);
    EXPECT_EQ(registers().size(), 1u);
}

TEST_F(CardTerminalPaymentTest, PayStaysLockedWhileATerminalWorks) {
    // The delay keeps the terminal busy long enough for the checks between validate() and settle()
    // to see a payment under way.
    services.script(TerminalBehaviour::slow, std::chrono::milliseconds(400));
    PaymentFormController& f = open(tdbConfig());
    f.setText(6, "15000");
    QCoro::waitFor(f.validate());
    EXPECT_TRUE(f.cardPaymentUnderWay());
    EXPECT_TRUE(f.isPending(6));
    EXPECT_FALSE(f.isEditable(6));
    QCoro::waitFor(f.validate());  // a second press sends nothing
    settle();
    EXPECT_EQ(tdbPurchases().size(), 1u);
    EXPECT_FALSE(f.cardPaymentUnderWay());
    EXPECT_EQ(f.text(6), "");
}

TEST_F(CardTerminalPaymentTest, AFailedRegisterIsRetriedWithoutChargingAgain) {
    // The charge and the hospital server's record succeed; the failure strikes in the last step,
    // the registration in the ERP.
    relay->answer("account.payment.register", "create", StubReply::json(R"({"message":"ERP down"})", 500));
    PaymentFormController& f = open(tdbConfig());
    payByCard("15000");
    ASSERT_EQ(f.failedRegistrations().size(), 1u);
    CardPaymentExchange* exchange = f.failedRegistrations().front();
    EXPECT_EQ(exchange->phase(), CardPaymentExchange::Phase::registerFailed);
    // The form still counts the payment as under way, though the terminal is done, until the
    // registration succeeds.
    EXPECT_TRUE(f.cardPaymentUnderWay());
    EXPECT_FALSE(shown("success", QStringLiteral("Амжилттай.")));
    EXPECT_EQ(accountPayments().size(), 1u);

    relay->answer("account.payment.register", "create", "[901]");
    // The retry repeats the last step alone. That leaves one purchase, one hospital record and two
    // create calls, the failed and the good one. The pointer is not used after this, as the
    // exchange then leaves the list.
    QCoro::waitFor(exchange->retryRegistration());
    settle();
    EXPECT_EQ(tdbPurchases().size(), 1u);
    EXPECT_EQ(accountPayments().size(), 1u);
    EXPECT_EQ(registers().size(), 2u);
    EXPECT_TRUE(f.failedRegistrations().empty());
    EXPECT_TRUE(shown("success", QStringLiteral("Амжилттай.")));
}

TEST_F(CardTerminalPaymentTest, ASilentTerminalPastItsLimitIsAnUnknownResult) {
    // The third limit is the short one, 300 ms, and is what ends the wait for the purchase. The
    // other two stay long so that server calls are not cut off.
    Crud::setTimeLimits({std::chrono::milliseconds(60000), std::chrono::milliseconds(60000), std::chrono::milliseconds(300)});
    PaymentFormController& f = open(tdbConfig());
    // Set after opening, because a terminal that is silent to its probe would not be offered for
    // payment at all.
    services.script(TerminalBehaviour::silent);
    payByCard("15000");
    // No answer is not a refusal: the card may have been charged. The user gets a message of its
    // own instead of "Error", and the purchase is not repeated.
    EXPECT_TRUE(shown("error", QStringLiteral("Card_payment_result_unknown")));
    EXPECT_FALSE(shown("error", translate("Error")));
    EXPECT_EQ(tdbPurchases().size(), 1u);
    EXPECT_TRUE(accountPayments().empty());
    EXPECT_TRUE(registers().empty());
    EXPECT_FALSE(f.cardPaymentUnderWay());
    // Nothing is sent again later.
    EXPECT_FALSE(test::waitFor([&] { return tdbPurchases().size() > 1; }, 400));
}

TEST_F(CardTerminalPaymentTest, AnApprovalIsRecordedAfterTheDeskClosed) {
    services.script(TerminalBehaviour::slow, std::chrono::milliseconds(400));
    PaymentFormController& f = open(tdbConfig());
    f.setText(6, "15000");
    QCoro::waitFor(f.validate());
    // pending(77) narrows the list to the exchanges of one invoice, the same id that the tab's
    // path carries as id=77.
    ASSERT_EQ(CardPaymentExchange::pending(77).size(), 1u);
    // The desk tab warns before it closes.
    TabModel tab;
    tab.path = "/billing/billing_details?id=77&patientId=p1&visitId=v1";
    EXPECT_EQ(TabController::closeWarning(tab), std::optional<std::string>("Card_payment_pending_close"));
    // Form and desk go while the terminal is still working, so the exchange must finish without
    // them; the reference f is not used from here on.
    form.reset();
    desk.reset();
    settle();
    EXPECT_EQ(accountPayments().size(), 1u);
    EXPECT_EQ(registers().size(), 1u);
    EXPECT_TRUE(shown("success", QStringLiteral("Амжилттай.")));
    EXPECT_FALSE(TabController::closeWarning(tab));
}

// The simulator serves the same stand-ins and names the settings that reach them.
TEST_F(CardTerminalPaymentTest, TheSimulatorProgramAnswersTheProbes) {
    QProcess simulator;
    simulator.start(test::terminalSimulatorPath(), {QStringLiteral("approve")});
    ASSERT_TRUE(simulator.waitForStarted(5000));
    // The program prints its settings as one line of JSON once it serves; reading before a full
    // line is there would give broken JSON.
    ASSERT_TRUE(test::waitFor([&] { return simulator.canReadLine(); }, 10000));
    const Json settings = Json::parse(simulator.readLine().trimmed().toStdString());
    TerminalAvailability availability;
    QCoro::waitFor(availability.checkPoses(settings));
    EXPECT_EQ(availability.available(),
              (std::vector<CardTerminal>{CardTerminal::databank, CardTerminal::golomt, CardTerminal::tdb}));
    // Closing its input is the signal to end, and the program must then leave by itself with code
    // 0.
    simulator.closeWriteChannel();
    EXPECT_TRUE(simulator.waitForFinished(10000));
    EXPECT_EQ(simulator.exitCode(), 0);
}

TEST(CardTerminalRecords, CardNumbersAreMaskedAndTheTdbAnswerKeepsItsOrder) {
    // Six digits at the front and four at the end are kept. With 11 digits that leaves a single
    // star, a number already masked comes back unchanged, and one of four digits is starred
    // completely.
    EXPECT_EQ(maskedPan("4581230000001234"), "458123******1234");
    EXPECT_EQ(maskedPan("458123******1234"), "458123******1234");
    EXPECT_EQ(maskedPan("12345678901"), "123456*8901");
    EXPECT_EQ(maskedPan("1234"), "****");
    // The fields are given in a mixed order on purpose: toJson() must write them in its own order,
    // whatever the order of the input.
    const auto answer = TdbPosResponse::fromJson(Json::parse(
        R"({"error":"e","responseCode":0,"date":"2024-03-05T10:00:00","pan":"4581230000001234","merchantId":"M","success":true,"cardOwner":"BOLD"})"));
    // Kept in a variable: a range over the items of a temporary outlives it.
    const Json written = answer.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items())
        if (!value.is_null()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"success", "merchantId", "date", "pan", "cardOwner", "responseCode", "error"}));
    // The owner's name is still in toJson(); it is recordedTdbResponse() that removes it and masks
    // the number before anything is stored.
    const Json kept = Json::parse(recordedTdbResponse(answer));
    EXPECT_EQ(kept["pan"], "458123******1234");
    EXPECT_TRUE(kept.value("cardOwner", Json()).is_null());
}

} // namespace
} // namespace his
