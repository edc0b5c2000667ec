// The payment form on the desk page over the stub: its journal rows and their fields, "Pay"
// through the buttons, the busy layer, the QR dialog with its countdown and reads, and the
// e-receipt panel with its buttons.
#include <atomic>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/delay_timer.h"
#include "core/store/translator.h"
#include "ui/billing/create_ebarimt_panel.h"
#include "ui/billing/payment_form.h"
#include "ui/billing/payment_main.h"
#include "ui/common/print/print_service.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "core/app/programs/companion_programs.h"
#include "core/billing/card_terminal_payment.h"
#include "core/billing/close_emd_service.h"
#include "core/store/asset_root.h"
#include "ui/billing/billing_header.h"
#include "core/store/shared_pref.h"
#include "support/chatter_relay.h"
#include "support/recording_ports.h"
#include "support/terminal_services.h"
#include "support/recording_notifier.h"
#include "support/recording_program.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Journal 2 has no available payment methods, and the row test expects four names without
// "Closed", so an empty list there keeps a journal off the form. The tests address rows by these
// ids: 1 is the cash field, 3 the bank one, 4 the insurance one and 5 the QR one.
constexpr const char* kJournals = R"([
    {"id":1,"name":"Cash","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[11],"outbound_payment_method_line_ids":[12]},
    {"id":2,"name":"Closed","available_payment_method_ids":[],"inbound_payment_method_line_ids":[21],"outbound_payment_method_line_ids":[22]},
    {"id":3,"name":"Bank","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[31],"outbound_payment_method_line_ids":[32]},
    {"id":4,"name":"EMD","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[41],"outbound_payment_method_line_ids":[42]},
    {"id":5,"name":"qpay","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[51],"outbound_payment_method_line_ids":[52]}])";

// Posted and unpaid with 100 open. The amounts expected later follow from this residual: the first
// field focused proposes 100, and after 30 is typed the next one gets 70.
constexpr const char* kInvoice = R"([{"id":77,"name":"INV/2024/0077","state":"posted","payment_state":"not_paid",
    "move_type":"out_invoice","partner_id":[57,"Bat"],"amount_total":100,"amount_residual":100,"invoice_line_ids":[]}])";

// A 2 by 2 picture.
constexpr const char* kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAAAAABX3VL4AAAADElEQVR4nGNg+A+EAAYAAf+T0eSJAAAAAElFTkSuQmCC";

} // namespace HIS_LOCAL

// Common ground of the payment form tests. SetUp scripts the server and shows an empty window, but
// the page is built by mount(), so a test or a derived SetUp can replace any answer before the
// form asks for it. An answer set later for the same route takes the place of the earlier one.
class PaymentFormTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The pause is a static setting of the button class, so it outlives the test; TearDown
        // puts 1000 back. With 0, two presses in a row in one test need no real waiting between
        // them.
        AppSolidButton::setPauseMs(0);
        relay = std::make_unique<test::ChatterRelay>(*stub);
        relay->records("account.journal", HIS_LOCAL::kJournals);
        relay->answer("account.move", "read", HIS_LOCAL::kInvoice);
        relay->answer("account.move.line", "read", "[]");
        relay->answer("account.payment.register", "create", "[901]");
        relay->answer("account.payment.register", "action_create_payments", "true");
        relay->records("mail.message", "[]");
        relay->records("mail.followers", "[]");
        relay->records("mail.tracking.value", "[]");
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1","code":"PC-0001"})"));
        // With a 404 here the desk has no insurance diagnosis, which is why the insurance field
        // shows a share of 0.0 by default. Tests of an insured desk replace this answer.
        stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(R"({"message":"none"})", 404));
        stub->on("POST", "/odoo/idmap/get-his-ids", StubReply::json(R"({"orderDetails":{}})"));
        window = std::make_unique<QMainWindow>();
        window->resize(1300, 900);
        window->show();
        // Qt gives a widget keyboard focus only when its window is active. The amount fields fill
        // themselves on focus, so without this line setFocus() would not trigger the proposals the
        // tests check.
        QApplication::setActiveWindow(window.get());
    }
    // The window goes first, taking the page and form with it, and what they leave in the event
    // loop is settled while the stub server is still there. Only then does the base fixture shut
    // down.
    void TearDown() override {
        window.reset();
        test::settle();
        AppSolidButton::setPauseMs(1000);
        ServerFixture::TearDown();
    }

    // Builds the page and returns its form once it is ready to use: the form exists, its
    // controller has stopped loading and the patient has arrived. The insurance diagnosis is not
    // among the awaited things, so tests that need it wait for it themselves. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    BuildPaymentForm* mount() {
        page = new PaymentMain(77, QStringLiteral("p1"), QStringLiteral("v1"), QStringLiteral("inbound"), window.get());
        // The main window takes ownership of its central widget, so page is a plain pointer that
        // is valid only as long as the window.
        window->setCentralWidget(page);
        EXPECT_TRUE(test::waitFor([&] {
            return page->screen()->paymentForm() && !page->screen()->paymentForm()->controller().isLoading() &&
                   page->desk().patient();
        }));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return page->screen()->paymentForm();
    }
    // The argument is the journal's id, not the row's position: with the card terminal journals, 6
    // is the second row.
    static QLineEdit* input(BuildPaymentForm* form, std::int64_t journal) {
        return form->tile(journal)->field()->editor()->lineEdit();
    }
    // Counts the recorded calls of one method on one model. Each comparison adds 0 or 1, and a
    // body without a "method" is compared as an empty string, so it does not match a named method.
    std::size_t calls(const char* model, const char* method) const {
        std::size_t n = 0;
        for (const auto& body : relay->bodiesOf(model)) n += body.value("method", "") == method;
        return n;
    }
    // Runs the press to its end, then waits for the replies it caused and for the widgets to
    // settle. It suits presses that finish without further input; a press that waits for a choice
    // in a dialog has to be started and awaited separately, as payWithTdb() does. A failed ASSERT
    // here leaves this helper, not the calling test.
    void press(AppSolidButton* button) {
        QCoro::waitFor(button->press());
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }

    // Keeps the toasts in the order they were raised, so back() is the latest and front() the
    // first of the test.
    test::RecordingNotifier toasts;
    std::unique_ptr<test::ChatterRelay> relay;
    std::unique_ptr<QMainWindow> window;
    PaymentMain* page = nullptr;
};

TEST_F(PaymentFormTest, OneRowPerPayableJournalWithItsAmountField) {
    BuildPaymentForm* form = mount();
    QStringList names;
    for (PaymentMethodListTile* tile : form->tiles()) names << tile->nameLabel()->text();
    EXPECT_EQ(names, (QStringList{"Cash", "Bank", "EMD", "qpay"}));
    QLineEdit* cash = input(form, 1);
    EXPECT_EQ(cash->placeholderText(), "0.0");
    EXPECT_EQ(form->tile(1)->field()->width(), 200);
    // The insurance journal's field is the desk's: disabled, with the share (none here).
    EXPECT_FALSE(form->tile(4)->field()->isEnabled());
    EXPECT_EQ(input(form, 4)->text(), "0.0");
    EXPECT_TRUE(form->payButton()->isVisible());
    EXPECT_TRUE(form->confirmButton()->isVisible());
    EXPECT_FALSE(form->busyLayer()->isVisible());

    // 30 of 100 typed: the next field focused takes the 70 left, once.
    cash->setFocus();
    // Nothing is entered in another field yet, so focus alone proposes the whole residual of 100.
    EXPECT_EQ(cash->text(), "100.0");
    cash->selectAll();
    QTest::keyClicks(cash, "30");
    EXPECT_EQ(form->controller().amountOf(1), Money::whole(30));
    QLineEdit* bank = input(form, 3);
    bank->setFocus();
    test::settle();
    EXPECT_EQ(bank->text(), "70.0");
    cash->setFocus();
    bank->setFocus();
    test::settle();
    // Focus moved to cash and back to bank without changing either amount. Cash still reads "30"
    // as typed, not "30.0", so a field that already holds a value is left alone on focus.
    EXPECT_EQ(bank->text(), "70.0");
    EXPECT_EQ(cash->text(), "30");

    // A message shown blocks "Pay".
    cash->selectAll();
    QTest::keyClicks(cash, "3x");
    // Comparing with translate() of the key rather than with a literal keeps the check independent
    // of the language in use.
    EXPECT_EQ(form->tile(1)->field()->errorMessage(), translate("Must_be_a_number"));
    press(form->payButton());
    // The bank field still holds a valid 70.0, yet no payment is created at all: one faulty field
    // stops the whole "Pay", not just its own journal.
    EXPECT_EQ(calls("account.payment.register", "create"), 0u);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
}

// One amount goes through the two ERP steps, create and then action_create_payments. The slow
// first reply holds the payment open long enough to look at the busy layer and to try a second
// click.
TEST_F(PaymentFormTest, PayRegistersEachAmountAndEmptiesItsFieldBehindTheBusyLayer) {
    StubReply slow = StubReply::json("[901]");
    // Without a delay the reply could arrive before the busy layer is checked, and the visibility
    // check would depend on timing.
    slow.delay = std::chrono::milliseconds(150);
    relay->answer("account.payment.register", "create", slow);
    BuildPaymentForm* form = mount();
    QLineEdit* cash = input(form, 1);
    cash->setFocus();
    cash->selectAll();
    QTest::keyClicks(cash, "40");
    // The press is started but not awaited, so the test can act while the payment is under way.
    // The task is kept in run and awaited further down.
    auto run = form->payButton()->press();
    ASSERT_TRUE(test::waitFor([&] { return calls("account.payment.register", "create") == 1u; }));
    test::settle();
    EXPECT_TRUE(form->busyLayer()->isVisible());
    // QTest delivers the click to the button itself, whatever lies on top of it, so the busy layer
    // cannot swallow it here. The single create counted afterwards shows that the second press is
    // ignored while the first one runs.
    QTest::mouseClick(form->payButton(), Qt::LeftButton);
    QCoro::waitFor(std::move(run));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(calls("account.payment.register", "create"), 1u);
    EXPECT_EQ(calls("account.payment.register", "action_create_payments"), 1u);
    EXPECT_FALSE(form->busyLayer()->isVisible());
    EXPECT_EQ(cash->text(), "");
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().description, translate("Paid"));
}

// Scripts the QR payment: account-create hands out payment pay1 and every GET of it counts as one
// status read. ManualTimers replace real time, so the countdown and the reads move when a test
// advances them. A test sets failingPoll and paidAt before the reads start.
class QpayDialogTest : public PaymentFormTest {
protected:
    void SetUp() override {
        PaymentFormTest::SetUp();
        // The "response" value is itself JSON held in a string, hence the escaped quotes: it has
        // to be parsed a second time to reach qr_image.
        stub->on("POST", "/billing/payment/account-create",
                 StubReply::json(std::string(R"({"id":"pay1","response":"{\"qr_image\":\")") + HIS_LOCAL::kPng + R"(\"}"})"));
        // The counter goes up before it is compared, so reads are numbered from 1. The failure is
        // tested before the paid state and wins if both fall on the same read. With failingPoll 2
        // and paidAt 3 the answers are PENDING, a 502, then PAID.
        stub->on("GET", "/billing/payment/pay1", [this](const test::RecordedRequest&) {
            const int n = ++polls;
            if (n == failingPoll) return StubReply::json(R"({"message":"gateway"})", 502);
            return StubReply::json(n >= paidAt ? R"({"id":"pay1","status":"PAID"})" : R"({"id":"pay1","status":"PENDING"})");
        });
    }
    // Pays 15000 through the QR journal: the dialog is open.
    QpayQrDialog* openDialog(BuildPaymentForm* form) {
        // The field takes 100, the whole residual of the invoice, and the success toast later
        // names 100.0. selectAll() matters because focus has already put a proposal in the field;
        // without it the digits would not replace it.
        QLineEdit* qr = input(form, 5);
        qr->setFocus();
        qr->selectAll();
        QTest::keyClicks(qr, "100");
        press(form->payButton());
        return form->qrDialog();
    }
    // Moves time by one second and waits for the status read to be answered before returning. That
    // keeps the reads from overlapping, so after n ticks with the dialog open polls is n.
    void tick() {
        timers.advance(std::chrono::seconds(1));
        ASSERT_TRUE(waitForReplies());
        test::settle();
    }

    ManualTimers timers;
    std::atomic<int> polls{0};
    // 0 matches no read, since the first one is number 1, so by default none fails. In the same
    // way 1000 for paidAt is further than these tests go, which leaves the payment pending.
    int failingPoll = 0;
    int paidAt = 1000;
};

// Three ticks take the dialog through pending, one failed read and paid. The failed read must show
// its status without closing the dialog or ending the reads, otherwise the paid answer on the
// third would not be seen.
TEST_F(QpayDialogTest, PollsEverySecondAndClosesWhenPaid) {
    failingPoll = 2;
    paidAt = 3;
    BuildPaymentForm* form = mount();
    QpayQrDialog* dialog = openDialog(form);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->barrierDismissible());
    EXPECT_FALSE(dialog->picture()->pixmap().isNull());
    // The picture sent is 2 pixels wide, so a width of 200 shows that the dialog scales it up.
    EXPECT_EQ(dialog->picture()->pixmap().width(), 200);
    EXPECT_NE(dialog->findChild<QLabel*>("qrScanText"), nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("qrScanText")->text(), "Please scan the QR code to pay.");
    EXPECT_EQ(dialog->countdown()->text(), translate("Time_remaining") + ": 180s");
    EXPECT_FALSE(form->tile(5)->field()->isEnabled());
    // Taken after the form has loaded the invoice, so the reload after payment shows as exactly
    // one more read than this.
    const std::size_t reads = calls("account.move", "read");

    tick();
    EXPECT_EQ(dialog->countdown()->text(), translate("Time_remaining") + ": 179s");
    EXPECT_EQ(polls.load(), 1);
    EXPECT_TRUE(dialog->isVisible());  // PENDING
    tick();
    EXPECT_EQ(polls.load(), 2);
    EXPECT_TRUE(dialog->isVisible());  // one failed read
    EXPECT_TRUE(dialog->status()->isVisible());
    tick();
    // The form may have dropped the dialog or merely hidden it, and both count as closed. It is
    // asked for again through the form because the local pointer may no longer be valid at this
    // point.
    ASSERT_TRUE(test::waitFor([&] { return form->qrDialog() == nullptr || !form->qrDialog()->isVisible(); }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(toasts.entries.back().kind, "success");
    EXPECT_EQ(toasts.entries.back().description, QString::fromUtf8("QPAY ашиглан 100.0₮ амжилттай төлөгдлөө."));
    ASSERT_TRUE(test::waitFor([&] { return calls("account.move", "read") == reads + 1; }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // Although the QR payment succeeded, the form sends no payment registration of its own to the
    // ERP; it reads the invoice again instead.
    EXPECT_EQ(calls("account.payment.register", "create"), 0u);
    EXPECT_TRUE(form->tile(5)->field()->isEnabled());
    EXPECT_EQ(input(form, 5)->text(), "");
    // One more second after the closing: polls staying at 3 shows that the reading has ended with
    // the dialog.
    tick();
    EXPECT_EQ(polls.load(), 3);
}

// The dialog widget also covers the area around its box, so the press at its corner (2, 2) counts
// as outside and must not close it. The cross does close it, and although nothing was paid the
// invoice is read again and the journal is released.
TEST_F(QpayDialogTest, TheCloseCrossStopsTheReadsAndReloadsTheInvoice) {
    BuildPaymentForm* form = mount();
    QpayQrDialog* dialog = openDialog(form);
    ASSERT_NE(dialog, nullptr);
    tick();
    EXPECT_EQ(polls.load(), 1);
    const std::size_t reads = calls("account.move", "read");
    // A press outside leaves it open.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    test::settle();
    ASSERT_NE(form->qrDialog(), nullptr);
    EXPECT_TRUE(dialog->isVisible());
    auto* cross = dialog->findChild<QAbstractButton*>("popupClose");
    ASSERT_NE(cross, nullptr);
    QTest::mouseClick(cross, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return form->qrDialog() == nullptr || !form->qrDialog()->isVisible(); }));
    // The invoice is read again.
    ASSERT_TRUE(test::waitFor([&] { return calls("account.move", "read") == reads + 1; }));
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(form->controller().isPending(5));
    // Five seconds would bring further reads if the timer were still running. The count staying at
    // 1 and no active timer together show that it was stopped, not just ignored.
    timers.advance(std::chrono::seconds(5));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(polls.load(), 1);
    EXPECT_EQ(timers.active(), 0);
}

// When the payment cannot be opened there is nothing to scan, so no dialog appears, the server's
// own message is shown and the field stays usable for another try.
TEST_F(QpayDialogTest, ARefusedAccountPaymentShowsItsMessageAndNoDialog) {
    stub->on("POST", "/billing/payment/account-create", StubReply::json(R"({"message":"QPay is down"})", 500));
    BuildPaymentForm* form = mount();
    QpayQrDialog* dialog = openDialog(form);
    EXPECT_EQ(dialog, nullptr);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    EXPECT_EQ(toasts.entries.back().description, "QPay is down");
    EXPECT_TRUE(form->tile(5)->field()->isEnabled());
}

// The card-terminal road on the form: the chooser of the reachable terminals, "Pay" locked while
// a terminal works, and the error with "Retry registration" when the ERP did not register.
class CardTerminalFormTest : public PaymentFormTest {
protected:
    // Replaces the journals and the invoice of the base fixture before anything is mounted. With
    // 100000 open, the 15000 typed later is a partial payment. The settings name a Golomt and a
    // TDB terminal but no databank one, which is why the chooser has no button for the latter.
    void SetUp() override {
        PaymentFormTest::SetUp();
        relay->records("account.journal", R"([
            {"id":1,"name":"Cash","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[11],"outbound_payment_method_line_ids":[12]},
            {"id":6,"name":"POS","available_payment_method_ids":[1],"inbound_payment_method_line_ids":[61],"outbound_payment_method_line_ids":[62]}])");
        relay->answer("account.move", "read",
                      R"([{"id":77,"name":"INV/2024/0077","state":"posted","payment_state":"not_paid","move_type":"out_invoice",)"
                      R"("partner_id":[57,"Bat"],"amount_total":100000,"amount_residual":100000,"invoice_line_ids":[]}])");
        stub->on("POST", "/billing/payment/account-create", StubReply::json(R"({"id":"pay1","response":"{}"})"));
        prefs().setUserLocalConfig(Json{{"GOLOMT_POS_URL", services.golomtAddress()},
                                        {"GOLOMT_POS_PORT", "9"},
                                        {"GOLOMT_POS_TERMINAL_ID", "T-1"},
                                        {"TDB_POS_URL", services.tdbAddress()},
                                        {"TDB_POS_SERIAL_NUMBER", test::TerminalServices::kSerial}});
    }
    // The list of pending exchanges is static and not tied to the form, so an exchange whose
    // registration failed would still be there for the next test. They are deleted before the base
    // class takes the server down.
    void TearDown() override {
        for (CardPaymentExchange* left : CardPaymentExchange::pending()) delete left;
        PaymentFormTest::TearDown();
    }
    // The terminals are probed separately from the loading that mount() waits for. Pressing "Pay"
    // before the probe has finished would leave the content of the chooser to chance.
    BuildPaymentForm* mountProbed() {
        BuildPaymentForm* form = mount();
        EXPECT_TRUE(test::waitFor([&] { return form->controller().terminals().isChecked(); }));
        test::settle();
        return form;
    }
    // Types the amount on the POS journal and presses "Pay", choosing TDB.
    QCoro::Task<void> payWithTdb(BuildPaymentForm* form) {
        QLineEdit* pos = input(form, 6);
        pos->setFocus();
        pos->selectAll();
        QTest::keyClicks(pos, "15000");
        // The press waits for an answer from the chooser, so awaiting it here would not end. The
        // task is returned unfinished with the chooser open; the caller clicks a terminal and then
        // awaits it.
        auto run = form->payButton()->press();
        EXPECT_TRUE(test::waitFor([&] { return form->terminalChooser() && form->terminalChooser()->isVisible(); }));
        return run;
    }
    // Counts the purchases that reached the simulated TDB terminal, which tells a repeated charge
    // apart from a repeated registration in the ERP.
    std::size_t purchases() const {
        return services.tdb->requestsTo("POST", std::string("/terminal/") + test::TerminalServices::kSerial + "/purchase").size();
    }
    // An exchange whose registration failed stays in the pending list for its retry, so waiting
    // for an empty list would time out in the retry test. The wait ends when every exchange left
    // is in that state, or when none is left.
    void settleExchanges() {
        EXPECT_TRUE(test::waitFor([] {
            for (CardPaymentExchange* e : CardPaymentExchange::pending())
                if (e->phase() != CardPaymentExchange::Phase::registerFailed) return false;
            return true;
        }));
        EXPECT_TRUE(waitForReplies());
        test::settle();
    }

    test::TerminalServices services;
    test::RecordingPopupPort popups;
};

// The terminal answers after 400 ms, which leaves room to look at the form while the card payment
// is under way. The "Pay" pressed in that time must come to nothing: at the end there is one
// purchase and one registration.
TEST_F(CardTerminalFormTest, TheChooserListsTheReachableTerminalsAndPayStaysLockedMeanwhile) {
    services.script(test::TerminalBehaviour::slow, std::chrono::milliseconds(400));
    BuildPaymentForm* form = mountProbed();
    auto run = payWithTdb(form);
    TerminalChooserDialog* chooser = form->terminalChooser();
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(chooser->choice(CardTerminal::databank));
    ASSERT_TRUE(chooser->choice(CardTerminal::golomt));
    ASSERT_TRUE(chooser->choice(CardTerminal::tdb));
    EXPECT_EQ(chooser->choice(CardTerminal::golomt)->text(), translate("Golomt_POS"));
    EXPECT_EQ(chooser->choice(CardTerminal::tdb)->objectName(), "terminalChoice:TDB");
    QTest::mouseClick(chooser->choice(CardTerminal::tdb), Qt::LeftButton);
    // The press ends once a terminal has been chosen, before the terminal has answered; that is
    // why the payment is still under way right after this line.
    QCoro::waitFor(std::move(run));
    test::settle();
    EXPECT_TRUE(form->controller().cardPaymentUnderWay());
    EXPECT_FALSE(form->tile(6)->field()->isEnabled());
    QCoro::waitFor(form->payButton()->press());
    settleExchanges();
    EXPECT_EQ(purchases(), 1u);
    EXPECT_FALSE(form->payButton()->isButtonDisabled());
    EXPECT_EQ(input(form, 6)->text(), "");
    EXPECT_EQ(calls("account.payment.register", "create"), 1u);
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "success");
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Амжилттай."));
}

// The card is charged but the ERP refuses the registration. "Pay" then stays locked, since another
// press would charge the card again, and the retry repeats the registration alone: two create
// calls in all, against one purchase and one account-create.
TEST_F(CardTerminalFormTest, AFailedRegisterShowsTheRetryWhichRegistersOnly) {
    relay->answer("account.payment.register", "create", StubReply::json(R"({"message":"ERP down"})", 500));
    BuildPaymentForm* form = mountProbed();
    EXPECT_FALSE(form->registerFailure()->isVisible());
    auto run = payWithTdb(form);
    ASSERT_TRUE(form->terminalChooser());
    QTest::mouseClick(form->terminalChooser()->choice(CardTerminal::tdb), Qt::LeftButton);
    QCoro::waitFor(std::move(run));
    settleExchanges();
    EXPECT_TRUE(form->registerFailure()->isVisible());
    EXPECT_TRUE(form->payButton()->isButtonDisabled());

    relay->answer("account.payment.register", "create", "[901]");
    press(form->retryRegistrationButton());
    settleExchanges();
    EXPECT_FALSE(form->registerFailure()->isVisible());
    EXPECT_EQ(purchases(), 1u);
    EXPECT_EQ(stub->requestsTo("POST", "/billing/payment/account-create").size(), 1u);
    EXPECT_EQ(calls("account.payment.register", "create"), 2u);
    EXPECT_FALSE(form->payButton()->isButtonDisabled());
}

// Adds a print service that writes its jobs to a temporary folder, so printing can be counted
// without a printer, and a company that is found under number 1234567.
class EReceiptPanelTest : public PaymentFormTest {
protected:
    void SetUp() override {
        PaymentFormTest::SetUp();
        folder = std::make_shared<print::FolderPrintService>(jobs.path());
        print::installPrintService(folder);
        stub->on("GET", "/billing/ebarimt/info/1234567", StubReply::json(R"({"name":"ACME"})"));
    }
    void TearDown() override {
        // The print service is installed for the whole process, so it is taken out again before
        // the next test.
        print::installPrintService(nullptr);
        PaymentFormTest::TearDown();
    }
    static QLineEdit* regNo(CreateEbarimtPanel* panel) { return panel->regNoField()->editor()->lineEdit(); }
    std::size_t lookUps() const {
        std::size_t n = 0;
        // rfind with position 0 can match only at the start of the path, so this is a prefix test.
        // It counts look-ups of any number, including ones the stub has no answer for.
        for (const auto& request : stub->requests()) n += request.path.rfind("/billing/ebarimt/info/", 0) == 0;
        return n;
    }

    QTemporaryDir jobs;
    std::shared_ptr<print::FolderPrintService> folder;
};

// Walks the panel through its states: switched off, a person by default, then a company with its
// number and the name found for it. Creating the receipt prints it at once and swaps the create
// button for the print button, which prints a second time.
TEST_F(EReceiptPanelTest, TheCashierLooksTheBuyerUpAndIssuesAPrintedReceipt) {
    stub->on("POST", "/billing/ebarimt/create",
             StubReply::json(R"({"id":"e1","ddtd":"0001","qrData":"5026111234567890","invoiceId":77,"merchantRegno":"1234567","merchantName":"ACME"})"));
    BuildPaymentForm* form = mount();
    CreateEbarimtPanel* panel = form->ebarimtPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(form->eReceiptIssuer(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->switchText()->text(), translate("No"));
    EXPECT_FALSE(panel->typeRow()->isVisible());
    EXPECT_FALSE(form->createEbarimtButton()->isVisible());
    EXPECT_FALSE(form->printEbarimtButton()->isVisible());

    QTest::mouseClick(panel->receiptSwitch(), Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(form->isEBarimt());
    EXPECT_EQ(panel->switchText()->text(), translate("Yes"));
    EXPECT_TRUE(panel->typeRow()->isVisible());
    EXPECT_TRUE(panel->personChoice()->isChecked());
    EXPECT_FALSE(panel->regNoRow()->isVisible());
    EXPECT_TRUE(form->createEbarimtButton()->isVisible());

    QTest::mouseClick(panel->companyChoice(), Qt::LeftButton);
    test::settle();
    ASSERT_TRUE(panel->regNoRow()->isVisible());
    EXPECT_TRUE(panel->nameRow()->isVisible());
    EXPECT_FALSE(panel->nameField()->editor()->input()->isEnabled());
    EXPECT_EQ(regNo(panel)->placeholderText(), "0");

    // A number with a slash is refused before anything is sent.
    QTest::keyClicks(regNo(panel), "12/3");
    EXPECT_EQ(panel->regNoField()->errorMessage(), translate("Register_number_letters_digits_only"));
    QTest::keyClick(regNo(panel), Qt::Key_Return);
    ASSERT_TRUE(waitForReplies());
    // The message was already there while typing; Return must not send a number that shows one.
    // Since any look-up is counted, 0 means that no part of "12/3" was sent either.
    EXPECT_EQ(lookUps(), 0u);

    // Key clicks add to what is in the field, so the refused text has to go first.
    regNo(panel)->clear();
    QTest::keyClicks(regNo(panel), "1234567");
    QTest::keyClick(regNo(panel), Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([&] { return panel->nameField()->text() == "ACME"; }));
    EXPECT_EQ(lookUps(), 1u);

    press(form->createEbarimtButton());
    const auto sent = stub->requestsTo("POST", "/billing/ebarimt/create");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, R"({"invoiceId":77,"merchantRegno":"1234567"})");
    // Nobody has pressed print yet: the first job comes from creating the receipt. It is waited
    // for because it may be written after the press has finished.
    ASSERT_TRUE(test::waitFor([&] { return folder->written().size() == 1u; }));
    test::settle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(form->createEbarimtButton()->isVisible());
    EXPECT_TRUE(form->printEbarimtButton()->isVisible());
    // Looks at the first toast, not the last, so it also shows that the refused number raised no
    // toast but only the message at its field.
    EXPECT_EQ(toasts.entries.front().description, translate("Success"));

    // Going back to a person clears what was typed and found.
    QTest::mouseClick(panel->personChoice(), Qt::LeftButton);
    EXPECT_EQ(regNo(panel)->text(), "");
    EXPECT_EQ(panel->nameField()->text(), "");

    press(form->printEbarimtButton());
    ASSERT_TRUE(test::waitFor([&] { return folder->written().size() == 2u; }));
    EXPECT_EQ(folder->targets(), (std::vector<QString>{QString(), QString()}));
}

// A refusal must leave the cashier able to try again: panel and create button stay, the button is
// enabled and nothing is printed. The panel is left on a person, so no company number is involved.
TEST_F(EReceiptPanelTest, ARefusedReceiptKeepsThePanelAndTheButton) {
    stub->on("POST", "/billing/ebarimt/create", StubReply::json(R"({"message":"E1"})", 400));
    BuildPaymentForm* form = mount();
    CreateEbarimtPanel* panel = form->ebarimtPanel();
    QTest::mouseClick(panel->receiptSwitch(), Qt::LeftButton);
    press(form->createEbarimtButton());
    EXPECT_EQ(stub->requestsTo("POST", "/billing/ebarimt/create").size(), 1u);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(form->createEbarimtButton()->isVisible());
    EXPECT_FALSE(form->createEbarimtButton()->isButtonDisabled());
    EXPECT_FALSE(form->printEbarimtButton()->isVisible());
    EXPECT_EQ(folder->jobsSeen(), 0);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    EXPECT_EQ(toasts.entries.back().description, "E1");
}

// With a diagnosis on the desk the receipt is not optional: the switch is on without a click and
// cannot be turned off.
TEST_F(EReceiptPanelTest, AnInsuredDeskShowsTheSwitchOnAndFixed) {
    stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(R"({"id":"c1","totalAmount":100,"discountAmount":30})"));
    BuildPaymentForm* form = mount();
    CreateEbarimtPanel* panel = form->ebarimtPanel();
    ASSERT_TRUE(test::waitFor([&] { return page->desk().emdDiagnosis().has_value(); }));
    test::settle();
    EXPECT_EQ(panel->switchText()->text(), translate("Yes"));
    EXPECT_TRUE(panel->receiptSwitch()->isChecked());
    EXPECT_FALSE(panel->receiptSwitch()->isEnabled());
    EXPECT_TRUE(panel->typeRow()->isVisible());
}

// The insurance closing of a paid, insured desk: the fingerprint program stands in under the
// asset folder, the e-receipt panel is the form's own.
class CloseEmdTest : public EReceiptPanelTest {
protected:
    void SetUp() override {
        EReceiptPanelTest::SetUp();
        setAssetRoot(assets.path());
        ASSERT_TRUE(test::RecordingProgram::installAt(Helper::fingerPrintProgram()));
        // Paid with nothing left open, because the closing is offered on a paid invoice; the test
        // of an unpaid desk puts the 100 back.
        relay->answer("account.move", "read", R"([{"id":77,"name":"INV/2024/0077","state":"posted",
            "payment_state":"paid","move_type":"out_invoice","partner_id":[57,"Bat"],"amount_total":100,
            "amount_residual":0,"invoice_line_ids":[]}])");
        stub->on("GET", "/emd/emdDiagnosis/v1",
                 StubReply::json(R"({"id":"c1","parentServiceNumber":"SN-1","doctorRegNo":"D-1","totalAmount":100})"));
        stub->on("GET", "/main/patient/p1",
                 StubReply::json(R"({"id":"p1","code":"PC-0001","nationalityId":"УБ95031512"})"));
        // No receipt exists for the invoice yet, so the closing has to create one before it can
        // send the service.
        stub->on("GET", "/billing/ebarimt/77/invoice", StubReply::json(R"({"message":"none"})", 404));
        stub->on("POST", "/billing/ebarimt/create",
                 StubReply::json(R"({"id":"e1","ddtd":"0001","qrData":"5026111234567890","invoiceId":77})"));
        stub->on("GET", "/file/exam/list/base64/v1_finger", StubReply::json(R"([{"name":"f","base64":"QUJD"}])"));
        // The practitioner found carries D-1, the same number as doctorRegNo on the diagnosis
        // above; the two have to stay in step.
        stub->on("POST", "/main/practitioner/search",
                 StubReply::json(R"({"data":[{"id":"d1","nationalityId":"D-1"}],"totalCount":1})"));
    }
    void TearDown() override {
        EReceiptPanelTest::TearDown();
        // Done after the base TearDown, which destroys the window, so the form does not see the
        // root change while it is alive.
        setAssetRoot({});
    }
    // mount() does not wait for the diagnosis, and the closing button depends on it, so a check
    // made right after mount() could come too early.
    BuildPaymentForm* mountInsured() {
        BuildPaymentForm* form = mount();
        EXPECT_TRUE(test::waitFor([&] { return page->desk().emdDiagnosis().has_value(); }));
        test::settle();
        return form;
    }
    // Picks the receipt and closing requests out of everything sent, in the order they arrived.
    // Counting each route on its own could not show which came first.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& r : stub->requests())
            if (r.path == "/billing/ebarimt/create" || r.path == "/emd/emd/sendService") out.push_back(r.path);
        return out;
    }
    QString serviceNumberLabel() const { return page->screen()->header()->emdServiceNumber()->label()->text(); }

    QTemporaryDir assets;
    test::RecordingProgram program;
    test::RecordingPopupPort popups;
};

// The code "200" as a string is what counts as accepted. The receipt goes out before the service,
// the button goes away and the header's service number gets its closed suffix without the page
// being mounted again.
TEST_F(CloseEmdTest, AnAcceptedClosingIssuesTheReceiptFirstAndTakesTheButtonAway) {
    stub->on("POST", "/emd/emd/sendService", StubReply::json(R"({"code":"200"})"));
    BuildPaymentForm* form = mountInsured();
    ASSERT_TRUE(form->closeEmdPlace()->isVisible());
    EXPECT_EQ(form->closeEmdButton()->text(), QStringLiteral("Битүүмж хаах"));
    EXPECT_FALSE(serviceNumberLabel().contains(QStringLiteral("(Хаагдсан)")));

    press(form->closeEmdButton());
    // The service has its own running state, so the end of the press is not taken as the end of
    // the closing.
    ASSERT_TRUE(test::waitFor([&] { return !form->closeEmdService().isRunning(); }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(paths(), (std::vector<std::string>{"/billing/ebarimt/create", "/emd/emd/sendService"}));
    const Json body = Json::parse(stub->requestsTo("POST", "/emd/emd/sendService").at(0).body);
    // QUJD is the content served for the file v1_finger, where v1 is the visit given to the page
    // in mount().
    EXPECT_EQ(body["patientFingerprint"], "QUJD");
    EXPECT_EQ(body["payment"]["posRno"], "QUJD");
    EXPECT_FALSE(form->closeEmdPlace()->isVisible());
    EXPECT_TRUE(serviceNumberLabel().endsWith(QStringLiteral(" (Хаагдсан)")));
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "success");
    EXPECT_EQ(toasts.entries.back().description, translate("Success"));
    EXPECT_TRUE(popups.shown.empty());
}

// The type of the code decides: the number 200 is handled as a refusal, where the string "200" is
// accepted. The description comes up in a popup and the desk stays open for another try.
TEST_F(CloseEmdTest, ANumericCodeIsARefusalAndTheButtonStays) {
    stub->on("POST", "/emd/emd/sendService", StubReply::json(R"({"code":200,"description":"D"})"));
    BuildPaymentForm* form = mountInsured();
    press(form->closeEmdButton());
    ASSERT_TRUE(test::waitFor([&] { return !form->closeEmdService().isRunning(); }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].text, "D");
    EXPECT_TRUE(form->closeEmdPlace()->isVisible());
    EXPECT_FALSE(serviceNumberLabel().contains(QStringLiteral("(Хаагдсан)")));
}

// The flag comes with the diagnosis from the server, so a desk that was closed earlier shows the
// closed suffix on load, without anyone pressing the button.
TEST_F(CloseEmdTest, ACompleteClaimLineShowsNoButton) {
    stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(R"({"id":"c1","parentServiceNumber":"SN-1","isComplete":true})"));
    BuildPaymentForm* form = mountInsured();
    EXPECT_FALSE(form->closeEmdPlace()->isVisible());
    EXPECT_TRUE(serviceNumberLabel().endsWith(QStringLiteral(" (Хаагдсан)")));
}

// The same insured desk with 100 still open: insurance alone is not enough for the button, the
// invoice has to be paid too.
TEST_F(CloseEmdTest, AnUnpaidInsuredDeskShowsNoButton) {
    relay->answer("account.move", "read", HIS_LOCAL::kInvoice);
    BuildPaymentForm* form = mountInsured();
    EXPECT_FALSE(form->closeEmdPlace()->isVisible());
}

} // namespace
} // namespace his
