// The insurance closing of a paid, insured desk over the stub: the steps in their order, the
// send-service body that crossed the wire, the insurance's answers, and the closings that stop
// before anything is sent.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/base/clock.h"
#include "core/billing/close_emd_service.h"
#include "core/billing/create_ebarimt_state.h"
#include "core/billing/payment_order_provider.h"
#include "core/orders/emd_records.h"
#include "core/store/shared_pref.h"
#include "support/chatter_relay.h"
#include "support/record_keys.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Paid with nothing left open, which is the state in which the desk offers the closing.
constexpr const char* kPaidInvoice = R"([{"id":77,"name":"INV/2024/0077","state":"posted","payment_state":"paid",
    "move_type":"out_invoice","amount_total":100000,"amount_residual":0,"invoice_line_ids":[]}])";
// A claim line without a creation date or a paid amount.
constexpr const char* kClaimLine = R"({"id":"c1","visitId":"v1","icdCode":"J18.9","doctorRegNo":"УБ80010101",
    "hicsServiceId":101,"parentServiceNumber":"SN-1","startCode":"ST5","totalAmount":100000,"discountAmount":30000,
    "patient":{"id":"p1"},"creatorUser":{"id":"u1","fullName":"A"},"modifierUser":{"id":"u2","fullName":"B"}})";
// The patient's names and register number are expected again in the body sent to the insurance.
constexpr const char* kPatient = R"({"id":"p1","code":"PC-0001","nationalityId":"УБ95031512",
    "name":[{"firstName":"Болд","lastName":"Дорж"}]})";
// The practitioner carries the same register number as doctorRegNo in the claim line, which is how
// the closing finds the treating doctor.
constexpr const char* kDoctors = R"({"data":[{"id":"d1","nationalityId":"УБ80010101",
    "name":[{"firstName":"Сараа","lastName":"Бат"}],"specialities":[{"id":"s1","name":"Дотор"}]}],"totalCount":1})";

// The e-receipt panel as the closing sees it: records each issue and answers as told.
class ScriptedIssuer : public IEReceiptIssuer {
public:
    // Writes into the list that the fingerprint capture also uses, so a test sees the order of the
    // two steps and not just that both happened.
    explicit ScriptedIssuer(std::vector<std::string>& steps) : steps_(steps) {}
    QCoro::Task<bool> createEbarimt() override {
        // Noted before answering, so a refused receipt counts as a step too.
        steps_.push_back("receipt");
        co_return answer;
    }
    QCoro::Task<void> printEbarimt(EBarimt) override { co_return; }
    // Set to false to play a receipt that could not be issued, which must stop the closing.
    bool answer = true;

private:
    // A reference and not a copy: the list belongs to the fixture and must live longer than the
    // issuer.
    std::vector<std::string>& steps_;
};

} // namespace HIS_LOCAL

class CloseEmdServiceTest : public test::ServerFixture {
protected:
    // Sets up the answers of a closing that is accepted from start to end; tests replace a single
    // route to make one step fail.
    void SetUp() override {
        ServerFixture::SetUp();
        relay = std::make_unique<test::ChatterRelay>(*stub);
        relay->answer("account.move", "read", HIS_LOCAL::kPaidInvoice);
        relay->answer("account.move.line", "read", "[]");
        stub->on("POST", "/odoo/idmap/get-his-ids", StubReply::json(R"({"orderDetails":{}})"));
        stub->on("GET", "/main/patient/p1", StubReply::json(HIS_LOCAL::kPatient));
        stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(HIS_LOCAL::kClaimLine));
        stub->on("GET", "/billing/ebarimt/77/invoice", StubReply::json(R"({"message":"none"})", 404));
        stub->on("POST", "/main/practitioner/search", StubReply::json(HIS_LOCAL::kDoctors));
        // The code is the text "200". The same code as a number counts as a refusal, as the test
        // of the refusals shows.
        stub->on("POST", "/emd/emd/sendService", StubReply::json(R"({"code":"200"})"));
    }
    void TearDown() override {
        // The closing was built on a reference to the desk, so it has to go first.
        closing.reset();
        desk.reset();
        ServerFixture::TearDown();
    }

    // The desk once loaded, and its closing with the scripted panel (none with `withPanel` false).
    void load(bool withPanel = true) {
        desk = std::make_unique<PaymentOrderProvider>("v1", 77, "p1", "inbound");
        desk->start();
        // Invoice, patient and claim line load separately, and the closing draws on all three, so
        // it is built only when they are there.
        ASSERT_TRUE(test::waitFor([&] { return desk->invoice() && desk->patient() && desk->emdDiagnosis(); }));
        ASSERT_TRUE(waitForReplies());
        HIS_LOCAL::ScriptedIssuer* panel = withPanel ? &issuer : nullptr;
        auto capture = [this](std::string visitId) -> QCoro::Task<std::optional<std::string>> {
            steps.push_back("fingerprint " + visitId);
            std::optional<std::string> captured = fingerprint;  // a copy: the next run takes it again
            co_return captured;
        };
        // The panel is handed over as a function that the closing calls for itself; a null result
        // stands for a desk without a receipt panel.
        closing = std::make_unique<CloseEmdService>(*desk, [panel]() -> IEReceiptIssuer* { return panel; }, nullptr,
                                                    capture);
    }
    // Drives one closing to its end, whatever the outcome, and then waits for the remaining
    // replies so that the counts of requests are final.
    void run() {
        QCoro::waitFor(closing->sendEmdService());
        ASSERT_TRUE(waitForReplies());
    }
    std::vector<test::RecordedRequest> sent() const { return stub->requestsTo("POST", "/emd/emd/sendService"); }
    std::vector<QString> popups() const {
        std::vector<QString> out;
        for (const auto& p : popup.shown) out.push_back(p.text);
        return out;
    }

    test::RecordingNotifier toasts;
    test::RecordingPopupPort popup;
    std::unique_ptr<test::ChatterRelay> relay;
    // Declared before the issuer, which binds a reference to it when it is built.
    std::vector<std::string> steps;
    HIS_LOCAL::ScriptedIssuer issuer{steps};
    // Three cases: a text is a captured fingerprint, an empty text is one that was not found, and
    // no value is a capture that failed and has already told the user.
    std::optional<std::string> fingerprint = std::string("FP-77aa");
    std::unique_ptr<PaymentOrderProvider> desk;
    std::unique_ptr<CloseEmdService> closing;
};

TEST_F(CloseEmdServiceTest, AnAcceptedClosingSendsTheBodyAndCompletesTheClaimLine) {
    // The dates in the body carry no offset, so the zone is fixed to make them the same on each
    // machine.
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The claim line has no creation date, so the times sent come from this clock: the service
    // ends at 14:05 and starts 15 minutes before, at 13:50.
    ScopedClock clock(DateTime::local(2025, 3, 3, 14, 5));
    load();
    EXPECT_TRUE(closing->isOffered());
    run();

    EXPECT_EQ(steps, (std::vector<std::string>{"receipt", "fingerprint v1"}));
    const auto doctors = stub->requestsTo("POST", "/main/practitioner/search");
    ASSERT_EQ(doctors.size(), 1u);
    const Json search = Json::parse(doctors[0].body);
    // The doctor is searched for by the register number in the claim line, not by the signed-in
    // user.
    EXPECT_EQ(search["filter"], Json::parse(R"([[{"key":"nationalityId","operation":"EQ","value":"УБ80010101","obj":null}]])"));
    EXPECT_EQ(search["range"], Json::parse(R"({"count":100,"page":0})"));

    ASSERT_EQ(sent().size(), 1u);
    const Json body = Json::parse(sent()[0].body);
    // Top-level nulls are left out; the rest keep their order.
    EXPECT_EQ(test::keysOf(body),
              (std::vector<std::string>{"patientRegno", "patientFingerprint", "patientFirstname", "patientLastname",
                                        "payment", "healthInfo", "medicalInfo", "medicalLinks", "id", "invoiceId",
                                        "visitId", "regNo", "service", "treatingDoctor"}));
    EXPECT_EQ(body["patientRegno"], "УБ95031512");
    EXPECT_EQ(body["patientFingerprint"], "FP-77aa");
    EXPECT_EQ(body["patientFirstname"], "Болд");
    EXPECT_EQ(body["id"], "c1");
    // Both id and visitId carry the claim line's id "c1"; the visit "v1" is not what is sent here.
    EXPECT_EQ(body["visitId"], "c1");
    EXPECT_EQ(body["invoiceId"], 77);
    EXPECT_EQ(body["regNo"], "УБ80010101");
    // Compared as text, which shows that nulls inside payment stay in the body, unlike those at
    // the top level.
    EXPECT_EQ(body["payment"].dump(),
              R"({"posRno":"FP-77aa","totalAmount":100000,"discountAmount":null,"payedAmount":null,"salesName":"",)"
              R"("salesDate":"2025-03-03T14:05:00.000","vatAmount":0})");
    EXPECT_EQ(body["medicalInfo"]["icd10code"], "J18.9");
    EXPECT_EQ(body["medicalInfo"]["paymentType"], "0");
    const Json& service = body["service"];
    EXPECT_EQ(service["startDate"], "2025-03-03T13:50:00.000");
    EXPECT_EQ(service["endDate"], "2025-03-03T14:05:00.000");
    // With no department saved on the workstation, number 1 and this name are sent.
    EXPECT_EQ(service["departNo"], 1);
    EXPECT_EQ(service["departName"], "Эрчимт эмчилгээ, мэдээгүйжүүлгийн тасаг");
    EXPECT_EQ(service["totalAmount"], 100000);
    EXPECT_EQ(service["payedAmount"], 0);
    EXPECT_EQ(service["diagnosis"]["id"], "c1");
    // The claim line arrives with these three records joined to it; they must be taken out before
    // it goes along as the diagnosis.
    for (const char* joined : {"patient", "creatorUser", "modifierUser"}) EXPECT_FALSE(service["diagnosis"].contains(joined)) << joined;
    EXPECT_EQ(body["treatingDoctor"].dump(),
              R"([{"doctorRegno":"УБ80010101","doctorLastname":"Бат","doctorFirstname":"Сараа","licenseNo":null,"specialty":"Дотор"}])");

    // The desk's own claim line is marked complete without loading it again, and that is what
    // withdraws the offer to close.
    EXPECT_TRUE(desk->emdDiagnosis()->isComplete);
    EXPECT_FALSE(closing->isOffered());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_TRUE(popup.shown.empty());
    EXPECT_FALSE(closing->isRunning());
}

// The insurance's refusals: the reply's description, else the call's message, else "Error".
TEST_F(CloseEmdServiceTest, ARefusedClosingShowsWhyAndLeavesTheClaimLineOpen) {
    struct Case {
        const char* reply;
        int status;
        const char* shown;  // none: any text
    };
    // The first row differs from an accepted reply in the type of its code alone: 200 as a number
    // is refused. The last row is no object, so no description can be read from it.
    const Case cases[] = {
        {R"({"code":200,"description":"D"})", 200, "D"},
        {R"({"code":"500","description":"Хугацаа дууссан"})", 200, "Хугацаа дууссан"},
        {R"({"message":"Down"})", 500, "Down"},
        {R"(["200"])", 200, nullptr},  // not an object: the call's own message
    };
    // Loading once is enough: a refused closing leaves the claim line open, so the next row can
    // run on the same desk.
    load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        stub->on("POST", "/emd/emd/sendService", StubReply::json(c.reply, c.status));
        popup.shown.clear();
        run();
        ASSERT_EQ(popups().size(), 1u);
        if (c.shown) { EXPECT_EQ(popups()[0], QString::fromUtf8(c.shown)); }
        else EXPECT_FALSE(popups()[0].isEmpty());
        EXPECT_FALSE(desk->emdDiagnosis()->isComplete);
        EXPECT_TRUE(closing->isOffered());
    }
    // Four rows, four requests: each refusal came from the reply, and none of the closings stopped
    // earlier.
    EXPECT_EQ(sent().size(), 4u);
    // With neither a description nor a message, this is the text that remains.
    EXPECT_EQ(CloseEmdService::refusal(ResponseMeta{}), "Error");
}

TEST_F(CloseEmdServiceTest, NoFingerprintOrNoDoctorSendsNothing) {
    load();
    // An empty fingerprint is reported by the closing itself, and it stops before the doctor is
    // looked up.
    fingerprint = std::string();
    run();
    EXPECT_EQ(popups(), std::vector<QString>{"Fingerprint not found"});
    EXPECT_TRUE(stub->requestsTo("POST", "/main/practitioner/search").empty());

    // A failed capture has told the user itself.
    popup.shown.clear();
    fingerprint = std::nullopt;
    run();
    EXPECT_TRUE(popup.shown.empty());

    // The fingerprint is taken, but no practitioner has the claim line's register number.
    fingerprint = std::string("FP-1");
    stub->on("POST", "/main/practitioner/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    run();
    EXPECT_EQ(popups(), std::vector<QString>{"Doctor not found"});
    // The capture comes before the doctor search, so the user has already given a fingerprint when
    // the doctor turns out to be missing.
    EXPECT_EQ(steps.back(), "fingerprint v1");
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(desk->emdDiagnosis()->isComplete);
}

TEST_F(CloseEmdServiceTest, TheReceiptComesFirstWhenThePanelIsThere) {
    // Refused: nothing more is asked or sent.
    load();
    // The panel is there but refuses, which stops the closing ahead of the fingerprint.
    issuer.answer = false;
    run();
    EXPECT_EQ(steps, std::vector<std::string>{"receipt"});
    EXPECT_TRUE(sent().empty());

    // Without the panel the closing goes on.
    steps.clear();
    // Builds a new desk and closing whose panel function returns null. A missing panel skips the
    // receipt step instead of failing it.
    load(false);
    run();
    EXPECT_EQ(steps, std::vector<std::string>{"fingerprint v1"});
    // The refused run before sent nothing, so the one request belongs to this run.
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(CloseEmdServiceTest, APressWhileTheClosingRunsDoesNothing) {
    load();
    // The task is kept and not waited for. It runs at once up to its first wait, so isRunning() is
    // already true on the next line.
    auto first = closing->sendEmdService();
    EXPECT_TRUE(closing->isRunning());
    // The second press returns without touching the first, so each step below appears once.
    QCoro::waitFor(closing->sendEmdService());
    // A task cannot be copied, so it is moved into the wait.
    QCoro::waitFor(std::move(first));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(steps, (std::vector<std::string>{"receipt", "fingerprint v1"}));
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_FALSE(closing->isRunning());
}

TEST_F(CloseEmdServiceTest, TheWorkstationsDepartmentIsSent) {
    load();
    Json config = Json::object();
    config["EMD_DEPART_NO"] = 4;
    config["EMD_DEPART_NAME"] = "Дотор";
    // Saved after the closing was built, yet it takes effect: the department is read when the
    // closing runs.
    ASSERT_TRUE(prefs().setUserLocalConfig(config));
    run();
    ASSERT_EQ(sent().size(), 1u);
    const Json service = Json::parse(sent()[0].body)["service"];
    EXPECT_EQ(service["departNo"], 4);
    EXPECT_EQ(service["departName"], "Дотор");
}

TEST_F(CloseEmdServiceTest, AClosingWhoseHolderWentChangesNothing) {
    load();
    auto task = closing->sendEmdService();
    // The service is destroyed while its own coroutine is still waiting. When that resumes it must
    // notice this and leave the desk and the toasts alone.
    closing.reset();
    QCoro::waitFor(std::move(task));
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(desk->emdDiagnosis()->isComplete);
    EXPECT_TRUE(toasts.entries.empty());
}

} // namespace
} // namespace his
