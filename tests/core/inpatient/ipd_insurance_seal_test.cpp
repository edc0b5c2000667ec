// The stay's insurance seal over the stub: what the seal, the claim line and the approval send,
// which replies count as done, what stops them before anything is sent, the buttons a stay gets,
// the newest DRG choice winning, and the history's search and forced cancellation.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QCoroTimer>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/json.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/stay_dialog_states.h"
#include "core/orders/emd_records.h"
#include "core/store/shared_pref.h"
#include "support/delayed_replies.h"
#include "support/recording_emd_popups.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

using namespace his;
using namespace std::chrono_literals;
using his::test::StubReply;

namespace ipd_insurance_seal_test {

constexpr const char* kCost = "/emd/emd/getHicsCostList";
constexpr const char* kSeal = "/emd/emd/saveService";
constexpr const char* kClaim = "/emd/emdDiagnosis/";
constexpr const char* kApproval = "/emd/emd/setApproval";
constexpr const char* kCancel = "/emd/emd/cancelService";
// The insurer's and the patient's shares add up to the total, 850000 + 150000 = 1000000. The claim
// tests rely on this sum to tell a split amount from a whole one.
constexpr const char* kCostRow =
    R"({"data":[{"serviceId":20130,"drgCode":"K35","amountHi":850000,"amountCit":150000,"amountTotal":1000000}],"totalCount":1})";
// The DRG choice reaches getHicsCost as a JSON text with lower-case keys, unlike the cost row,
// which spells the same code drgCode.
constexpr const char* kDrg = R"({"drgcode":"K35","hssubtypecode":"20130","icd10code":"K35.8","drgnamel":"Мухар олгой B"})";

// Messages of all four kinds go into one list with the kind as a prefix, so a single comparison
// checks the kind, the text, the order and that nothing else was shown.
class RecordingView final : public IpdInsuranceView {
public:
    void showError(const QString& text) override { shown.push_back("error:" + text.toStdString()); }
    void showInfo(const QString& text) override { shown.push_back("info:" + text.toStdString()); }
    void toastSuccess(const QString& text) override { shown.push_back("success:" + text.toStdString()); }
    void toastInfo(const QString& text) override { shown.push_back("toast:" + text.toStdString()); }
    // The answer is ready at once, so a state waiting on the note goes straight on. The title, the
    // proposed text and the minimum length are recorded for the test to check, but the minimum is
    // not enforced here.
    QCoro::Task<std::optional<QString>> askNote(QString title, QString initialText, int minLength) override {
        asked.push_back({title, initialText, minLength});
        std::optional<QString> given = note;
        co_return given;
    }
    QObject* screen() override { return nullptr; }
    void close(bool result) override { closed = result; }

    struct Asked {
        QString title, initial;
        int minLength;
    };
    std::vector<std::string> shown;
    std::vector<Asked> asked;
    // Left unset, this plays a user who dismisses the note dialog.
    std::optional<QString> note;
    // Unset means close was never called, which differs from a close that passed false.
    // EXPECT_FALSE(view.closed) therefore checks that the dialog stayed open, as an optional
    // holding false would still count as true.
    std::optional<bool> closed;
};

// Stands in for the fingerprint reader with three possible outcomes: a text, an empty text for a
// capture that gave nothing, and no value for a capture that failed. The seal must stop on the
// last two.
class FakeFingerprints final : public FingerprintSource {
public:
    QCoro::Task<std::optional<std::string>> capture(std::string visitId) override {
        visits.push_back(visitId);
        std::optional<std::string> given = answer;
        co_return given;
    }
    std::optional<std::string> answer = std::string("QUJD");
    std::vector<std::string> visits;
};

// The attending practitioner, doc-2, has a different register number from doc-1, who is signed in
// by the fixture. Keep the two distinct, because the tests tell by the number whose identity a
// request carries. The three queue texts feed the proposed note of the approval.
Json stayJson(const char* status = "ADMITTED", const char* baseType = "IPD") {
    Json j = Json::parse(R"({"id":"adm-1","voided":false,"visitId":"v1","emrNo":"EMR-7",
        "admissionDate":"2024-05-01T08:00:00","dischargeDate":"2024-05-08T00:00:00",
        "ward":{"id":"w1","name":"Surgery ward","voided":false},
        "practitioner":{"id":"doc-2","voided":false,"nationalityId":"УБ70010101"},
        "patient":{"id":"p1","voided":false,"nationalityId":"АБ99010203","name":[{"firstName":"Bat","lastName":"Dorj"}]},
        "admissionQueue":{"id":"q1","voided":false,"threeA":"A text","threeB":"B text","threeV":"V text"}})");
    j["status"] = status;
    j["baseType"] = baseType;
    return j;
}

// A claim line that makes the stay a sealed one. Its parentServiceNumber is the number the
// cancellation sends as serviceNumber.
EmdDiagnosis sealedLine() {
    return EmdDiagnosis::fromJson(Json::parse(R"({"id":"e1","voided":false,"visitId":"v1","parentServiceNumber":"SN-1"})"));
}

class IpdInsuranceSealTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        providers.makeCurrent();
        signIn(std::string("УБ85031412"));
        stub->on("POST", kCost, StubReply::json(kCostRow));
        stub->on("POST", kSeal, StubReply::json(R"({"code":"200","description":"Sealed"})"));
    }
    // May be called again within a test to change who is signed in. Without a number the key is
    // left out of the practitioner record, while a blank text is sent as it stands, so both forms
    // of a missing number can be tried.
    void signIn(std::optional<std::string> registerNumber) {
        prefs().setLoggedInUser(Json::parse(R"({"practitionerId":"doc-1","exp":4102444800})"));
        Json practitioner = Json::parse(R"({"id":"doc-1"})");
        if (registerNumber) practitioner["nationalityId"] = *registerNumber;
        stub->on("GET", "/main/practitioner/doc-1/full", StubReply::json(practitioner.dump()));
        // Drops the practitioner read earlier, so that the next use asks the stub again and sees
        // the new register number.
        providers.app().clearLoggedPractitioner();
    }
    // The state is given the addresses of the fixture's view and fingers. Assigning a fresh
    // RecordingView to view therefore clears the record in place, and a state opened before that
    // keeps writing to the same object.
    std::unique_ptr<IpdInsuranceInfoState> open(Json stay, std::optional<EmdDiagnosis> line = std::nullopt,
                                                InsuranceCodeSources sources = {}) {
        auto state = std::make_unique<IpdInsuranceInfoState>(Admission::fromJson(stay), std::move(line), std::move(sources));
        state->setView(&view);
        state->setFingerprints(&fingers);
        return state;
    }
    // A state with the DRG chosen and its cost row read.
    std::unique_ptr<IpdInsuranceInfoState> withCost(Json stay) {
        auto state = open(std::move(stay));
        QCoro::waitFor(state->getHicsCost(QString::fromLatin1(kDrg)));
        // ASSERT_TRUE cannot be used here, since it returns without a value and this helper
        // returns the state. A missing cost row is reported, but the test goes on.
        EXPECT_TRUE(state->hicsCost());
        return state;
    }
    // The bodies come in the order they were sent and pile up over the whole test unless
    // clearRequests is called, so back() is the newest one.
    std::vector<Json> sent(const char* path) const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", path)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }

    AppProviders providers;
    test::RecordingPopupPort popups;
    test::RecordingEmdPopups emdPopups;
    RecordingView view;
    FakeFingerprints fingers;
};

TEST_F(IpdInsuranceSealTest, TheSealBodyNamesThePractitionerTheDepartmentTheCategoryAndTheVisit) {
    struct Case {
        const char* baseType;
        int departNo;
    };
    // The stay's base type decides the department number, 7 for IPD and 1 for ICU, while the
    // department's name is the ward's in both passes.
    for (const Case& c : {Case{"IPD", 7}, Case{"ICU", 1}}) {
        SCOPED_TRACE(c.baseType);
        // Without this the second pass would still see the first pass's seal, and the check for
        // exactly one body would fail.
        stub->clearRequests();
        view = RecordingView();
        auto state = withCost(stayJson("ADMITTED", c.baseType));
        // The category is set as text but goes out as the number 3.
        state->setInsuranceType(QStringLiteral("3"));
        EXPECT_TRUE(QCoro::waitFor(state->saveEmdService()));
        const auto bodies = sent(kSeal);
        ASSERT_EQ(bodies.size(), 1u);
        const Json& b = bodies[0];
        // Both numbers are those of the signed-in practitioner, not of the attending doctor in the
        // stay.
        EXPECT_EQ(b["regNo"], "УБ85031412");
        EXPECT_EQ(b["doctorRegNo"], "УБ85031412");
        EXPECT_EQ(b["departNo"], c.departNo);
        EXPECT_EQ(b["departName"], "Surgery ward");
        EXPECT_EQ(b["freeTypeId"], 3);
        // The id in the body is the visit's, v1, not the admission's, adm-1.
        EXPECT_EQ(b["id"], "v1");
        EXPECT_EQ(b["hicsServiceId"], 20130);
        EXPECT_EQ(b["historyCode"], "EMR-7");
        EXPECT_EQ(b["patientFingerprint"], "QUJD");
        EXPECT_EQ(b["patientRegno"], "АБ99010203");
        // A completed seal closes the dialog with true, shows one success message and ends the
        // loading layer. The message is a fixed one, so the reply's own description, "Sealed", is
        // not shown.
        EXPECT_EQ(view.closed, std::optional<bool>(true));
        EXPECT_EQ(view.shown, (std::vector<std::string>{"success:Success"}));
        EXPECT_FALSE(state->isLoading());
    }
}

TEST_F(IpdInsuranceSealTest, OnlyACodeHolding200IsDoneEveryOtherReplyKeepsTheDialog) {
    struct Case {
        const char* name;
        StubReply reply;
        std::string shown;
    };
    // The first three replies succeed as HTTP and are refused by their content alone, so the HTTP
    // status is not enough to call a seal done. In the last the request itself fails, and the
    // server's message takes the place of the description.
    const Case cases[] = {
        {"refused", StubReply::json(R"({"code":"400","description":"Already sealed"})"), "info:Already sealed"},
        {"another code", StubReply::json(R"({"code":"500","description":"Insurer busy"})"), "info:Insurer busy"},
        {"no code", StubReply::json(R"({"description":"No answer"})"), "info:No answer"},
        {"failed", StubReply::json(R"({"message":"Server down"})", 502), "info:Server down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = RecordingView();
        // Registering the same route again replaces the earlier reply, so each pass gets its own.
        stub->on("POST", kSeal, c.reply);
        auto state = withCost(stayJson());
        EXPECT_FALSE(QCoro::waitFor(state->saveEmdService()));
        EXPECT_FALSE(view.closed);
        EXPECT_EQ(view.shown, (std::vector<std::string>{c.shown}));
        EXPECT_FALSE(state->isLoading());
    }
}

// Each row spoils one thing and leaves the rest in order, so the message shown names the check
// that stopped the seal. A blank register number is treated like a missing one, and an empty
// fingerprint like a failed capture.
TEST_F(IpdInsuranceSealTest, WhatStopsTheSealBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        std::optional<std::string> registerNumber;
        Json stay;
        bool cost;
        std::optional<std::string> finger;
        std::string shown;
    };
    Json noVisit = stayJson();
    noVisit.erase("visitId");
    Json noPatient = stayJson();
    noPatient.erase("patient");
    const Case cases[] = {
        {"no register number", std::nullopt, stayJson(), true, "QUJD", "error:Please_configure_the_nationality_id"},
        {"a blank register number", std::string("  "), stayJson(), true, "QUJD", "error:Please_configure_the_nationality_id"},
        {"no visit", std::string("УБ85031412"), noVisit, true, "QUJD", "error:Not_found_visit"},
        {"no patient", std::string("УБ85031412"), noPatient, true, "QUJD", "error:Error"},
        {"no cost row", std::string("УБ85031412"), stayJson(), false, "QUJD", "error:Please_select_drg"},
        {"the capture failed", std::string("УБ85031412"), stayJson(), true, std::nullopt, "error:Failed_to_get_fingerprint_data"},
        {"nothing captured", std::string("УБ85031412"), stayJson(), true, std::string(), "error:Failed_to_get_fingerprint_data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.registerNumber);
        view = RecordingView();
        fingers.answer = c.finger;
        // The row without a cost has to avoid withCost, which looks the cost up and expects to
        // find it. The rows without a visit or a patient still get their cost row, so the lookup
        // depends on neither.
        auto state = c.cost ? withCost(c.stay) : open(c.stay);
        EXPECT_FALSE(QCoro::waitFor(state->saveEmdService()));
        // Requests are not cleared between the rows, so this also covers the rows before it.
        EXPECT_TRUE(stub->requestsTo("POST", kSeal).empty());
        EXPECT_EQ(view.shown, (std::vector<std::string>{c.shown}));
        EXPECT_FALSE(view.closed);
        EXPECT_FALSE(state->isLoading()) << "the layer always ends";
    }
}

TEST_F(IpdInsuranceSealTest, CategoryThreeFilesTheWholeAmountAsTheInsurersAndALaterLineCarriesTheApproval) {
    // The reply carries no approval number, so the number on the second line can come from the
    // approval reply alone.
    stub->on("POST", kClaim, StubReply::json(R"({"id":"e9","voided":false,"visitId":"v1"})"));
    // The id and the approvalCode differ on purpose: the later claim line must take over the code,
    // ZL-15, and not z1.
    stub->on("POST", kApproval, StubReply::json(R"({"code":"200","description":"Approved","id":"z1","approvalCode":"ZL-15"})"));
    auto state = withCost(stayJson());
    state->setInsuranceType(QStringLiteral("3"));
    view.note = QStringLiteral("A description that is long enough to be accepted");
    // One call runs the whole chain: it asks for the note, files the claim line and then asks for
    // the approval.
    QCoro::waitFor(state->emdSetApproval());
    ASSERT_EQ(view.asked.size(), 1u);
    EXPECT_EQ(view.asked[0].title, "Description");
    EXPECT_EQ(view.asked[0].minLength, 30);
    // The note dialog opens with the text the stay builds from its queue record, so the user edits
    // a proposal instead of starting from nothing.
    EXPECT_EQ(view.asked[0].initial.toStdString(), Admission::fromJson(stayJson()).get3abv());
    // The same state runs the chain a second time, now holding the first approval, whose code goes
    // out with the second claim line. No second asking is checked, but two lines and two approvals
    // are.
    QCoro::waitFor(state->emdSetApproval());

    const auto claims = sent(kClaim);
    ASSERT_EQ(claims.size(), 2u);
    // In category 3 the whole 1000000 becomes the insurer's part and the patient's part is 0,
    // although the cost row splits it into 850000 and 150000. Amounts are sent as text.
    EXPECT_EQ(claims[0]["discountAmount"], "1000000");
    EXPECT_EQ(claims[0]["payedAmount"], "0");
    EXPECT_EQ(claims[0]["totalAmount"], "1000000");
    EXPECT_EQ(claims[0]["freeTypeId"], 3);
    EXPECT_EQ(claims[0]["doctorRegNo"], "УБ85031412");
    EXPECT_EQ(claims[0]["drgCode"], "K35");
    // Either form of having no approval passes here: the key left out, or the key sent as null.
    EXPECT_FALSE(claims[0].contains("doctorServiceNumber") && !claims[0]["doctorServiceNumber"].is_null())
        << "the first line has no approval yet";
    EXPECT_EQ(claims[1]["doctorServiceNumber"], "ZL-15");
    const auto approvals = sent(kApproval);
    ASSERT_EQ(approvals.size(), 2u);
    EXPECT_EQ(approvals[0]["patientRegno"], "АБ99010203");
    EXPECT_EQ(approvals[0]["patientFirstname"], "Bat");
    // The approval names the attending doctor's register number, while the claim line above
    // carries the signed-in practitioner's.
    EXPECT_EQ(approvals[0]["doctorRegno"], "УБ70010101");
    EXPECT_EQ(approvals[0]["visitId"], "v1");
    EXPECT_EQ(view.shown, (std::vector<std::string>{"toast:Approved", "toast:Approved"}));
    ASSERT_TRUE(state->approval());
    EXPECT_FALSE(state->isLoading());

    // Another category sends the two shares as the cost row gives them.
    auto plain = withCost(stayJson());
    plain->setInsuranceType(QStringLiteral("1"));
    EXPECT_TRUE(QCoro::waitFor(plain->saveEmdVisit(QStringLiteral("note"))));
    // Two lines were filed before this one, so the newest is taken from the end.
    const auto third = sent(kClaim).back();
    EXPECT_EQ(third["discountAmount"], "850000");
    EXPECT_EQ(third["payedAmount"], "150000");
}

TEST_F(IpdInsuranceSealTest, AFailedClaimLineShowsTheServersMessageAndAsksNoApproval) {
    stub->on("POST", kClaim, StubReply::json(R"({"message":"Visit closed"})", 400));
    auto state = withCost(stayJson());
    view.note = QStringLiteral("A description that is long enough to be accepted");
    QCoro::waitFor(state->emdSetApproval());
    // The line was sent once and refused. The approval needs a filed line, so the chain stops
    // there and the dialog shows the server's own words.
    EXPECT_EQ(sent(kClaim).size(), 1u);
    EXPECT_TRUE(stub->requestsTo("POST", kApproval).empty());
    EXPECT_EQ(view.shown, (std::vector<std::string>{"error:Visit closed"}));
    EXPECT_FALSE(state->isLoading());

    // A dismissed note sends nothing; without a cost row the claim line is refused.
    view = RecordingView();
    // The fresh view has no note, so this call plays the dismissed dialog. It must end silently,
    // as the single message expected below belongs to the refused claim line.
    QCoro::waitFor(state->emdSetApproval());
    auto bare = open(stayJson());
    EXPECT_FALSE(QCoro::waitFor(bare->saveEmdVisit(QStringLiteral("note"))));
    // Still the one line from the start of the test, so neither the dismissed note nor the missing
    // cost row sent another.
    EXPECT_EQ(sent(kClaim).size(), 1u);
    EXPECT_EQ(view.shown, (std::vector<std::string>{"error:Please_select_drg"}));
}

TEST_F(IpdInsuranceSealTest, TheButtonsFollowTheStatusTheSealAndTheInsuredFlag) {
    struct Case {
        const char* status;
        bool sealed;
        bool insured;
        bool approval, seal, cancelSeal;
    };
    // The approval needs an admitted and insured stay, sealed or not. The seal needs the same and
    // a stay not yet sealed. The cancellation depends on the seal alone, so it is still offered
    // for a discharged or cancelled stay. The last three values of a row stand for these buttons
    // in that order.
    for (const Case& c : {Case{"ADMITTED", false, true, true, true, false}, Case{"ADMITTED", false, false, false, false, false},
                          Case{"DISCHARGED", false, true, false, false, false}, Case{"ADMITTED", true, true, true, false, true},
                          Case{"DISCHARGED", true, true, false, false, true}, Case{"CANCELLED", true, true, false, false, true}}) {
        SCOPED_TRACE(std::string(c.status) + (c.sealed ? " sealed" : "") + (c.insured ? " insured" : ""));
        auto state = open(stayJson(c.status), c.sealed ? std::optional(sealedLine()) : std::nullopt);
        state->setInsured(c.insured);
        const auto shown = state->buttons();
        EXPECT_EQ(shown.approval, c.approval);
        EXPECT_EQ(shown.seal, c.seal);
        EXPECT_EQ(shown.cancelSeal, c.cancelSeal);
        // The inputs do not look at the status: a discharged stay that is insured and not sealed
        // still has them enabled.
        EXPECT_EQ(state->inputsEnabled(), !c.sealed && c.insured);
        EXPECT_TRUE(c.sealed ? state->isInsured() : state->isInsured() == c.insured) << "a sealed stay stays insured";
    }
}

TEST_F(IpdInsuranceSealTest, OnlyTheNewestDrgChoiceWritesAndTheLayerWaitsForEveryLookup) {
    stub->on("POST", kCost, [](const test::RecordedRequest& r) {
        const Json body = Json::parse(r.body);
        StubReply reply = StubReply::json(body.value("drgCode", "") == "OLD"
                                              ? R"({"data":[{"serviceId":1,"drgCode":"OLD","amountHi":1}],"totalCount":1})"
                                              : R"({"data":[{"serviceId":2,"drgCode":"NEW","amountHi":2}],"totalCount":1})");
        // The delay makes the answer to the first choice arrive after the answer to the second,
        // which is the order that could overwrite the newer cost row.
        if (body.value("drgCode", "") == "OLD") reply.delay = 250ms;
        return reply;
    });
    auto state = open(stayJson());
    // A QCoro task starts running when it is called, so the older lookup is already under way
    // before the newer one begins.
    QCoro::Task<void> older = state->getHicsCost(QStringLiteral(R"({"drgcode":"OLD","hssubtypecode":"1","drgnamel":"Old A"})"));
    QCoro::Task<void> newer = state->getHicsCost(QStringLiteral(R"({"drgcode":"NEW","hssubtypecode":"2","drgnamel":"New B"})"));
    // Waits for the newer lookup alone, so the checks that follow see the state while the older
    // one is unanswered.
    QCoro::waitFor(std::move(newer));
    EXPECT_TRUE(state->isLoading()) << "the older lookup still runs";
    ASSERT_TRUE(state->hicsCost());
    EXPECT_EQ(state->hicsCost()->drgCode, "NEW");
    QCoro::waitFor(std::move(older));
    EXPECT_FALSE(state->isLoading());
    // The late answer is dropped: the cost row, the chosen DRG and the grade all still belong to
    // the second choice.
    EXPECT_EQ(state->hicsCost()->drgCode, "NEW");
    EXPECT_EQ(state->drgDiagnose()->drgcode, "NEW");
    // The names end in different letters, "Old A" and "New B", so a grade of B shows that it
    // follows the newer choice as well.
    EXPECT_EQ(state->complexityGrade(), QStringLiteral("B"));
}

TEST_F(IpdInsuranceSealTest, TheCancelUsesTheAttendingDoctorAndClosesOnlyWhenDone) {
    Json noDoctor = stayJson();
    // Taking the number from the attending doctor is enough to stop the cancellation, even though
    // the signed-in practitioner has one.
    noDoctor["practitioner"].erase("nationalityId");
    auto missing = open(noDoctor, sealedLine());
    EXPECT_FALSE(QCoro::waitFor(missing->cancelEmdService()));
    EXPECT_EQ(view.shown, (std::vector<std::string>{"error:Please_configure_the_nationality_id"}));
    // The number is checked before the user is asked for a reason, so nobody types one in vain.
    EXPECT_TRUE(emdPopups.asked.empty());

    // This answer stays set and serves both the refused and the accepted cancellation below.
    emdPopups.answer = EmdCancelReason{"The patient left the hospital today", false};
    // The request succeeds as HTTP and is refused by its code, just as with the seal.
    stub->on("POST", kCancel, StubReply::json(R"({"code":"400","description":"Not allowed"})"));
    view = RecordingView();
    auto refused = open(stayJson(), sealedLine());
    EXPECT_FALSE(QCoro::waitFor(refused->cancelEmdService()));
    EXPECT_FALSE(view.closed) << "a refusal keeps the dialog";
    ASSERT_EQ(sent(kCancel).size(), 1u);
    EXPECT_EQ(sent(kCancel)[0]["regNo"], "УБ70010101");
    EXPECT_EQ(sent(kCancel)[0]["serviceNumber"], "SN-1");
    EXPECT_EQ(sent(kCancel)[0]["visitId"], "v1");

    stub->on("POST", kCancel, StubReply::json(R"({"code":"200"})"));
    auto done = open(stayJson(), sealedLine());
    EXPECT_TRUE(QCoro::waitFor(done->cancelEmdService()));
    // The view was not reset after the refusal, but that left closed unset, so the true comes from
    // this second cancellation.
    EXPECT_EQ(view.closed, std::optional<bool>(true));
}

// The service history.

EmdPatientDetail detail(const char* number, const char* created) {
    Json j = Json::object();
    if (number) j["serviceNumber"] = number;
    j["createdDate"] = created;
    return EmdPatientDetail::fromJson(j);
}

class EmdHistoryTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        providers.makeCurrent();
        // The rows are deliberately out of date order, one lacks a service number, and just one
        // has a status. This lets the tests check the sorting, the search and the cancellable flag
        // on the same history.
        stub->on("GET", "/emd/emd/getPatientData/AB99112233", StubReply::json(R"({"result":{"details":[
            {"serviceNumber":"XAB12-1","createdDate":"2024-01-01T10:00:00","status":"Тусламж үйлчилгээг авч байна."},
            {"serviceNumber":"zz-9","createdDate":"2024-03-01T10:00:00"},
            {"createdDate":"2024-02-01T10:00:00"},
            {"serviceNumber":"ab12-2","createdDate":"2024-04-01T10:00:00"}]}})"));
    }
    // A row without a service number appears as "-", so it keeps its place in the compared list.
    std::vector<std::string> shownNumbers(const EmdPatientInfoState& state) const {
        std::vector<std::string> out;
        for (const auto& d : state.shownDetails()) out.push_back(d.serviceNumber.value_or("-"));
        return out;
    }
    Patient patient() const { return Patient::fromJson(Json::parse(R"({"id":"p1","voided":false,"nationalityId":"AB99112233"})")); }

    AppProviders providers;
    test::RecordingPopupPort popups;
    test::RecordingEmdPopups emdPopups;
};

TEST_F(EmdHistoryTest, TheServiceNumberSearchIgnoresCaseAndPercentSignsAndClearingRestoresTheOrder) {
    EmdPatientInfoState state(patient());
    QCoro::waitFor(state.getEmdPatientDetails());
    // Newest first: April, March, February, January. The row without a number is sorted by its
    // date like the others.
    const std::vector<std::string> all{"ab12-2", "zz-9", "-", "XAB12-1"};
    ASSERT_EQ(shownNumbers(state), all);
    // Percent signs may stand on both sides, on one or on neither, and the case does not matter.
    // The text may also match inside a number, as ab12 does in XAB12-1.
    for (const char* value : {"%ab12%", "AB12", "ab12", "%AB12"}) {
        SCOPED_TRACE(value);
        BaseFilter filter;
        filter.setFilterAnd("serviceNumber", "li", Json(value));
        state.filterDetails(filter);
        EXPECT_EQ(shownNumbers(state), (std::vector<std::string>{"ab12-2", "XAB12-1"}));
    }
    BaseFilter other;
    other.setFilterAnd("status", "li", Json("%x%"));
    state.filterDetails(other);
    EXPECT_EQ(shownNumbers(state), all) << "terms of other keys change nothing";
    state.filterDetails(BaseFilter());
    EXPECT_EQ(shownNumbers(state), all);
    EXPECT_TRUE(stub->requestsTo("POST", "/emd/emdDiagnosis/search").empty()) << "the search never asks the server";
    // The details are sorted too, so back() is the January row, XAB12-1, the only one with a
    // status, and front() is ab12-2, which has none.
    EXPECT_TRUE(EmdPatientInfoState::isCancellable(state.details().back()));
    EXPECT_FALSE(EmdPatientInfoState::isCancellable(state.details().front()));
}

TEST_F(EmdHistoryTest, TheForcedCancelChecksTheClaimLineByTheExactNumberFirst) {
    prefs().setLoggedInUser(Json::parse(R"({"practitionerId":"doc-1","exp":4102444800})"));
    stub->on("GET", "/main/practitioner/doc-1/full", StubReply::json(R"({"id":"doc-1","nationalityId":"УБ85031412"})"));
    providers.app().clearLoggedPractitioner();
    EmdPatientInfoState state(patient());
    QCoro::waitFor(state.getEmdPatientDetails());
    QObject screen;

    // Not registered here: nothing is cancelled.
    stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    // The claim line is looked up first. With no line found, the call ends in a message before a
    // reason is asked for.
    QCoro::waitFor(state.cancel("XAB12-1", &screen));
    const auto searches = stub->requestsTo("POST", "/emd/emdDiagnosis/search");
    ASSERT_EQ(searches.size(), 1u);
    const Json filter = Json::parse(searches[0].body);
    EXPECT_EQ(filter["filter"][0][0]["key"], "parentServiceNumber");
    // The lookup asks for an exact match, since a partial one could find the line of another
    // service whose number contains this one.
    EXPECT_EQ(filter["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(filter["filter"][0][0]["value"], "XAB12-1");
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Энэ үзлэг тухайн эмнэлэг дээр бүртгэгдээгүй байна.");
    EXPECT_TRUE(emdPopups.asked.empty());

    // Registered, refused with 403: the server's message, then "Error"; the history stays.
    stub->on("POST", "/emd/emdDiagnosis/search",
             StubReply::json(R"({"data":[{"id":"e1","voided":false,"parentServiceNumber":"XAB12-1"}],"totalCount":1})"));
    stub->on("POST", "/emd/emd/cancelServiceForce", StubReply::json(R"({"message":"Forbidden here"})", 403));
    emdPopups.answer = EmdCancelReason{"The service was registered by mistake today", false};
    // Clears the message about the unregistered service, so that the count below covers the
    // refused cancellation alone.
    popups.shown.clear();
    QCoro::waitFor(state.cancel("XAB12-1", &screen));
    // The refusal is shown in two places: the server's message goes to the EMD popups and the
    // plain "Error" to the general ones.
    ASSERT_EQ(emdPopups.shown.size(), 1u);
    EXPECT_EQ(emdPopups.shown[0].message, "Forbidden here");
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, "Error");
    // The one read is from the start of the test, so a refused cancellation does not load the
    // history again.
    EXPECT_EQ(stub->requestsTo("GET", "/emd/emd/getPatientData/AB99112233").size(), 1u);

    // Done: the history is read again.
    stub->on("POST", "/emd/emd/cancelServiceForce", StubReply::json(R"({"code":"200"})"));
    QCoro::waitFor(state.cancel("XAB12-1", &screen));
    const auto force = stub->requestsTo("POST", "/emd/emd/cancelServiceForce");
    // The refused attempt is counted as well, so the accepted one is at index 1.
    ASSERT_EQ(force.size(), 2u);
    // Here the number is the signed-in practitioner's. The cancellation of a stay's seal uses the
    // attending doctor's instead.
    EXPECT_EQ(Json::parse(force[1].body)["regNo"], "УБ85031412");
    EXPECT_EQ(Json::parse(force[1].body)["serviceNumber"], "XAB12-1");
    EXPECT_EQ(stub->requestsTo("GET", "/emd/emd/getPatientData/AB99112233").size(), 2u);
}

} // namespace ipd_insurance_seal_test
