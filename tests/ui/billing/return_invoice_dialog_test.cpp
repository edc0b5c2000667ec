// The return dialog from the payment form of a paid invoice, and the coupon dialog by its name,
// driven through their widgets over the stub.
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include "core/app/dialogs/billing_dialogs.h"
#include "core/billing/payment_order_provider.h"
#include "core/store/translator.h"
#include "ui/billing/input_coupon_code_dialog.h"
#include "ui/billing/payment_form.h"
#include "ui/billing/payment_main.h"
#include "ui/billing/return_invoice_dialog.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/screen_ports.h"
#include "support/chatter_relay.h"
#include "support/dialog_window_fixture.h"
#include "support/key_typing.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Walks a cashier through two dialogs and checks what each one sends. Relay answers stand in for
// the Odoo models and stub replies for the hospital's own endpoints. A return starts at the
// payment form, goes through the dialog's rows, creates a credit note, trims its lines, cancels
// the returned orders and opens a tab for the note. A coupon code is checked first, then one of
// its rewards is chosen and applied. An answer stays in force until it is replaced, so the tests
// swap answers just before the step that needs the new one.
constexpr const char* kPaidInvoice = R"([{"id":77,"name":"INV/2024/0077","state":"posted","payment_state":"paid",
    "move_type":"out_invoice","journal_id":[1,"Customer Invoices"],"partner_id":[57,"Bat"],"amount_total":100,
    "amount_residual":0,"invoice_line_ids":[101,102,103]}])";
// The line totals 40, 30 and 30 add up to the invoice's 100. The second line has a quantity of 3,
// which gives the test a limit to exceed.
constexpr const char* kLines = R"([
    {"id":101,"product_id":[5,"X-ray chest"],"quantity":1,"price_unit":40,"price_total":40},
    {"id":102,"product_id":[6,"Blood test"],"quantity":3,"price_unit":10,"price_total":30},
    {"id":103,"product_id":[7,"Consultation"],"quantity":1,"price_unit":30,"price_total":30}])";

// Tries the top-level widgets themselves first and then their children, so a dialog is found
// whether it is a window of its own or sits inside another one.
template <class T> T* shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w); found && found->isVisible()) return found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = w->findChild<T*>(); found && found->isVisible()) return found;
    return nullptr;
}

QLineEdit* lineOf(AppFormField* field) { return field->editor()->lineEdit(); }

} // namespace HIS_LOCAL

class ReturnInvoiceDialogTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        relay = std::make_unique<test::ChatterRelay>(*stub);
        relay->records("account.journal", "[]");
        relay->answer("account.move", "read", HIS_LOCAL::kPaidInvoice);
        relay->answer("account.move.line", "read", HIS_LOCAL::kLines);
        relay->records("mail.message", "[]");
        relay->records("mail.followers", "[]");
        relay->records("mail.tracking.value", "[]");
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1","code":"PC-0001"})"));
        stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(R"({"message":"none"})", 404));
        stub->on("POST", "/odoo/idmap/get-his-ids",
                 StubReply::json(R"({"orderDetails":{"101":"od-1","102":"od-2","103":"od-3"}})"));
        stub->on("GET", "/billing/ebarimt/77/invoice", StubReply::json(R"({"id":"e1","invoiceId":77})"));
        stub->on("PUT", "/billing/ebarimt/77", StubReply::json(R"({"id":"e1"})"));
        stub->on("POST", "/main/order-detail/cancel", StubReply::json("{}"));
        showWindow(QSize(1280, 800));
    }

    // Opens the paid invoice and returns its payment form. It waits for the ebarimt and the order
    // detail ids as well as the form, since the return ends in requests that use them.
    BuildPaymentForm* mount() {
        page = new PaymentMain(77, QStringLiteral("p1"), QStringLiteral("v1"), QStringLiteral("inbound"), window_.get());
        window_->setCentralWidget(page);
        EXPECT_TRUE(test::waitFor([&] {
            return page->screen() && page->screen()->paymentForm() && page->desk().ebarimt() &&
                   !page->desk().orderDetailIds().empty();
        }));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return page->screen()->paymentForm();
    }

    // Both recorders are members, so they are in place before the page is built and catch toasts
    // and tabs from the start.
    test::RecordingNotifier toasts;
    test::RecordingTabPort tabs;
    std::unique_ptr<test::ChatterRelay> relay;
    PaymentMain* page = nullptr;
};

TEST_F(ReturnInvoiceDialogTest, TheCashierRemovesALineAndReturnsTheRestAsACreditNote) {
    BuildPaymentForm* form = mount();
    ASSERT_TRUE(form->returnButton()->isVisibleTo(window_.get()));
    // These answers chain together: the reversal is created as 55, and reversing yields 900, the
    // id of the credit note in the later checks.
    relay->answer("account.move", "action_reverse", "true");
    relay->answer("account.move.reversal", "create", "55");
    relay->answer("account.move.reversal", "reverse_moves", R"({"res_id":900})");

    // The task runs on while the dialog is open, so it is kept here and awaited at the end.
    // Awaiting it at once would block, with nobody to close the dialog.
    QCoro::Task<void> opened = form->returnButton()->press();
    auto* dialog = HIS_LOCAL::shown<ReturnInvoiceDialog>();
    ASSERT_TRUE(dialog);
    test::settle();
    EXPECT_EQ(dialog->title(), translate("Return") + QStringLiteral(" (INV/2024/0077)"));
    ASSERT_EQ(dialog->rows().size(), 3u);
    EXPECT_LE(dialog->width(), 1280);

    // Typing more than the line holds is refused and the field shows the stored quantity again.
    QLineEdit* quantity = HIS_LOCAL::lineOf(dialog->rows()[1].returnQuantity);
    quantity->setFocus();
    quantity->selectAll();
    test::typeKeys(quantity, QStringLiteral("5"));
    EXPECT_EQ(quantity->text(), "3");
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().description, translate("Return_quantity_cannot_be_greater_than_quantity"));

    // Removing the second row leaves two; the new second row is the third line.
    QTest::mouseClick(dialog->rows()[1].remove, Qt::LeftButton);
    test::settle();
    ASSERT_EQ(dialog->rows().size(), 2u);
    // A row remembers its index in the model. The removed line stays in the model marked as
    // deleted, so the second visible row now points at index 2.
    EXPECT_EQ(dialog->rows()[1].line, 2u);
    EXPECT_TRUE(dialog->model().lines()[1].deleted);

    // The read answers change only now: until here a read had to give invoice 77, from here on it
    // gives the credit note 900 with its new lines.
    relay->answer("account.move", "read", R"([{"id":900,"invoice_line_ids":[601,602,603]}])");
    relay->answer("account.move.line", "read",
                  R"([{"id":601,"product_id":[5,"X-ray chest"]},{"id":602,"product_id":[6,"Blood test"]},{"id":603,"product_id":[7,"Consultation"]}])");
    relay->answer("account.move", "write", "true");
    // The dialog may be deleted when it closes. The guarded pointer turns null then, so the wait
    // below never touches a dead object.
    QPointer<ReturnInvoiceDialog> watched(dialog);
    QCoro::Task<void> returned = dialog->returnButton()->press();
    ASSERT_TRUE(test::waitFor([&] { return !watched || !watched->isVisible(); }));
    // The dialog's own task is awaited before the one that opened it, so both are complete before
    // the requests are counted.
    QCoro::waitFor(std::move(returned));
    QCoro::waitFor(std::move(opened));
    ASSERT_TRUE(waitForReplies());
    std::vector<Json> writes;
    // Reads and the reversal go to the same model, so the writes are picked out by their method
    // name.
    for (const Json& body : relay->bodiesOf("account.move"))
        if (body.value("method", "") == "write") writes.push_back(body.at("params"));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].dump(), R"([[900],{"invoice_line_ids":[[4,601,false],[2,602,false],[4,603,false]]}])");
    EXPECT_EQ(stub->requestsTo("PUT", "/billing/ebarimt/77").size(), 1u);
    ASSERT_EQ(stub->requestsTo("POST", "/main/order-detail/cancel").size(), 1u);
    // The removed line's order, od-2, is not in the list: just the returned services are
    // cancelled.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", "/main/order-detail/cancel")[0].body).at("ids").dump(),
              R"(["od-1","od-3"])");
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].title, (translate("Invoice") + QStringLiteral(" (900)")).toStdString());
    // The page was opened as inbound, while the tab for the credit note is outbound, with the same
    // visit and patient.
    EXPECT_EQ(tabs.opened[0].path, "/billing/billing_details?id=900&visitId=v1&patientId=p1&paymentType=outbound");
}

TEST_F(ReturnInvoiceDialogTest, AnUnpaidInvoiceOffersNoReturn) {
    // This replaces the paid invoice from SetUp and must come before the page is built, because
    // building it loads the invoice.
    relay->answer("account.move", "read",
                  R"([{"id":77,"name":"INV/2024/0077","state":"posted","payment_state":"not_paid","move_type":"out_invoice","amount_total":100,"amount_residual":100,"invoice_line_ids":[]}])");
    // The page is built here without mount(), whose wait also asks for an ebarimt and order detail
    // ids; this check needs just the form and the invoice.
    page = new PaymentMain(77, QStringLiteral("p1"), QStringLiteral("v1"), QStringLiteral("inbound"), window_.get());
    window_->setCentralWidget(page);
    ASSERT_TRUE(test::waitFor([&] { return page->screen() && page->screen()->paymentForm() && page->desk().invoice(); }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    // isVisibleTo asks whether the button would show inside the window, so the result does not
    // depend on the window itself being on screen.
    EXPECT_FALSE(page->screen()->paymentForm()->returnButton()->isVisibleTo(window_.get()));
}

class InputCouponCodeDialogTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        relay = std::make_unique<test::ChatterRelay>(*stub);
        // The steps feed one another: the coupon wizard 31 returns the reward ids 4 and 5, their
        // descriptions are looked up, and the reward wizard 32 takes the choice.
        relay->answer("sale.loyalty.coupon.wizard", "create", "31");
        relay->answer("sale.loyalty.coupon.wizard", "action_apply", R"({"context":{"default_reward_ids":[4,5]}})");
        relay->answer("sale.loyalty.reward.wizard", "create", "32");
        relay->records("loyalty.reward", R"([{"id":4,"description":"10% off"},{"id":5,"description":"Free consultation"}])");
        relay->answer("sale.loyalty.reward.wizard", "write", "true");
        relay->answer("sale.loyalty.reward.wizard", "action_apply", "true");
        showWindow(QSize(1280, 800));
        // The tests open the dialog by its registered name, so the registration has to come first.
        registerBillingDialogs(dialogs);
    }

    test::RecordingNotifier toasts;
    std::unique_ptr<test::ChatterRelay> relay;
    DialogRegistry dialogs;
};

TEST_F(InputCouponCodeDialogTest, TheCashierChecksACodeTicksARewardAndAppliesIt) {
    // The answer is a pending task that completes when the dialog closes. The dialog is already up
    // when the call returns, which is why the next line looks for it without waiting.
    auto answer = dialogs.openOver(window_.get(), billing_dialogs::kCouponCode, Json{{"saleOrderId", 41}});
    auto* dialog = HIS_LOCAL::shown<InputCouponCodeDialog>();
    ASSERT_TRUE(dialog);
    test::settle();
    EXPECT_FALSE(dialog->applyButton()->isVisible());
    test::typeKeys(HIS_LOCAL::lineOf(dialog->codeField()), QStringLiteral("SPRING"));
    QTest::mouseClick(dialog->checkButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return dialog->model().rewardsLoaded() && !dialog->model().isLoading(); }));
    test::settle();
    ASSERT_EQ(dialog->rewardBoxes().size(), 2u);
    EXPECT_TRUE(dialog->applyButton()->isVisible());
    // After the check the button appears but stays disabled until a reward is ticked.
    EXPECT_TRUE(dialog->applyButton()->isButtonDisabled());
    // The code is locked once checked, so it cannot drift from the rewards shown for it.
    EXPECT_FALSE(dialog->codeField()->isEnabled());

    // The second box is reward 5, the id expected in the write below.
    QTest::mouseClick(dialog->rewardBoxes()[1], Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(dialog->rewardBoxes()[1]->value());
    EXPECT_FALSE(dialog->rewardBoxes()[0]->value());
    EXPECT_FALSE(dialog->applyButton()->isButtonDisabled());
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    const std::optional<bool> applied = QCoro::waitFor(std::move(answer));
    EXPECT_EQ(applied, true);
    const auto writes = relay->bodiesOf("sale.loyalty.reward.wizard");
    ASSERT_GE(writes.size(), 2u);
    // The first request to this wizard is the create, answered with 32; the second writes the
    // chosen reward to that id.
    EXPECT_EQ(writes[1].at("params").dump(), R"([32,{"selected_reward_id":5}])");
    EXPECT_EQ(relay->bodiesOf("sale.loyalty.coupon.wizard")[0].at("params").dump(),
              R"([{"order_id":41,"coupon_code":"SPRING"}])");
}

TEST_F(InputCouponCodeDialogTest, APictureOfTheRewardsOfACheckedCode) {
    test::usePictureTexts();
    auto answer = dialogs.openOver(window_.get(), billing_dialogs::kCouponCode, Json{{"saleOrderId", 41}});
    auto* dialog = HIS_LOCAL::shown<InputCouponCodeDialog>();
    ASSERT_TRUE(dialog);
    test::typeKeys(HIS_LOCAL::lineOf(dialog->codeField()), QStringLiteral("SPRING"));
    // The check is run on the model and awaited, so the rewards are loaded before one is selected.
    QCoro::waitFor(dialog->model().checkCouponCode());
    // This takes a reward's id, not its position: 4 is the first in the list.
    dialog->model().selectReward(4);
    test::settle();
    test::settleLayout(dialog);
    const QImage picture = dialog->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture is saved when this variable names a folder; otherwise the test just checks that
    // the dialog can be drawn.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/coupon-dialog.png")));
    }
    dialog->leave();
    // Leaving the dialog gives an empty answer, in contrast to the true that applying a reward
    // gives.
    EXPECT_FALSE(QCoro::waitFor(std::move(answer)).has_value());
}

} // namespace
} // namespace his
