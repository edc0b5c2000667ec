// The invoice return over the stub: what the reversal, the line correction, the e-receipt return
// and the order-detail cancel send for a whole, a partial and a lowered return, the quantity
// checks, the line matching, and a failed run resumed without a second credit note.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/app/form/form_values.h"
#include "core/base/date_time.h"
#include "core/billing/payment_order_provider.h"
#include "core/billing/return_invoice_model.h"
#include "core/store/translator.h"
#include "support/chatter_relay.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Related records come as pairs of id and name, so the journal is both 1 and "Customer Invoices".
// The three line ids are the keys of the id map that SetUp registers.
constexpr const char* kInvoice = R"([{"id":77,"name":"INV/2024/0077","state":"posted","payment_state":"paid",
    "move_type":"out_invoice","journal_id":[1,"Customer Invoices"],"amount_total":100000,"amount_residual":0,
    "invoice_line_ids":[101,102,103]}])";
constexpr const char* kLines = R"([
    {"id":101,"product_id":[5,"X-ray chest"],"quantity":1},
    {"id":102,"product_id":[6,"Blood test"],"quantity":3},
    {"id":103,"product_id":[7,"Consultation"],"quantity":1}])";
constexpr const char* kCreditNote = R"([{"id":900,"invoice_line_ids":[601,602,603]}])";
constexpr const char* kCreditNoteLines = R"([
    {"id":601,"product_id":[5,"X-ray chest"]},
    {"id":602,"product_id":[6,"Blood test"]},
    {"id":603,"product_id":[7,"Consultation"]}])";
constexpr const char* kRelayError = R"({"message":"odoo.exceptions.UserError: arguments=['Not allowed']"})";

} // namespace HIS_LOCAL

// SetUp registers the hospital server's replies and loadDesk those of the ERP. A test then edits
// the model, calls runReturn, and reads back what was sent through calls, cancelBody and the stub,
// and what was shown through errors and tabs.
class ReturnInvoiceModelTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        relay = std::make_unique<test::ChatterRelay>(*stub);
        // Ties each invoice line to its order detail, 101 to od-1 and so on; the ids in the cancel
        // request come from here.
        stub->on("POST", "/odoo/idmap/get-his-ids",
                 test::StubReply::json(R"({"orderDetails":{"101":"od-1","102":"od-2","103":"od-3"}})"));
        stub->on("GET", "/main/patient/p1", test::StubReply::json(R"({"id":"p1"})"));
        stub->on("GET", "/emd/emdDiagnosis/v1", test::StubReply::json(R"({"message":"none"})", 404));
        // The receipt's id e1 differs from the invoice's 77, so a cancel by receipt and a return
        // by invoice go to different paths and can be told apart.
        stub->on("GET", "/billing/ebarimt/77/invoice", test::StubReply::json(R"({"id":"e1","invoiceId":77})"));
        stub->on("DELETE", "/billing/ebarimt/e1", test::StubReply::json(R"({"id":"e1"})"));
        stub->on("PUT", "/billing/ebarimt/77", test::StubReply::json(R"({"id":"e1"})"));
        stub->on("POST", "/main/order-detail/cancel", test::StubReply::json("{}"));
    }

    // A desk of invoice 77 with its lines, order details and, unless told, its e-receipt; then the
    // relay answers as the ERP does for the return.
    void loadDesk(const char* lines = HIS_LOCAL::kLines, bool receipt = true) {
        // Replaces the reply from SetUp, and has to do so before the desk starts and asks for the
        // receipt.
        if (!receipt) stub->on("GET", "/billing/ebarimt/77/invoice", test::StubReply::json(R"({"message":"none"})", 404));
        // The same model and method are answered again below with the credit note, so this answer
        // must be used up by the desk's loading first.
        relay->answer("account.move", "read", HIS_LOCAL::kInvoice);
        relay->answer("account.move.line", "read", lines);
        desk = std::make_unique<PaymentOrderProvider>("v1", 77, "p1", "inbound");
        desk->start();
        ASSERT_TRUE(test::waitFor([&] { return !desk->orderDetailIds().empty() && desk->patient(); }));
        // The condition above covers the order details and the patient only; this waits for the
        // other replies, such as the receipt.
        ASSERT_TRUE(waitForReplies());
        if (receipt) {
            ASSERT_TRUE(desk->ebarimt());
        }
        // From here the relay plays the return. Setting these answers before the desk has finished
        // loading could hand it the credit note as its invoice.
        relay->answer("account.move", "action_reverse", "true");
        relay->answer("account.move.reversal", "create", "55");
        // The res_id is where the model learns the credit note's id, 900.
        relay->answer("account.move.reversal", "reverse_moves", R"({"type":"ir.actions.act_window","res_id":900})");
        relay->answer("account.move", "read", HIS_LOCAL::kCreditNote);
        relay->answer("account.move.line", "read", HIS_LOCAL::kCreditNoteLines);
        relay->answer("account.move", "write", "true");
        // Forgets the desk's own requests, so that later counts, such as one read of account.move,
        // cover the return alone.
        stub->clearRequests();
        model = std::make_unique<ReturnInvoiceModel>(*desk);
        QObject::connect(model.get(), &ReturnInvoiceModel::returned, [this] { ++returned; });
    }

    // Gives the params of the calls of one method, in the order they were sent. The parameter
    // hides the fixture's member of the same name.
    std::vector<Json> calls(const std::string& model, const std::string& method) const {
        std::vector<Json> out;
        for (const Json& body : relay->bodiesOf(model))
            if (body.value("method", "") == method) out.push_back(body.at("params"));
        return out;
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& entry : toasts.entries)
            if (entry.kind == "error") out.push_back(entry.description.toStdString());
        return out;
    }
    // Anything but exactly one cancel request gives a null value, which equals no expected body,
    // so a missing and a doubled request both fail the test.
    Json cancelBody() const {
        const auto sent = stub->requestsTo("POST", "/main/order-detail/cancel");
        return sent.size() == 1 ? Json::parse(sent[0].body) : Json();
    }
    // The coroutine is run to its end first, then any reply still outstanding is waited for, so
    // that request counts no longer change.
    void runReturn() {
        QCoro::waitFor(model->returnInvoice());
        ASSERT_TRUE(waitForReplies());
    }
    static std::string title(const std::string& id) { return translate("Invoice").toStdString() + " (" + id + ")"; }

    test::RecordingNotifier toasts;
    test::RecordingTabPort tabs;
    std::unique_ptr<test::ChatterRelay> relay;
    // Declared before the model, which is built on a reference to the desk: members are destroyed
    // in reverse order, so the model goes first.
    std::unique_ptr<PaymentOrderProvider> desk;
    std::unique_ptr<ReturnInvoiceModel> model;
    int returned = 0;
};

TEST_F(ReturnInvoiceModelTest, ADeletedLineIsRemovedFromTheCreditNoteAndOnlyTheWholeLinesAreCancelled) {
    loadDesk();
    ASSERT_EQ(model->lines().size(), 3u);
    EXPECT_EQ(model->lines()[1].name, "Blood test");
    // The form holds the journal's name, while the request below carries its id.
    EXPECT_EQ(model->formValues().find(ReturnInvoiceModel::kJournal)->json(), "Customer Invoices");
    model->setFormValues({{"reason", "Wrong service"},
                          {"journal_id", "Customer Invoices"},
                          {"date", DateTime::local(2024, 3, 6, 15, 20)}});
    model->deleteLine(1);
    EXPECT_FALSE(model->isReturnAllItem());
    runReturn();

    const auto wizards = calls("account.move.reversal", "create");
    ASSERT_EQ(wizards.size(), 1u);
    // Traces the form into the request: "Customer Invoices" becomes journal 1 through the
    // invoice's pair, and 6 March 15:20 is cut to its date.
    EXPECT_EQ(wizards[0].dump(),
              R"([{"move_ids":[77],"reason":"Wrong service","journal_id":1,"date":"2024-03-06","date_mode":"custom"}])");
    ASSERT_EQ(calls("account.move.reversal", "reverse_moves").size(), 1u);
    // 55 is the id that the create call answered, passed on inside a list.
    EXPECT_EQ(calls("account.move.reversal", "reverse_moves")[0].dump(), "[[55]]");
    const auto reads = calls("account.move", "read");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].dump(), R"([900,["invoice_line_ids"]])");
    ASSERT_EQ(calls("account.move.line", "read").size(), 1u);
    EXPECT_EQ(calls("account.move.line", "read")[0].dump(), R"([[601,602,603],["product_id"]])");
    const auto writes = calls("account.move", "write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].dump(), R"([[900],{"invoice_line_ids":[[4,601,false],[2,602,false],[4,603,false]]}])");

    // A partial return: the e-receipt is returned by the invoice, without a body of its own.
    const auto puts = stub->requestsTo("PUT", "/billing/ebarimt/77");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(Json::parse(puts[0].body), Json::object());
    EXPECT_TRUE(stub->requestsTo("DELETE", "/billing/ebarimt/e1").empty());
    // od-2 is absent because its line was taken out of the return and its service stays ordered.
    EXPECT_EQ(cancelBody().dump(), R"({"reason":"Wrong service","ids":["od-1","od-3"]})");

    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].title, title("900"));
    // The desk was opened as inbound; the credit note opens as outbound, with the same visit and
    // patient.
    EXPECT_EQ(tabs.opened[0].path, "/billing/billing_details?id=900&visitId=v1&patientId=p1&paymentType=outbound");
    EXPECT_EQ(returned, 1);
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(errors().empty());
}

TEST_F(ReturnInvoiceModelTest, AnUntouchedReturnKeepsEveryLineAndCancelsTheReceiptByItsId) {
    loadDesk();
    model->start();
    // start() sends action_reverse by itself and is not awaited, so the test polls for the request
    // before going on.
    ASSERT_TRUE(test::waitFor([&] { return calls("account.move", "action_reverse").size() == 1u; }));
    EXPECT_EQ(calls("account.move", "action_reverse")[0].dump(), "[77]");
    // Typing the full quantity back keeps the line whole.
    EXPECT_TRUE(model->updateQuantity(1, QStringLiteral("3")));
    EXPECT_TRUE(model->isReturnAllItem());
    runReturn();
    EXPECT_EQ(calls("account.move", "write")[0].dump(),
              R"([[900],{"invoice_line_ids":[[4,601,false],[4,602,false],[4,603,false]]}])");
    // A whole return cancels the receipt under its own id, and the route by invoice, used for a
    // partial return, must stay unused.
    EXPECT_EQ(stub->requestsTo("DELETE", "/billing/ebarimt/e1").size(), 1u);
    EXPECT_TRUE(stub->requestsTo("PUT", "/billing/ebarimt/77").empty());
    EXPECT_EQ(cancelBody().at("ids").dump(), R"(["od-1","od-2","od-3"])");
    EXPECT_EQ(returned, 1);
}

TEST_F(ReturnInvoiceModelTest, WithoutAReceiptNoReceiptRequestIsSentAndTheCancelStillIs) {
    loadDesk(HIS_LOCAL::kLines, false);
    runReturn();
    // Both receipt routes are checked, since the choice between them depends on whether the return
    // is whole.
    EXPECT_TRUE(stub->requestsTo("DELETE", "/billing/ebarimt/e1").empty());
    EXPECT_TRUE(stub->requestsTo("PUT", "/billing/ebarimt/77").empty());
    EXPECT_EQ(cancelBody().at("ids").size(), 3u);
    EXPECT_EQ(returned, 1);
}

TEST_F(ReturnInvoiceModelTest, ALoweredQuantityIsWrittenAsAWholeNumberAndCancelsNothingOfItsLine) {
    loadDesk();
    EXPECT_TRUE(model->updateQuantity(1, QStringLiteral("2")));
    EXPECT_EQ(model->lines()[1].returnQuantityText(), "2");
    runReturn();
    // Command 1 changes a line in place and carries the new values. The typed text "2" has to
    // arrive as the number 2, neither as a string nor as 2.0.
    EXPECT_EQ(calls("account.move", "write")[0].dump(),
              R"([[900],{"invoice_line_ids":[[4,601,false],[1,602,{"quantity":2}],[4,603,false]]}])");
    // One lowered quantity is enough to make the return partial, so the receipt goes by the
    // invoice's route.
    EXPECT_EQ(stub->requestsTo("PUT", "/billing/ebarimt/77").size(), 1u);
    // One of the three blood tests is not returned, so od-2 must not be cancelled.
    EXPECT_EQ(cancelBody().at("ids").dump(), R"(["od-1","od-3"])");
}

TEST_F(ReturnInvoiceModelTest, OnlyWholeNumbersFromOneToTheLinesQuantityAreKept) {
    loadDesk();
    struct Case {
        const char* typed;
        bool kept;
        const char* toast;  // none: no toast
        const char* stored;
    };
    // The rows run in order on one model, and the stored value carries over: it stays 3 until "2"
    // is kept, after which the refused "4" leaves 2. Zero has a message of its own, while "-1" is
    // told like "1.5" and "two". Empty text is accepted without a toast and leaves the stored
    // quantity as it was.
    const Case cases[] = {
        {"5", false, "Return_quantity_cannot_be_greater_than_quantity", "3"},
        {"0", false, "Return_quantity_must_be_at_least_one", "3"},
        {"-1", false, "Return_quantity_must_be_a_whole_number", "3"},
        {"1.5", false, "Return_quantity_must_be_a_whole_number", "3"},
        {"two", false, "Return_quantity_must_be_a_whole_number", "3"},
        {"", true, nullptr, "3"},
        {"2", true, nullptr, "2"},
        {"4", false, "Return_quantity_cannot_be_greater_than_quantity", "2"},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that errors() holds only what this input caused.
        toasts.entries.clear();
        EXPECT_EQ(model->updateQuantity(1, QString::fromUtf8(c.typed)), c.kept) << c.typed;
        EXPECT_EQ(errors(), c.toast ? std::vector<std::string>{translate(c.toast).toStdString()} : std::vector<std::string>())
            << c.typed;
        EXPECT_EQ(model->lines()[1].returnQuantityText().toStdString(), c.stored) << c.typed;
    }
}

TEST_F(ReturnInvoiceModelTest, TwoLinesOfOneProductAddressTwoCreditNoteLines) {
    loadDesk(R"([{"id":101,"product_id":[5,"X-ray chest"],"quantity":1},
                 {"id":102,"product_id":[5,"X-ray chest"],"quantity":2}])");
    // Set after loadDesk, which would otherwise overwrite these answers with its three-line credit
    // note.
    relay->answer("account.move", "read", R"([{"id":900,"invoice_line_ids":[601,602]}])");
    relay->answer("account.move.line", "read", R"([{"id":601,"product_id":[5,"X-ray chest"]},{"id":602,"product_id":[5,"X-ray chest"]}])");
    model->deleteLine(0);
    runReturn();
    // Both lines have product 5, so looking up the product alone would find 601 twice. A credit
    // note line already matched must be passed over: the deleted first line takes 601 and the
    // second takes 602.
    EXPECT_EQ(calls("account.move", "write")[0].dump(), R"([[900],{"invoice_line_ids":[[2,601,false],[4,602,false]]}])");
}

TEST_F(ReturnInvoiceModelTest, AFailureAfterTheReversalResumesAtTheLineCorrectionWithoutASecondCreditNote) {
    loadDesk();
    // Fails the first step after the credit note exists, the read of its lines.
    relay->answer("account.move", "read", test::StubReply::json(HIS_LOCAL::kRelayError, 500));
    runReturn();
    EXPECT_EQ(errors().back(), "Exception: " + translate("Failed_to_return_invoice").toStdString());
    // The id is kept despite the failure; it is what lets the next run skip the wizard.
    EXPECT_EQ(model->creditNoteId(), 900);
    EXPECT_EQ(returned, 0);
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(calls("account.move", "write").empty());
    EXPECT_TRUE(tabs.opened.empty());

    // A credit note whose lines lack a product of the return stops there too.
    relay->answer("account.move", "read", HIS_LOCAL::kCreditNote);
    // Products 6 and 7 now have no counterpart, so the run has to stop before the write instead of
    // correcting only part of the lines.
    relay->answer("account.move.line", "read", R"([{"id":601,"product_id":[5,"X-ray chest"]}])");
    runReturn();
    EXPECT_EQ(errors().back(), "Exception: " + translate("Failed_to_return_invoice").toStdString());
    EXPECT_TRUE(calls("account.move", "write").empty());

    relay->answer("account.move.line", "read", HIS_LOCAL::kCreditNoteLines);
    runReturn();
    // The stub is not cleared between the runs, so these counts cover all three: one reversal, and
    // one write from the last run.
    EXPECT_EQ(calls("account.move.reversal", "create").size(), 1u);
    EXPECT_EQ(calls("account.move.reversal", "reverse_moves").size(), 1u);
    EXPECT_EQ(calls("account.move", "write").size(), 1u);
    EXPECT_EQ(returned, 1);
    ASSERT_EQ(tabs.opened.size(), 1u);
    EXPECT_EQ(tabs.opened[0].title, title("900"));
}

TEST_F(ReturnInvoiceModelTest, ARefusedWizardOrLineWriteKeepsTheDialogsLinesAndSaysWhy) {
    loadDesk();
    // Refused at the very first step, so there is no wizard to run and no credit note id to keep.
    relay->answer("account.move.reversal", "create", test::StubReply::json(HIS_LOCAL::kRelayError, 500));
    runReturn();
    EXPECT_EQ(errors().back(), "Exception: " + translate("Failed_to_return_invoice").toStdString());
    EXPECT_TRUE(calls("account.move.reversal", "reverse_moves").empty());
    EXPECT_FALSE(model->creditNoteId());

    relay->answer("account.move.reversal", "create", "55");
    relay->answer("account.move", "write", test::StubReply::json(HIS_LOCAL::kRelayError, 500));
    runReturn();
    // A failed line write uses another translation key than the earlier steps, with spaces in
    // place of underscores; the two are not interchangeable.
    EXPECT_EQ(errors().back(), "Exception: " + translate("Failed to return invoice").toStdString());
    // The cancel must come after a successful write, or services would be cancelled for a return
    // that was not completed.
    EXPECT_TRUE(stub->requestsTo("POST", "/main/order-detail/cancel").empty());
    EXPECT_EQ(returned, 0);
    EXPECT_EQ(model->lines().size(), 3u);
}

TEST_F(ReturnInvoiceModelTest, RefusedReceiptAndCancelRepliesAreToldAndTheCreditNoteOpensRegardless) {
    loadDesk();
    stub->on("DELETE", "/billing/ebarimt/e1", test::StubReply::json(R"({"message":"gone"})", 400));
    stub->on("POST", "/main/order-detail/cancel", test::StubReply::json(R"({"message":"Already cancelled"})", 400));
    runReturn();
    // The toasts may still be on their way when runReturn is done, so their number is waited for.
    ASSERT_TRUE(test::waitFor([&] { return errors().size() == 2u; }));
    std::vector<std::string> shown = errors();
    // The two refusals may be told in either order, so the texts are sorted before they are
    // compared.
    std::sort(shown.begin(), shown.end());
    // The cancel's toast repeats the server's message, while the receipt's shows a fixed text and
    // not its "gone".
    EXPECT_EQ(shown, (std::vector<std::string>{"Exception: Already cancelled",
                                               "Exception: " + translate("Failed to return ebarimt").toStdString()}));
    EXPECT_EQ(tabs.opened.size(), 1u);
}

TEST_F(ReturnInvoiceModelTest, ADeskWithoutItsInvoiceSendsNothing) {
    // This desk is never started and so has no invoice; the model must notice that before it sends
    // a call to the ERP.
    desk = std::make_unique<PaymentOrderProvider>("v1", 77, "p1", "inbound");
    model = std::make_unique<ReturnInvoiceModel>(*desk);
    QCoro::waitFor(model->returnInvoice());
    EXPECT_EQ(errors(), (std::vector<std::string>{"Exception: " + translate("Invoice not found").toStdString()}));
    EXPECT_TRUE(stub->requestsTo("POST", "/odoo/jsonrpc").empty());
}

} // namespace
} // namespace his
