// The inpatient details screen's state over the stub: the load order, the visit list, the
// actions by status, the three sending actions and what they leave when refused, ids that must
// not reach a path, overtaken reloads, and the doctor-change request.
#include <atomic>
#include <chrono>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/inpatient/ipd_patient_details_provider.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace ipd_patient_details_provider_test {

// The ids adm-1 and v-1 are also part of the paths in scriptStay, so changing one here means
// changing it there. The stay's other values reappear in the expected header facts and request
// bodies.
constexpr const char* kAdmitted = R"({"id":"adm-1","voided":false,"status":"ADMITTED","visitId":"v-1","patientId":"p-1",
    "admittingPractitionerId":"pr-9","emrNo":"EMR-7","dayOfStay":4,"baseType":"IPD",
    "admissionDate":"2024-06-01T08:30:00","dischargeDate":"2024-06-12T00:00:00",
    "practitioner":{"id":"pr-9","voided":false,"lastName":"Бат","firstName":"Сараа"},
    "ward":{"id":"w-1","voided":false,"name":"Surgery ward"},"location":{"id":"r-3","voided":false,"name":"Room 3"},
    "bed":{"id":"b-2","voided":false,"code":"B-2"},
    "admissionQueue":{"id":"aq-1","voided":false,"priority":"EMERGENCY","primaryDiagnosisIcd10":"J18.9"}})";

// Changes a single text field of the admitted stay and leaves the rest alone, so that two replies
// differ in just the value a test looks at.
std::string stayWith(const char* key, const char* value) {
    Json stay = Json::parse(kAdmitted);
    stay[key] = value;
    return stay.dump();
}

class IpdPatientDetailsProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        // The translator is one shared instance, so texts loaded by an earlier test would still be
        // there. The checks below expect untranslated keys, such as Practitioner_not_found.
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
    }

    // Sets up the replies a full load needs. A test that wants a different answer for one route
    // registers it after this call, because the later registration wins.
    void scriptStay(const std::string& admission = kAdmitted) {
        stub->on("GET", "/ipd/admission/adm-1", StubReply::json(admission));
        stub->on("GET", "/emd/emdDiagnosis/v-1", StubReply::json(R"({"id":"e-1","voided":false,"parentServiceNumber":"SN-44"})"));
        stub->on("GET", "/main/visit/v-1", StubReply::json(R"({"id":"v-1","voided":false,"visitDate":"2024-06-01T08:00:00"})"));
        // v-2 has no visitDate, only a creation date, which gives the visit label its fallback
        // case.
        stub->on("POST", "/main/visit/search", StubReply::json(R"({"data":[
            {"id":"v-3","voided":false,"visitDate":"2024-06-05T09:00:00"},
            {"id":"v-2","voided":false,"dateCreated":"2024-06-03T10:00:00"}],"totalCount":2})"));
        stub->on("GET", "/solr/ICDALL/select", StubReply::json(
            R"({"response":{"numFound":1,"start":0,"docs":[{"id":"J18.9","_CODE":["J18.9"],"NAMEL":"Хатгалгаа","NAMEF":"Pneumonia"}]}})"));
    }

    // Loads and waits until the visits and the diagnosis have come.
    void load(IPDPatientDetailsProvider& details) {
        QCoro::waitFor(details.getAdmission());
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // and may fail again further down.
        ASSERT_TRUE(waitForReplies());
    }

    // Gives the method and path of the requests in the order the stub received them, which lets a
    // test check the load order as well as the set of reads.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        // The entity join's look-ups of referenced records are not the screen's reads.
        for (const auto& r : stub->requests())
            if (r.path != "/main/app/entity-map") out.push_back(r.method + " " + r.path);
        return out;
    }

    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
};

TEST_F(IpdPatientDetailsProviderTest, TheStayLoadsAdmissionClaimLineThenVisitsAndDiagnosis) {
    scriptStay();
    IPDPatientDetailsProvider details("adm-1");
    load(details);
    const auto sent = paths();
    // Guards the indexing and the begin() + 2 below, which would run past the end of a shorter
    // list.
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[0], "GET /ipd/admission/adm-1");
    EXPECT_EQ(sent[1], "GET /emd/emdDiagnosis/v-1");
    // The first two reads have a fixed order, because the claim line is read by the visit id that
    // the admission brings. The remaining reads may come in any order, so they are looked for and
    // not compared by position.
    const std::vector<std::string> rest(sent.begin() + 2, sent.end());
    for (const char* later : {"GET /main/visit/v-1", "POST /main/visit/search", "GET /solr/ICDALL/select"})
        EXPECT_NE(std::find(rest.begin(), rest.end(), later), rest.end()) << later;
    const auto search = stub->requestsTo("POST", "/main/visit/search");
    ASSERT_EQ(search.size(), 1u);
    const Json body = Json::parse(search[0].body);
    // The further visits are those whose parent is the stay's own visit, asked for newest first
    // and at most 100 on the first page.
    EXPECT_EQ(body["filter"][0][0]["key"], "parentId");
    EXPECT_EQ(body["filter"][0][0]["operation"], "EQ");
    EXPECT_EQ(body["filter"][0][0]["value"], "v-1");
    EXPECT_EQ(body["sort"][0]["name"], "visitDate");
    EXPECT_EQ(body["sort"][0]["ascending"], false);
    EXPECT_EQ(body["range"]["count"], 100);
    EXPECT_EQ(body["range"]["page"], 0);

    ASSERT_TRUE(details.admission());
    std::vector<std::string> ids;
    for (const Visit& v : details.visits()) ids.push_back(v.id.value_or(""));
    // The stay's own visit is put in front, followed by the found visits in the order of the
    // reply. It is also the one selected at first, although v-3 is newer.
    EXPECT_EQ(ids, (std::vector<std::string>{"v-1", "v-3", "v-2"}));
    EXPECT_EQ(details.selectedVisitId(), "v-1");
    EXPECT_EQ(IPDPatientDetailsProvider::visitLabel(details.visits()[2]), "2024-06-03") << "by its creation date";
    // The queue record in the reply has just the code J18.9. The diagnosis object is filled in
    // from the separate ICD search.
    ASSERT_TRUE(details.admission()->admissionQueue->primaryDiagnosis);
    EXPECT_EQ(details.admission()->admissionQueue->primaryDiagnosis->id, "J18.9");

    const auto facts = details.headerFacts();
    ASSERT_EQ(facts.size(), 11u);
    // The order matters, as the facts are compared by position. The two empty values show that a
    // fact the stay lacks keeps its row, and the last value comes from the claim line, not from
    // the admission.
    const std::vector<QString> values{"EMR-7", "Сараа Бат", "", "", "Emergency", "2024-06-01 ~ 2024-06-12",
                                      "Surgery ward", "Room 3", "B-2", "4", "SN-44"};
    for (std::size_t i = 0; i < facts.size(); ++i) EXPECT_EQ(facts[i].second, values[i]) << facts[i].first;

    details.onChangeVisit(std::string("v-3"));
    EXPECT_EQ(details.selectedVisitId(), "v-3");
    // A change to no visit is ignored, so the earlier selection stays.
    details.onChangeVisit(std::nullopt);
    EXPECT_EQ(details.selectedVisitId(), "v-3");
}

TEST_F(IpdPatientDetailsProviderTest, AStayWithoutAVisitReadsNoVisitsAndNoClaimLine) {
    stub->on("GET", "/ipd/admission/adm-1", StubReply::json(R"({"id":"adm-1","voided":false,"status":"ADMITTED"})"));
    IPDPatientDetailsProvider details("adm-1");
    load(details);
    // The whole list is compared, so any follow-up read would fail the test, the diagnosis search
    // included.
    EXPECT_EQ(paths(), (std::vector<std::string>{"GET /ipd/admission/adm-1"}));
    EXPECT_TRUE(details.visits().empty());
    EXPECT_FALSE(details.selectedVisitId());
    // The claim number keeps its row in the header and is blank when there is no claim line.
    EXPECT_EQ(details.headerFacts()[10].second, QString());
}

TEST_F(IpdPatientDetailsProviderTest, AnUnusableIdSendsNothingAndAFailedReadTellsSo) {
    // A slash would add a path segment, a question mark would start a query and a hash a fragment,
    // so the request would go to another address. An empty id would leave the segment blank.
    for (const char* id : {"", "a/b", "a?b", "a#b"}) {
        SCOPED_TRACE(id);
        IPDPatientDetailsProvider details(id);
        QCoro::waitFor(details.getAdmission());
        EXPECT_FALSE(details.admission());
        EXPECT_FALSE(details.loadError().isEmpty());
    }
    // Checked once after the loop, so it covers all four ids.
    EXPECT_TRUE(stub->requests().empty());
    stub->on("GET", "/ipd/admission/adm-1", StubReply::json(R"({"message":"No such stay"})", 404));
    IPDPatientDetailsProvider details("adm-1");
    QCoro::waitFor(details.getAdmission());
    EXPECT_FALSE(details.admission());
    EXPECT_EQ(details.loadError(), "No such stay");
}

TEST_F(IpdPatientDetailsProviderTest, TheActionsFollowTheStatus) {
    using A = StayAction;
    const std::vector<A> always{A::history, A::sealHistory, A::surgery};
    // Puts the three constant actions between those of the status and the closing one. For
    // ADMITTED that makes 4 + 3 + 1 = 8 actions, for the other statuses 0 + 3 + 1 = 4.
    const auto with = [&](std::vector<A> first, A last) {
        first.insert(first.end(), always.begin(), always.end());
        first.push_back(last);
        return first;
    };
    struct Case {
        const char* status;
        std::vector<A> actions;
    };
    // The four actions that change a running stay belong to ADMITTED alone. The last action is
    // discharge for each status here except DISCHARGED, which offers to cancel it.
    for (const Case& c : {Case{"ADMITTED", with({A::changeDoctor, A::transferWard, A::transferBed, A::extendDischargeDate}, A::discharge)},
                          Case{"DISCHARGED", with({}, A::cancelDischarge)}, Case{"TRANSFERRED", with({}, A::discharge)},
                          Case{"CANCELLED", with({}, A::discharge)}}) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(IPDPatientDetailsProvider::actionsFor(std::string(c.status)), c.actions);
    }
}

TEST_F(IpdPatientDetailsProviderTest, ABedTransferPostsItsBodyAndReloads) {
    // The transfer time is taken from the clock, so it has to be fixed for the body to be
    // predictable.
    const ScopedClock clock(DateTime::local(2024, 6, 10, 9, 30));
    scriptStay();
    stub->on("POST", "/ipd/transfer/transfer-bed", StubReply::json(R"({"id":"t-1","voided":false})"));
    IPDPatientDetailsProvider details("adm-1");
    load(details);
    // An empty bed id is refused before anything is sent.
    EXPECT_FALSE(QCoro::waitFor(details.saveBed("")));
    EXPECT_TRUE(stub->requestsTo("POST", "/ipd/transfer/transfer-bed").empty());
    EXPECT_TRUE(QCoro::waitFor(details.saveBed("b-5")));
    ASSERT_TRUE(waitForReplies());
    const auto sent = stub->requestsTo("POST", "/ipd/transfer/transfer-bed");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["bedId"], "b-5");
    EXPECT_EQ(body["admissionId"], "adm-1");
    // The first 19 characters are the date and the time to the second. Whatever follows, such as
    // fractions or a zone, is left out of the comparison.
    EXPECT_EQ(body["transferDateTime"].get<std::string>().substr(0, 19), "2024-06-10T09:30:00");
    // One read is from load and one from the reload after the transfer.
    EXPECT_EQ(stub->requestsTo("GET", "/ipd/admission/adm-1").size(), 2u) << "reloaded";
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "success");
}

TEST_F(IpdPatientDetailsProviderTest, ARefusedActionShowsTheMessageAndKeepsTheStay) {
    scriptStay();
    stub->on("POST", "/ipd/admission/cancel-discharge", StubReply::json(R"({"message":"Stay is not discharged"})", 400));
    IPDPatientDetailsProvider details("adm-1");
    load(details);
    EXPECT_FALSE(QCoro::waitFor(details.cancelDischargeDialog(QStringLiteral("wrong"))));
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, "Stay is not discharged");
    ASSERT_TRUE(details.admission());
    // The stay loaded before the refusal is still held, so the screen has something to show behind
    // the message.
    EXPECT_EQ(details.admission()->status, "ADMITTED");
    EXPECT_EQ(stub->requestsTo("GET", "/ipd/admission/adm-1").size(), 1u) << "not reloaded";
    EXPECT_FALSE(details.isSending());
}

TEST_F(IpdPatientDetailsProviderTest, CancellingADischargePostsItsBodyAndReloadsIntoTheAdmittedActions) {
    const std::string discharged = stayWith("status", "DISCHARGED");
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    scriptStay();
    // Answers the first read with the discharged stay and later ones with the admitted stay,
    // without delay, as the server would after a cancellation. It must come after scriptStay,
    // which registers the same route.
    stub->on("GET", "/ipd/admission/adm-1", test::slowFirstReply(discharged, kAdmitted, calls, std::chrono::milliseconds(0)));
    stub->on("POST", "/ipd/admission/cancel-discharge", StubReply::json(R"({"id":"adm-1","voided":false})"));
    IPDPatientDetailsProvider details("adm-1");
    load(details);
    EXPECT_EQ(IPDPatientDetailsProvider::actionsFor(details.admission()->status).back(), StayAction::cancelDischarge);
    EXPECT_TRUE(QCoro::waitFor(details.cancelDischargeDialog(QStringLiteral("Returned"))));
    ASSERT_TRUE(waitForReplies());
    const auto sent = stub->requestsTo("POST", "/ipd/admission/cancel-discharge");
    ASSERT_EQ(sent.size(), 1u);
    // The whole body is compared, so a further field would fail the test. The practitioner sent is
    // the stay's, as nobody is signed in here.
    EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"admissionId":"adm-1","notes":"Returned","practitionerId":"pr-9"})"));
    // Waits until the reload has put an admission back, because the next line reads through it.
    ASSERT_TRUE(test::waitFor([&] { return details.admission().has_value(); }));
    // changeDoctor comes first only for an ADMITTED stay, so this shows that the reloaded status
    // is the one in use.
    EXPECT_EQ(IPDPatientDetailsProvider::actionsFor(details.admission()->status).front(), StayAction::changeDoctor);
}

TEST_F(IpdPatientDetailsProviderTest, TheExtensionSendsOnlyTheDateAndTheRequesterAndNeedsAPractitioner) {
    scriptStay();
    stub->on("PUT", "/ipd/admission/adm-1", StubReply::json(R"({"id":"adm-1","voided":false})"));
    IPDPatientDetailsProvider details("adm-1");
    load(details);
    // Nobody is signed in yet, so there is no requester to name, and the extension stops with a
    // message before sending.
    EXPECT_FALSE(QCoro::waitFor(details.extendDischargeDate(DateTime::local(2024, 6, 20, 15, 0))));
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().text, "Practitioner_not_found");
    EXPECT_TRUE(stub->requestsTo("PUT", "/ipd/admission/adm-1").empty());

    prefs().setLoggedInUser(Json::parse(R"({"practitionerId":"pr-3","name":"Nurse"})"));
    EXPECT_TRUE(QCoro::waitFor(details.extendDischargeDate(DateTime::local(2024, 6, 20, 15, 0))));
    const auto sent = stub->requestsTo("PUT", "/ipd/admission/adm-1");
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    // Two fields and no more: the update must not send back the rest of the stay, which could
    // overwrite newer values on the server.
    EXPECT_EQ(body.size(), 2u) << body.dump();
    EXPECT_EQ(body["requestedBy"], "pr-3");
    // The time of day is cut off: 15:00 on 20 June goes out as midnight of the same day.
    EXPECT_EQ(body["dischargeDate"].get<std::string>().substr(0, 19), "2024-06-20T00:00:00");
    EXPECT_EQ(popups.shown.back().kind, "success");
}

TEST_F(IpdPatientDetailsProviderTest, TheExtensionStartsOnTheDischargeDateElseTomorrow) {
    const ScopedClock clock(DateTime::local(2024, 6, 10, 9, 30));
    stub->on("GET", "/ipd/admission/adm-1", StubReply::json(R"({"id":"adm-1","voided":false,"status":"ADMITTED"})"));
    IPDPatientDetailsProvider details("adm-1");
    load(details);
    // The stay has no discharge date, so the start falls back to the day after the clock's, 10
    // June + 1, at midnight and not at 09:30.
    EXPECT_EQ(details.extensionStart(), DateTime::local(2024, 6, 11));
    EXPECT_EQ(details.admissionAuditPath(), "ipd/admission-audit/entity/audit/adm-1");
}

TEST_F(IpdPatientDetailsProviderTest, TwoQuickReloadsLeaveTheNewerStayShown) {
    const std::string older = stayWith("emrNo", "OLD");
    const std::string newer = stayWith("emrNo", "NEW");
    auto calls = std::make_shared<std::atomic<int>>(0);
    scriptStay();
    // The counter goes up as reads reach the stub, and this lets the test know when the first one
    // has arrived before it starts the second.
    stub->on("GET", "/ipd/admission/adm-1", test::slowFirstReply(older, newer, calls));
    IPDPatientDetailsProvider details("adm-1");
    auto first = details.getAdmission();
    // The older read reaches the stub first, so it is the one answered late.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }, 2000));
    auto second = details.getAdmission();
    // The second load is awaited first, so the late answer to the first comes in when the newer
    // stay is already held, and it must not replace it.
    QCoro::waitFor(std::move(second));
    QCoro::waitFor(std::move(first));
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(details.admission());
    EXPECT_EQ(details.admission()->emrNo, "NEW");
    // Three is the stay's own visit plus the two found ones. Visits added by both loads would give
    // more.
    EXPECT_EQ(details.visits().size(), 3u) << "the visits of one load only";
}

TEST_F(IpdPatientDetailsProviderTest, ADoctorChangeWithoutADateSendsNoDateAndNoPriority) {
    stub->on("POST", "/ipd/transfer/transfer-practitioner-request", StubReply::json(R"({"id":"t-2","voided":false})"));
    // The provider works from the stay it is given, so this test needs no load and no replies for
    // the reads.
    IPDDoctorProvider doctor(Admission::fromJson(Json::parse(kAdmitted)));
    doctor.setReason(QStringLiteral("Leave"));
    EXPECT_TRUE(QCoro::waitFor(doctor.save()));
    // The same provider saves again with its reason kept, and the 14:00 set here goes out as
    // midnight of that day.
    doctor.setTransferDate(DateTime::local(2024, 6, 11, 14, 0));
    EXPECT_TRUE(QCoro::waitFor(doctor.save()));
    const auto sent = stub->requestsTo("POST", "/ipd/transfer/transfer-practitioner-request");
    ASSERT_EQ(sent.size(), 2u);
    // The exact comparison shows that an unset date and priority are left out altogether, not sent
    // as null.
    EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"admissionId":"adm-1","reason":"Leave"})"));
    EXPECT_EQ(Json::parse(sent[1].body)["transferDateTime"].get<std::string>().substr(0, 19), "2024-06-11T00:00:00");

    stub->on("POST", "/ipd/transfer/transfer-practitioner-request", StubReply::json(R"({"message":"Refused"})", 400));
    // A refusal makes save return false and shows the server's message.
    EXPECT_FALSE(QCoro::waitFor(doctor.save()));
    EXPECT_EQ(popups.shown.back().text, "Refused");
}

} // namespace ipd_patient_details_provider_test
