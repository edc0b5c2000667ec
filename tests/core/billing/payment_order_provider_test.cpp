// The payment desk's state over the stub: the loads and what crossed the wire, the amounts after
// every load, overlapping reloads, replies to a closed desk, and the reads it leaves out.
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/billing/payment_order_provider.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using test::StubReply;

namespace {

namespace HIS_LOCAL {

// Drives the payment desk through its loads and checks both the requests it made and the amounts
// it worked out. ERP calls share one address, so DeskRelay picks the reply by the model and method
// in the body, and relayed() sorts the recorded calls the same way. The invoice read comes first
// and leads to the line, id map, claim and receipt reads, while the patient is read independently
// of it. Tests script the relay before the desk loads, wait for a value that ends the chain, then
// let the remaining replies drain before checking that something was not asked for.
constexpr const char* kPaidInvoice = R"([{"id":77,"name":"INV/2024/0077","state":"posted","payment_state":"paid",
    "move_type":"out_invoice","amount_total":100000,"amount_residual":0,"invoice_line_ids":[101,102],
    "message_ids":[990],"message_follower_ids":[301]}])";
// The line totals, 60000 and 2 x 20000, add up to the invoices' 100000, and the ids match both
// invoice_line_ids and the keys of the id map reply.
constexpr const char* kLines = R"([
    {"id":101,"product_id":[5,"X-ray chest"],"quantity":1,"price_unit":60000,"price_total":60000},
    {"id":102,"product_id":[6,"Blood test"],"quantity":2,"price_unit":20000,"price_total":40000}])";
// What the relay answers, with status 500, to a call that no test has scripted.
constexpr const char* kRelayError = R"({"message":"odoo.exceptions.MissingError: arguments=['Record does not exist']"})";

// The total stays at 100000 while state, residual and payments vary. The payments text is pasted
// in unescaped, so it must itself be a JSON array.
std::string invoiceWith(const char* state, int residual, const char* payments = "[]") {
    return std::string(R"([{"id":77,"name":"INV/2024/0077","state":"posted","payment_state":")") + state +
           R"(","amount_total":100000,"amount_residual":)" + std::to_string(residual) +
           R"(,"invoice_line_ids":[101,102],"invoice_payments_widget":{"content":)" + payments + "}}]";
}

} // namespace HIS_LOCAL

// The ERP relay by model and method; each call takes the next scripted reply of its kind, the
// last one again once they run out.
class DeskRelay {
public:
    // The handler holds its own share of the state, so it stays valid even if the stub keeps it
    // longer than this object lives. The mutex covers both the handler and the test code that
    // scripts replies.
    explicit DeskRelay(test::StubServer& stub) {
        stub.on("POST", "/odoo/jsonrpc", [state = state_](const test::RecordedRequest& request) {
            // With exceptions turned off, a malformed body parses to a discarded value, which is
            // no object; its key is then empty and the call ends in the scripted error.
            const Json body = Json::parse(request.body, nullptr, false);
            // The key is model, one space, method, as in "account.move.line read"; answer() and
            // replace() must spell it the same way to be found.
            const std::string key = body.is_object() ? body.value("model", "") + " " + body.value("method", "") : "";
            std::lock_guard<std::mutex> lock(state->mutex);
            auto& queue = state->replies[key];
            if (queue.empty()) return StubReply::json(HIS_LOCAL::kRelayError, 500);
            StubReply reply = queue.front();
            // The last reply stays in the queue. With two scripted, the first call gets the first
            // and every later call the second.
            if (queue.size() > 1) queue.pop_front();
            return reply;
        });
    }
    // Adds to the end of the queue, so several answers to one kind of call are served in the order
    // they were scripted.
    void answer(const std::string& call, StubReply reply) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->replies[call].push_back(std::move(reply));
    }
    void answer(const std::string& call, const std::string& json) { answer(call, StubReply::json(json)); }
    // The reply to every later call of the kind, in place of what was scripted.
    void replace(const std::string& call, const std::string& json) {
        // The whole queue is swapped because a used last reply is still in it. Adding behind it
        // with answer() would hand the old reply out once more before the new one.
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->replies[call] = {StubReply::json(json)};
    }

private:
    struct State {
        std::mutex mutex;
        std::map<std::string, std::deque<StubReply>> replies;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class PaymentOrderProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        relay = std::make_unique<DeskRelay>(*stub);
        // Replies shared by the tests: both lines map to order details, the patient and the
        // receipt exist, and the claim line is a 404. A test that needs a claim registers its own
        // reply over that one.
        stub->on("POST", "/odoo/idmap/get-his-ids", StubReply::json(R"({"orderDetails":{"101":"od-1","102":"od-2"}})"));
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1","code":"PC-0001"})"));
        stub->on("GET", "/billing/ebarimt/77/invoice", StubReply::json(R"({"id":"e1","ddtd":"0001","invoiceId":77})"));
        stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(R"({"message":"not found"})", 404));
    }

    // The argument order differs from the constructor's, which takes the visit first. Making a
    // desk does not read the invoice; a test starts that with start(), getInvoice() or
    // confirmInvoice().
    std::unique_ptr<PaymentOrderProvider> desk(std::int64_t id = 77, std::optional<std::string> patientId = "p1",
                                               std::optional<std::string> visitId = "v1") {
        return std::make_unique<PaymentOrderProvider>(std::move(visitId), id, std::move(patientId), "inbound");
    }
    // Returns the matching bodies in the order they were recorded, so the size counts the calls
    // and an index picks one of them.
    std::vector<Json> relayed(const std::string& model, const std::string& method) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", "/odoo/jsonrpc")) {
            Json body = Json::parse(r.body);
            if (body.value("model", "") == model && body.value("method", "") == method) out.push_back(std::move(body));
        }
        return out;
    }

    test::RecordingNotifier toasts;
    std::unique_ptr<DeskRelay> relay;
};

TEST_F(PaymentOrderProviderTest, TheDeskLoadsItsPartsAndSendsWhatEachReadNeeds) {
    relay->answer("account.move read", HIS_LOCAL::kPaidInvoice);
    relay->answer("account.move.line read", HIS_LOCAL::kLines);
    // A plain claim line that carries its own discount of 30000, so the desk has the share without
    // a further request.
    stub->on("GET", "/emd/emdDiagnosis/v1",
             StubReply::json(R"({"id":"c1","totalAmount":100000,"discountAmount":30000,"parentServiceNumber":"S-1"})"));
    auto d = desk();
    int changes = 0;
    QObject::connect(d.get(), &PaymentOrderProvider::changed, [&] { ++changes; });
    d->start();
    // The loads end in no fixed order, so the wait covers each branch: the id map after the lines,
    // the receipt, the patient and the claim. Draining the replies afterwards gives the checks for
    // absent requests their meaning.
    ASSERT_TRUE(test::waitFor([&] { return !d->orderDetailIds().empty() && d->ebarimt() && d->patient() && d->emdDiagnosis(); }));
    ASSERT_TRUE(waitForReplies());

    const auto reads = relayed("account.move", "read");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].at("params").dump(), "[77,[]]");
    const auto lineReads = relayed("account.move.line", "read");
    ASSERT_EQ(lineReads.size(), 1u);
    // These ids come from the invoice's own invoice_line_ids, so this read can only follow the
    // invoice's reply.
    EXPECT_EQ(lineReads[0].at("params").dump(), "[[101,102],[]]");
    const auto idMaps = stub->requestsTo("POST", "/odoo/idmap/get-his-ids");
    ASSERT_EQ(idMaps.size(), 1u);
    const Json idBody = Json::parse(idMaps[0].body);
    EXPECT_EQ(idBody.at("orderDetailIds").dump(), "[101,102]");
    // A kind of id that is not asked for may be left out of the body or sent as null; both are
    // accepted.
    for (const char* key : {"patientIds", "practitionerIds", "serviceIds", "visitIds"})
        EXPECT_TRUE(!idBody.contains(key) || idBody.at(key).is_null()) << key;
    EXPECT_EQ(stub->requestsTo("GET", "/main/patient/p1").size(), 1u);
    EXPECT_EQ(stub->requestsTo("GET", "/emd/emdDiagnosis/v1").size(), 1u);
    EXPECT_EQ(stub->requestsTo("GET", "/billing/ebarimt/77/invoice").size(), 1u);
    // A plain claim line: the insurance's figure is not asked for.
    EXPECT_TRUE(stub->requestsTo("GET", "/emd/emd/getEmdPayment/c1").empty());

    ASSERT_TRUE(d->invoice());
    EXPECT_EQ(d->invoice()->name(), "INV/2024/0077");
    ASSERT_EQ(d->invoiceLines().size(), 2u);
    EXPECT_EQ(d->invoiceLines()[1].id, "102");
    // The reply names the lines by text keys such as "101", while the desk holds them under
    // integers.
    EXPECT_EQ(d->orderDetailIds(), (std::map<std::int64_t, std::string>{{101, "od-1"}, {102, "od-2"}}));
    EXPECT_EQ(d->patient()->code, "PC-0001");
    EXPECT_EQ(d->ebarimt()->ddtd, "0001");
    EXPECT_EQ(d->amountTotal(), Money::whole(100000));
    EXPECT_EQ(d->emdDiscountAmount(), Money::whole(30000));
    // The invoice has nothing left to pay, so the 30000 discount must not be taken off once more,
    // which would give -30000.
    EXPECT_EQ(d->amountResidual(), Money());
    EXPECT_GE(changes, 5);
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(PaymentOrderProviderTest, AnUnpaidInvoiceReadsNoReceiptAndAPackageAsksTheInsurancesFigure) {
    relay->answer("account.move read", HIS_LOCAL::invoiceWith("not_paid", 100000));
    relay->answer("account.move.line read", HIS_LOCAL::kLines);
    // A package line without a discount of its own; its share comes from the separate payment
    // read, keyed by the claim's id c3.
    stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(R"({"id":"c3","isPackage":true,"parentServiceNumber":"S-3"})"));
    // The reply is a bare number, not an object.
    stub->on("GET", "/emd/emd/getEmdPayment/c3", StubReply::json("40000"));
    auto d = desk();
    d->start();
    ASSERT_TRUE(test::waitFor([&] { return d->emdDiagnosis() && !d->orderDetailIds().empty(); }));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requestsTo("GET", "/billing/ebarimt/77/invoice").empty());
    EXPECT_FALSE(d->ebarimt());
    EXPECT_EQ(stub->requestsTo("GET", "/emd/emd/getEmdPayment/c3").size(), 1u);
    EXPECT_EQ(d->insurancePayment(), Money::whole(40000));
    EXPECT_EQ(d->amountTotal(), Money::whole(100000));
    EXPECT_EQ(d->emdDiscountAmount(), Money::whole(40000));
    // The share is not yet paid on the invoice, so it comes off the residual: 100000 - 40000 =
    // 60000.
    EXPECT_EQ(d->amountResidual(), Money::whole(60000));

    // Reading the invoice again after the insurance paid its share through its journal keeps the
    // pay amount at what is left, never back at the share.
    relay->replace("account.move read",
                  HIS_LOCAL::invoiceWith("partial", 60000, R"([{"date":"2024-03-05","amount":40000,"journal_name":"EMD","payment_method_name":"Manual"}])"));
    // An empty list takes the place of the two lines, to see whether the reload wipes what the
    // desk holds.
    relay->replace("account.move.line read", "[]");
    QCoro::waitFor(d->getInvoice());
    // Counts the line reads of both loads, the one from start() and the one from this reload.
    ASSERT_TRUE(test::waitFor([&] { return relayed("account.move.line", "read").size() == 2; }));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(d->invoice()->paymentState(), "partial");
    EXPECT_EQ(d->emdDiscountAmount(), Money::whole(40000));
    // The residual of 60000 already has the insurance's 40000 taken out, as the EMD journal
    // payment shows. Subtracting the share again would give 20000.
    EXPECT_EQ(d->amountResidual(), Money::whole(60000));
    // The empty lines answer keeps the lines held.
    EXPECT_EQ(d->invoiceLines().size(), 2u);
}

TEST_F(PaymentOrderProviderTest, OverlappingReloadsTakeTheFiguresOfTheLatestRead) {
    // The first read is held back for 300 ms, so its outdated figures arrive after those of the
    // second read.
    StubReply slowOld = StubReply::json(HIS_LOCAL::invoiceWith("not_paid", 100000));
    slowOld.delay = std::chrono::milliseconds(300);
    relay->answer("account.move read", slowOld);
    relay->answer("account.move read",
                  HIS_LOCAL::invoiceWith("partial", 70000, R"([{"date":"2024-03-05","amount":30000,"journal_name":"Cash","payment_method_name":"Manual"}])"));
    // One scripted reply is enough for any number of line reads, since the relay repeats the last
    // one.
    relay->answer("account.move.line read", HIS_LOCAL::kLines);
    stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(R"({"id":"c1","totalAmount":100000,"discountAmount":30000})"));
    auto d = desk();
    (void)d->getInvoice();  // confirm's reload
    // The relay hands its answers out in the order the reads arrive.
    ASSERT_TRUE(test::waitFor([&] { return relayed("account.move", "read").size() == 1u; }));
    (void)d->getInvoice();  // the payment's reload, answered first
    // The claim can be there while the slow first reply is still on its way, so the drain that
    // follows is what lets the late answer arrive before the checks.
    ASSERT_TRUE(test::waitFor([&] { return d->emdDiagnosis().has_value(); }));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(relayed("account.move", "read").size(), 2u);
    EXPECT_EQ(d->invoice()->paymentState(), "partial");
    EXPECT_EQ(d->amountTotal(), Money::whole(100000));
    EXPECT_EQ(d->emdDiscountAmount(), Money::whole(30000));
    // The 30000 paid in cash is not the insurance's, so the discount still comes off: 70000 -
    // 30000 = 40000. Figures from the late first reply would have given 100000 - 30000 = 70000.
    EXPECT_EQ(d->amountResidual(), Money::whole(40000));
}

TEST_F(PaymentOrderProviderTest, ARepliesToAClosedDeskChangeNothing) {
    StubReply slow = StubReply::json(HIS_LOCAL::kPaidInvoice);
    // The delays keep both replies under way until the desk has been destroyed; quick answers
    // could be handled while it still lived.
    slow.delay = std::chrono::milliseconds(200);
    relay->answer("account.move read", slow);
    StubReply slowPatient = StubReply::json(R"({"id":"p1","code":"PC-0001"})");
    slowPatient.delay = std::chrono::milliseconds(200);
    stub->on("GET", "/main/patient/p1", slowPatient);
    auto d = desk();
    d->start();
    // Waits until the stub has at least two requests, so the desk closes with reads unanswered and
    // not before it has asked.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestCount() >= 2; }));
    d.reset();
    // The late replies must have come in before the checks, or missing follow-up requests would
    // prove nothing.
    ASSERT_TRUE(waitForReplies());
    // Nothing went on from the invoice: no lines, claim line or receipt were asked for.
    EXPECT_TRUE(relayed("account.move.line", "read").empty());
    EXPECT_TRUE(stub->requestsTo("GET", "/emd/emdDiagnosis/v1").empty());
    EXPECT_TRUE(stub->requestsTo("GET", "/billing/ebarimt/77/invoice").empty());
}

TEST_F(PaymentOrderProviderTest, AnInvoiceTheErpCannotReadLeavesTheDeskBlank) {
    // No invoice reply is scripted, so the relay answers with its error. The id 0 is still sent as
    // it stands and not held back.
    auto d = desk(0);
    d->start();
    // The patient does not depend on the invoice, so it loads in spite of the failed read and
    // serves as the sign that the desk has started.
    ASSERT_TRUE(test::waitFor([&] { return d->patient().has_value(); }));
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(relayed("account.move", "read").size(), 1u);
    EXPECT_EQ(relayed("account.move", "read")[0].at("params").dump(), "[0,[]]");
    EXPECT_FALSE(d->invoice());
    EXPECT_TRUE(relayed("account.move.line", "read").empty());
    // One failed read gives exactly one error message; the parts that depend on the invoice are
    // not tried and so add none.
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(d->amountResidual(), Money());
}

TEST_F(PaymentOrderProviderTest, WithoutPatientOrVisitNothingIsAskedForThem) {
    relay->answer("account.move read", HIS_LOCAL::invoiceWith("not_paid", 100000));
    relay->answer("account.move.line read", HIS_LOCAL::kLines);
    // A missing id and an empty one must behave alike: neither may lead to a request. The relay's
    // scripts serve both rounds because the last reply is repeated.
    for (const auto& ids : {std::pair<std::optional<std::string>, std::optional<std::string>>{std::nullopt, std::nullopt},
                            {std::string(), std::string()}}) {
        // Cleared so that the second round's checks look only at its own requests.
        stub->clearRequests();
        auto d = desk(77, ids.first, ids.second);
        d->start();
        ASSERT_TRUE(test::waitFor([&] { return !d->orderDetailIds().empty(); }));
        ASSERT_TRUE(waitForReplies());
        EXPECT_TRUE(stub->requestsTo("GET", "/main/patient/").empty());
        // Scans each recorded path, since a request built from a missing id could go to some other
        // address than the one checked above.
        for (const auto& r : stub->requests()) EXPECT_EQ(r.path.find("/main/patient"), std::string::npos) << r.path;
        for (const auto& r : stub->requests()) EXPECT_EQ(r.path.find("/emd/"), std::string::npos) << r.path;
        EXPECT_FALSE(d->patient());
        EXPECT_FALSE(d->emdDiagnosis());
    }
}

TEST_F(PaymentOrderProviderTest, ConfirmPostsTheInvoiceAndReadsItAgain) {
    relay->answer("account.move action_post", "true");
    relay->answer("account.move read", HIS_LOCAL::invoiceWith("not_paid", 100000));
    relay->answer("account.move.line read", HIS_LOCAL::kLines);
    stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(R"({"id":"c1","discountAmount":30000,"parentServiceNumber":"S-1"})"));
    auto d = desk();
    // start() is not called here, so the single invoice read counted below comes from the
    // confirmation itself.
    QCoro::waitFor(d->confirmInvoice());
    ASSERT_TRUE(test::waitFor([&] { return d->emdDiagnosis().has_value(); }));
    ASSERT_TRUE(waitForReplies());
    const auto posts = relayed("account.move", "action_post");
    ASSERT_EQ(posts.size(), 1u);
    // Posting sends the id alone, unlike the read, which adds an empty list.
    EXPECT_EQ(posts[0].at("params").dump(), "[77]");
    EXPECT_EQ(relayed("account.move", "read").size(), 1u);
    // The claim reply has no completion field, so the flag starts out false and the change below
    // must come from completedEmd().
    EXPECT_FALSE(d->emdDiagnosis()->isComplete);

    int changes = 0;
    // Connected only after the loads are over, so the count of two covers just completedEmd() and
    // setEBarimt(), one signal each.
    QObject::connect(d.get(), &PaymentOrderProvider::changed, [&] { ++changes; });
    d->completedEmd();
    EXPECT_TRUE(d->emdDiagnosis()->isComplete);
    d->setEBarimt(EBarimt::fromJson(Json::parse(R"({"id":"e9","invoiceId":77})")));
    EXPECT_EQ(d->ebarimt()->id, "e9");
    EXPECT_EQ(changes, 2);
}

} // namespace
