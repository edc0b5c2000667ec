// The visit detail over the stub: the patient card with the claim's service number, the grid of
// the visit's services with the order's reward and down-payment rows, the buttons of the order's
// state, the order forms and the chatter, the busy layer, and the invoice-type dialog.
#include <memory>
#include <optional>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "core/store/translator.h"
#include "support/chatter_relay.h"
#include "support/dialog_window_fixture.h"
#include "support/note_dialog.h"
#include "support/picture_language.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/text_controller.h"
#include "ui/erp/odoo_chatter.h"
#include "ui/orders/order_create_panels.h"
#include "ui/reception/invoice_type_dialog.h"
#include "ui/reception/reception_detail_screen.h"

namespace his {
namespace {

using test::StubReply;

namespace reception_detail_screen_test {

const char* kVisit = R"({"id":"v1","patientId":"p1","status":"COMPLETE","saleOrderId":41,
    "patient":{"id":"p1","code":"P-0001","lastName":"Дорж","firstName":"Бат"},
    "orderDetails":[{"id":"o1","serviceName":"Consultation","saleOrderLineId":501,"quantity":1,
                     "serviceBaseType":"OUTPATIENT","isEmergency":false,"dateCreated":"2024-03-05T09:30:00"},
                    {"id":"o2","serviceName":"Chest X-ray","saleOrderLineId":502,"quantity":1,
                     "serviceBaseType":"RADIOLOGY","isEmergency":true,"dateCreated":"2024-03-05T09:31:00"}]})";

// A draft order without invoices that lists three lines, one more than the visit has services; 503
// is the extra one.
const char* kOrder = R"([{"id":41,"name":"S00041","state":"draft","invoice_status":"to invoice","invoice_count":0,
    "invoice_ids":[],"order_line":[501,502,503],"message_ids":[905],"message_follower_ids":[301]}])";

// The reward line is 10% of the two services: 15000 + 30000 = 45000, so -4500. No service of the
// visit points at it, and it becomes the third row of the grid.
const char* kLines = R"([{"id":501,"name":"Consultation","price_unit":15000,"price_subtotal":15000,"qty_invoiced":0},
    {"id":502,"name":"Chest X-ray","price_unit":30000,"price_subtotal":30000,"qty_invoiced":0},
    {"id":503,"name":"10% off","is_reward_line":true,"price_unit":-4500,"price_subtotal":-4500}])";

} // namespace reception_detail_screen_test

namespace rdst = reception_detail_screen_test;

// Puts the full set of replies in place before the window is shown; a test replaces single ones by
// registering the same path or model method again.
class ReceptionDetailScreenTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        DialogWindowFixture::SetUp();
        // The fallback for requests without an answer of their own, such as those of the order
        // forms: an empty list instead of an error.
        stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"({"data":[],"count":0})"); });
        relay = std::make_unique<test::ChatterRelay>(*stub);
        stub->on("GET", "/main/visit/v1", StubReply::json(rdst::kVisit));
        stub->on("GET", "/emd/emdDiagnosis/v1",
                 StubReply::json(R"({"id":"c1","parentServiceNumber":"SN-7781","isComplete":true,"totalAmount":30000})"));
        relay->answer("sale.order", "read", rdst::kOrder);
        relay->answer("sale.order.line", "read", rdst::kLines);
        // The ids 905 and 301 are the ones that the order lists in message_ids and
        // message_follower_ids. The author comes as a pair of id and name, as Odoo sends linked
        // records.
        relay->records("mail.message",
                       R"([{"id":905,"author_id":[3,"Saran"],"body":"<p>Order confirmed</p>","create_date":"2024-03-05 02:00:00"}])");
        relay->records("mail.tracking.value", "[]");
        relay->records("mail.followers", R"([{"id":301,"name":"Saran","partner_id":[9,"Saran"]}])");
        showWindow(QSize(1400, 1000));
    }

    // Creates the screen for v1 and returns it once it is filled. It uses EXPECT because ASSERT
    // cannot be used in a function that returns a value; after a failed wait the test still goes
    // on with the screen.
    ReceptionDetailScreen* mount() {
        auto* screen = new ReceptionDetailScreen(QStringLiteral("v1"), window_.get());
        window_->setCentralWidget(screen);
        // Not loading could also be true before the first load has begun, so a revision above 0 is
        // needed as proof that a merge took place.
        EXPECT_TRUE(test::waitFor([&] { return !screen->holder().isLoading() && screen->holder().revision() > 0; }, 5000));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return screen;
    }
    // A button that was never built counts as not shown, the same as a hidden one. isVisibleTo()
    // looks only at the widgets up to the screen, so the result does not depend on the window
    // being visible.
    static bool shown(ReceptionDetailScreen* s, const char* name) {
        QWidget* b = s->button(name);
        return b && b->isVisibleTo(s);
    }

    std::unique_ptr<test::ChatterRelay> relay;
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
};

TEST_F(ReceptionDetailScreenTest, ShowsTheVisitItsOrderLinesTheButtonsTheOrderFormsAndTheChatter) {
    ReceptionDetailScreen* screen = mount();
    EXPECT_FALSE(screen->overlay()->isVisible());
    ASSERT_TRUE(screen->profileCard()->holder().patient());
    EXPECT_EQ(screen->profileCard()->holder().patient()->id, "p1");
    const auto& extra = screen->profileCard()->options().extraInfo;
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_TRUE(extra[0].first.endsWith(QString::fromUtf8("(Хаагдсан)")));
    // The number comes from the claim reply in SetUp, not from the visit.
    EXPECT_EQ(extra[0].second, "SN-7781");

    AppTable* grid = screen->table();
    ASSERT_NE(grid, nullptr);
    // Two services and the reward line make three rows.
    ASSERT_TRUE(test::waitFor([&] { return grid->model().rowCount() == 3; }, 5000));
    // The delete action on the visit's services, none on the added reward row.
    EXPECT_FALSE(grid->rowMenuItems(0).empty());
    EXPECT_EQ(grid->rowMenuItems(0).front().value.value_or(QString()), QStringLiteral("Delete"));
    EXPECT_TRUE(grid->rowMenuItems(2).empty());

    for (const char* name : {"detailCoupon", "detailPromotions", "detailConfirm", "detailCreateInvoice", "detailInvoices",
                             "detailPayDirect"})
        EXPECT_TRUE(shown(screen, name)) << name;
    // With invoice_count 0 the button is visible but disabled, and its badge still shows the zero.
    EXPECT_FALSE(screen->button("detailInvoices")->isEnabled());
    EXPECT_EQ(screen->invoiceBadge()->text(), "0");

    ASSERT_NE(screen->ordersRow(), nullptr);
    EXPECT_NE(screen->ordersRow()->findChild<LabOrderCreate*>(), nullptr);
    EXPECT_NE(screen->ordersRow()->findChild<RadiologyOrderCreate*>(), nullptr);
    ASSERT_NE(screen->chatter(), nullptr);
    EXPECT_EQ(screen->chatter()->state().resModel(), "sale.order");
    EXPECT_EQ(screen->chatter()->state().resId(), 41);

    // A confirmed order with one invoice: "Invoices" enabled with its badge, no "Confirm" or "Pay_direct".
    relay->answer("sale.order", "read",
                  R"([{"id":41,"state":"sale","invoice_status":"invoiced","invoice_count":1,"invoice_ids":[7],
                       "order_line":[501,502,503],"message_ids":[905]}])");
    // Both replies are in place before the click, because the page reads the order again after
    // confirming it.
    relay->answer("sale.order", "action_confirm", "true");
    QTest::mouseClick(screen->button("detailConfirm"), Qt::LeftButton);
    // mount() leaves the holder at revision 1. Right after the click isLoading() may still be
    // false, so waiting for revision 2 is what proves that the reload was done.
    ASSERT_TRUE(test::waitFor([&] { return screen->holder().revision() == 2 && !screen->holder().isLoading(); }, 5000));
    EXPECT_TRUE(waitForReplies());
    test::settle();
    EXPECT_FALSE(shown(screen, "detailConfirm"));
    EXPECT_FALSE(shown(screen, "detailPayDirect"));
    EXPECT_FALSE(shown(screen, "detailCreateInvoice"));
    EXPECT_TRUE(screen->button("detailInvoices")->isEnabled());
    EXPECT_EQ(screen->invoiceBadge()->text(), "1");
    // A new merge builds the grid again.
    ASSERT_NE(screen->table(), nullptr);
    // The lines were not stubbed again, so the reward row has to appear once more and not be added
    // twice.
    EXPECT_EQ(screen->table()->model().rowCount(), 3);
}

TEST_F(ReceptionDetailScreenTest, AVisitWithoutASaleOrderShowsItsRowsAndTheOrderFormsAndNoButton) {
    // Takes the place of the visit from SetUp for this path. Without saleOrderId there is no order
    // to read, although the relay would still answer for one.
    stub->on("GET", "/main/visit/v1", StubReply::json(R"({"id":"v1","patientId":"p1","orderDetails":[{"id":"o1","serviceName":"Consultation"}]})"));
    auto* screen = new ReceptionDetailScreen(QStringLiteral("v1"), window_.get());
    window_->setCentralWidget(screen);
    // mount() is not used here: it also demands a revision above 0, while this test waits only for
    // the loading to end.
    ASSERT_TRUE(test::waitFor([&] { return !screen->holder().isLoading(); }, 5000));
    EXPECT_TRUE(waitForReplies());
    test::settle();
    EXPECT_FALSE(screen->overlay()->isVisible());
    for (const char* name : {"detailCoupon", "detailPromotions", "detailConfirm", "detailCreateInvoice", "detailInvoices",
                             "detailPayDirect"})
        EXPECT_FALSE(shown(screen, name)) << name;
    // One service and no order, so no reward row is added.
    EXPECT_EQ(screen->table()->model().rowCount(), 1);
    EXPECT_NE(screen->ordersRow(), nullptr);
    // The chatter belongs to the sale order, so without one it is not built at all.
    EXPECT_EQ(screen->chatter(), nullptr);
}

TEST_F(ReceptionDetailScreenTest, DeletingAServiceAsksForAReasonThroughTheNoteDialog) {
    ReceptionDetailScreen* screen = mount();
    // The server refuses the deletion, so the test covers both the reason that is sent and the
    // message that comes back.
    stub->on("DELETE", "/main/order-detail/o1", StubReply::json(R"({"message":"Paid already"})", 400));
    const auto rows = screen->holder().rows();
    // The task is started but not awaited yet: it stops at the note dialog, and waiting here would
    // block before the dialog could be answered.
    auto task = screen->holder().deleteOrderDetail(rows[0]);
    test::answerNoteDialog(QStringLiteral("Wrong"));
    QCoro::waitFor(std::move(task));
    const auto sent = stub->requestsTo("DELETE", "/main/order-detail/o1");
    ASSERT_EQ(sent.size(), 1u);
    // The text typed into the dialog is the whole body, and it is sent once.
    EXPECT_EQ(sent[0].body, R"({"reason":"Wrong"})");
    ASSERT_EQ(popups.shown.size(), 1u);
    // The user sees the message from the 400 reply as it stands, in a single popup.
    EXPECT_EQ(popups.shown[0].text, "Paid already");
}

TEST_F(ReceptionDetailScreenTest, ThePercentageIsCheckedAsItIsTypedAndSaveRefusesAWrongOne) {
    EXPECT_EQ(InvoiceTypeDialog::percentageError(""), QStringLiteral("⚠️ Percentage is required"));
    EXPECT_EQ(InvoiceTypeDialog::percentageError("abc"), QStringLiteral("⚠️ Percentage must be a number"));
    EXPECT_EQ(InvoiceTypeDialog::percentageError("150"), QStringLiteral("⚠️ Percentage must be less than 100"));
    // 100 is the highest value accepted: it gives no error, while 150 does.
    EXPECT_EQ(InvoiceTypeDialog::percentageError("100"), std::nullopt);

    // A QPointer turns null when the dialog is destroyed, which lets the loop below notice a
    // dialog that closed although Save should have refused.
    QPointer<InvoiceTypeDialog> dialog = new InvoiceTypeDialog(window_.get());
    // The answer stays pending while the test works in the dialog and is awaited only after the
    // accepted Save.
    auto answer = showModal(dialog);
    test::settle();
    // The field appears only for the percentage method, so the method has to be chosen before
    // anything can be typed.
    EXPECT_FALSE(dialog->percentageField()->isVisibleTo(dialog));
    dialog->chooseMethod(QStringLiteral("percentage"));
    test::settle();
    ASSERT_TRUE(dialog->percentageField()->isVisibleTo(dialog));
    QWidget* input = dialog->percentageField()->editor()->input();
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {{"", "⚠️ Percentage is required"},
                          {"abc", "⚠️ Percentage must be a number"},
                          {"150", "⚠️ Percentage must be less than 100"}};
    const QPointer<AppSolidButton> save = dialog->saveButton();
    for (const auto& c : cases) {
        // keyClicks adds to the text that is there, so the input of the previous case is removed
        // first. In the empty case no key is sent at all, and the message has to come from the
        // click on Save.
        dialog->percentageField()->editor()->setText(QString());
        input->setFocus();
        QTest::keyClicks(input, QString::fromUtf8(c.text));
        QTest::mouseClick(save, Qt::LeftButton);
        test::settle();
        ASSERT_FALSE(dialog.isNull()) << c.text;
        EXPECT_EQ(dialog->percentageField()->errorMessage(), QString::fromUtf8(c.message)) << c.text;
    }
    dialog->percentageField()->editor()->setText(QString());
    QTest::keyClicks(input, QStringLiteral("100"));
    // Checked before Save is pressed: typing alone has to clear the message that "150" left
    // behind.
    EXPECT_EQ(dialog->percentageField()->errorMessage(), QString());
    QTest::mouseClick(save, Qt::LeftButton);
    // Waits until the dialog closes with a result; a dialog closed without one would give nullopt.
    const std::optional<QVariant> result = QCoro::waitFor(std::move(answer));
    ASSERT_TRUE(result);
    // The amount is a floating-point number, so the typed "100" is written as 100.0.
    EXPECT_EQ(InvoiceTypeDialog::resultOf(*result).dump(), R"({"advance_payment_method":"percentage","amount":100.0})");
}

TEST_F(ReceptionDetailScreenTest, APictureOfAVisitWithItsOrder) {
    test::usePictureTexts();
    ReceptionDetailScreen* screen = mount();
    // mount() waits for the visit but not for the chatter, which loads on its own; without this
    // wait the picture could show it half filled. The first half of the condition covers the time
    // when no chatter exists.
    ASSERT_TRUE(test::waitFor([&] { return screen->chatter() && !screen->chatter()->state().isLoading(); }, 5000));
    EXPECT_TRUE(waitForReplies());
    // Layout has to be finished before the grab, or the picture could catch widgets at their
    // earlier sizes.
    test::settleLayout(window_.get());
    const QImage picture = window_->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/visit-detail.png")));
    }
}

} // namespace
} // namespace his
