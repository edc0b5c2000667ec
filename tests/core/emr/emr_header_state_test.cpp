// The record header's state against the loopback stub: holding and resuming a visit, the counter
// version, the health-summary form search, starting the examination, ending the visit and the
// seal history's address.
#include <chrono>
#include <memory>

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/base_audit.h"
#include "core/app/dialogs/emr_dialogs.h"
#include "core/base/json_parse.h"
#include "core/emr/emr_header_controls.h"
#include "core/emr/emr_header_state.h"
#include "core/net/pms_api.h"
#include "core/net/request_helper_factory.h"
#include "core/emr/emr_provider.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/recording_emd_popups.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {
// The quotes belong to the value: the endpoint answers with a bare JSON string, not an object.
constexpr const char* kServerTime = R"("2026-03-04T05:06:07Z")";
// The insurance service reads the diagnosis results here before it is sent, so the tests take an
// absence of requests to this path as a sign that the service was not started.
constexpr const char* kResults = "/report/tm/archetype-result/search";

// Gives 300 characters, the least the insurance examination text may have. The letter takes two
// bytes in UTF-8, so the string is 600 bytes long.
std::string longText() {
    std::string out;
    for (int i = 0; i < 300; ++i) out += "ү";
    return out;
}
} // namespace HIS_LOCAL

// Runs the header on a real record state whose requests go to the stub. A test sets the replies,
// calls open, acts on header_, and then reads the requests from the stub and the effects from the
// recording ports.
class EmrHeaderStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // The status changes send this practitioner id, which is why the expected bodies below
        // carry "p-17".
        prefs().setLoggedInUser(Json{{"exp", 4102444800}, {"practitionerId", "p-17"}});
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1"})"));
        // By default the record has no claim line. A test that needs one replaces this reply
        // before it calls open, because opening is what loads it.
        stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    }
    // Builds the record and then the header on it. The visit reply is set first, since the record
    // loads it from the start. It returns void because ASSERT_TRUE leaves the function with a
    // plain return. It can be called again in the same test to begin with a fresh record.
    void open(const char* visit, bool insured = false) {
        stub->on("GET", "/main/visit/v2", StubReply::json(visit));
        EmrRecordArgs args;
        args.patientId = "p1";
        args.visitId = "v2";
        // Decides whether ending the visit takes the insurance path; without it the end is a plain
        // status change.
        args.emd = insured;
        record_ = std::make_unique<EmrProvider>(args);
        ASSERT_TRUE(his::test::waitFor([&] { return !record_->isLoading(); }, 5000));
        // The end of loading does not prove that all requests are answered, so the outstanding
        // ones are waited for as well. One arriving later would be counted among the test's own.
        ASSERT_TRUE(waitForReplies());
        header_ = std::make_unique<EmrHeaderState>(*record_);
        // Forgets the loading requests, so the counts in the tests cover only what the tested call
        // sent.
        stub->clearRequests();
    }

    std::vector<test::RecordedRequest> puts() const { return stub->requestsTo("PUT", "/main/visit/v2"); }
    // Answers the end's question with yes and waits for everything it sent.
    void endVisit() {
        popups.answers = {true};
        // Runs the event loop until the task has finished. The wait for replies after it covers
        // the requests the task sends without awaiting them.
        QCoro::waitFor(header_->endVisit(nullptr));
        ASSERT_TRUE(waitForReplies());
    }

    // The recording ports are not passed to the header. The tests script their answers and read
    // what they recorded.
    test::RecordingPopupPort popups;
    test::RecordingEmdPopups emdPopups;
    test::RecordingTabPort tabs;
    test::ScriptedDialogPort dialogs;
    // Declared before header_ and therefore destroyed after it, since the header is built on a
    // reference to this record.
    std::unique_ptr<EmrProvider> record_;
    std::unique_ptr<EmrHeaderState> header_;
};

TEST_F(EmrHeaderStateTest, HoldingSendsTheStatusWithThePractitionerAndTheCountedSecondsThenClosesTheTab) {
    open(R"({"id":"v2","status":"IN_PROGRESS"})");
    // Stands for the running counter: these 95 seconds must come back as "duration" in the body.
    record_->setDuration(95);
    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"ON_HOLD","duration":95})"));
    popups.answers = {true};
    QCoro::waitFor(header_->holdVisit());
    ASSERT_TRUE(waitForReplies());
    const auto puts = stub->requestsTo("PUT", "/main/visit/v2");
    ASSERT_EQ(puts.size(), 1u);
    const Json body = parseJsonLimited(puts[0].body).value;
    // The whole body is compared, so an additional key would fail too. Unlike the body that ends a
    // visit, this one has no "id" and no end time.
    EXPECT_EQ(body, (Json{{"voided", false}, {"status", "ON_HOLD"}, {"practitionerId", "p-17"}, {"duration", 95}}));
    // The popup records the message before translation, so the test translates it itself. Using
    // at() turns a missing popup into an exception instead of an invalid read.
    EXPECT_EQ(translate(popups.shown.at(0).messages.at(0)), "Hold this visit?");
    EXPECT_EQ(record_->visitStatusText(), "ON_HOLD");
    EXPECT_EQ(record_->durationSeconds(), 95);
    // The version begins at 0 and goes up by one for each accepted status change; a refused one
    // leaves it alone.
    EXPECT_EQ(header_->counterVersion(), 1);
    EXPECT_EQ(tabs.removed, 1);
}

// The same holdVisit call serves both directions, and the record's current status chooses:
// "ON_HOLD" asks the resume question and goes to "IN_PROGRESS". The counter version goes up as it
// does for a hold, but the tab stays open.
TEST_F(EmrHeaderStateTest, ResumingAHeldVisitAsksTheResumeQuestionAndKeepsTheTab) {
    open(R"({"id":"v2","status":"ON_HOLD"})");
    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"IN_PROGRESS"})"));
    popups.answers = {true};
    QCoro::waitFor(header_->holdVisit());
    EXPECT_EQ(translate(popups.shown.at(0).messages.at(0)), "Resume this visit?");
    EXPECT_EQ(record_->visitStatusText(), "IN_PROGRESS");
    EXPECT_EQ(header_->counterVersion(), 1);
    EXPECT_EQ(tabs.removed, 0);
}

// With nothing counted and nothing stored, the duration key is left out altogether rather than
// sent as null or 0. Both directions are checked, as each row pairs an opened status with an
// answer carrying the other one.
TEST_F(EmrHeaderStateTest, HoldAndResumeSendNoDurationWhenNoneWasCountedOrStored) {
    struct Case {
        const char* visit;
        const char* answer;
    };
    const Case cases[] = {{R"({"id":"v2","status":"IN_PROGRESS"})", R"({"id":"v2","status":"ON_HOLD"})"},
                          {R"({"id":"v2","status":"ON_HOLD"})", R"({"id":"v2","status":"IN_PROGRESS"})"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visit);
        open(c.visit);
        // The precondition of the test: neither the visit's JSON nor a call to setDuration has
        // given the record any seconds.
        ASSERT_FALSE(record_->durationSeconds());
        stub->on("PUT", "/main/visit/v2", StubReply::json(c.answer));
        popups.answers = {true};
        QCoro::waitFor(header_->holdVisit());
        ASSERT_TRUE(waitForReplies());
        // Each round expects one request because open clears the list; without that the second
        // round would count two.
        ASSERT_EQ(puts().size(), 1u);
        const Json body = parseJsonLimited(puts()[0].body).value;
        EXPECT_FALSE(body.contains("duration")) << body.dump();
        EXPECT_EQ(body["practitionerId"], "p-17");
    }
}

// Covers the two ways a hold can come to nothing. A declined question sends no request; a refusal
// by the server shows the server's own message. In both cases the status changes only with an
// accepted answer, so the record is still "IN_PROGRESS" for the second attempt.
TEST_F(EmrHeaderStateTest, AFailedOrDeclinedStatusChangeKeepsVisitVersionAndTab) {
    open(R"({"id":"v2","status":"IN_PROGRESS"})");
    popups.answers = {false};
    QCoro::waitFor(header_->holdVisit());
    EXPECT_TRUE(stub->requestsTo("PUT", "/main/visit/v2").empty());

    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"message":"Visit is locked"})", 400));
    popups.answers = {true};
    QCoro::waitFor(header_->holdVisit());
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, "Visit is locked");
    EXPECT_EQ(record_->visitStatusText(), "IN_PROGRESS");
    // Still 0 after two attempts: the version follows accepted changes, not presses.
    EXPECT_EQ(header_->counterVersion(), 0);
    EXPECT_EQ(tabs.removed, 0);
}

// A configured form id is not enough to open the dialog. The search must also return the form, and
// a failed search counts the same as an empty one.
TEST_F(EmrHeaderStateTest, TheHealthSummaryFormOpensOnlyWhenTheSearchFindsOne) {
    // The text carries the stub's address beside the form id, so that requests made after loading
    // it still go to the stub.
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nHEALTH_SUMMARY_ID=hs-1\n");
    open(R"({"id":"v2","status":"IN_PROGRESS"})");
    struct Reply {
        StubReply reply;
        bool opens;
    };
    const Reply replies[] = {{StubReply::json(R"({"message":"down"})", 500), false},
                             {StubReply::json(R"({"data":[],"totalCount":0})"), false},
                             {StubReply::json(R"({"data":[{"id":"hs-1","name":"Summary"}],"totalCount":1})"), true}};
    for (const Reply& r : replies) {
        // One fixture serves all three rounds and its recorders keep adding up, so both are
        // emptied before each round.
        dialogs.opened.clear();
        stub->clearRequests();
        stub->on("POST", "/encounter/form/search", r.reply);
        QCoro::waitFor(header_->showTemplateHealthSummary());
        const auto searches = stub->requestsTo("POST", "/encounter/form/search");
        ASSERT_EQ(searches.size(), 1u);
        const Json filter = parseJsonLimited(searches[0].body).value;
        // Only asks that the configured id occurs somewhere in the filter; the filter's shape is
        // left open.
        EXPECT_EQ(filter.dump().find("hs-1") != std::string::npos, true) << filter.dump();
        ASSERT_EQ(dialogs.opened.size(), r.opens ? 1u : 0u);
        // Without an opened dialog there is no first entry to read the arguments from.
        if (!r.opens) continue;
        EXPECT_EQ(dialogs.opened[0].name, emr_dialogs::kOpenEhrForm.name);
        EXPECT_EQ(dialogs.opened[0].arguments["form"]["id"], "hs-1");
        EXPECT_EQ(dialogs.opened[0].arguments["patientId"], "p1");
        EXPECT_EQ(dialogs.opened[0].arguments["visitId"], "v2");
        EXPECT_EQ(dialogs.opened[0].arguments["mode"], "create");
    }
}

// The end first asks the server for its time and sends that as the end of the visit, so the local
// clock plays no part. The tab closes and the status changes only if the server accepts the PUT.
TEST_F(EmrHeaderStateTest, EndingAVisitSendsItsIdTheEndAndTheServerTimeAndClosesTheTabOnlyWhenTaken) {
    stub->on("GET", "/main/system-date/", StubReply::json(HIS_LOCAL::kServerTime));
    struct Case {
        const char* name;
        StubReply reply;
        bool taken;
    };
    const Case cases[] = {{"taken", StubReply::json(R"({"id":"v2","status":"COMPLETE","duration":40})"), true},
                          {"refused", StubReply::json(R"({"message":"Orders are open"})", 400), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter and the popups last through both rounds; left alone, the refused round would
        // still see the tab closed by the accepted one.
        tabs.removed = 0;
        popups.shown.clear();
        open(R"({"id":"v2","status":"IN_PROGRESS"})");
        // Set after open, which replaces the record, and expected in the body as the duration of
        // 40.
        record_->setDuration(40);
        stub->on("PUT", "/main/visit/v2", c.reply);
        endVisit();
        EXPECT_EQ(translate(popups.shown.at(0).messages.at(0)), "End this visit?");
        ASSERT_EQ(puts().size(), 1u);
        // Beyond the keys of a hold, the end also sends the visit's id and the end time. The
        // expected time passes through the same parsing and formatting, so the check does not
        // depend on how an instant is written.
        const Json expected{{"id", "v2"}, {"voided", false}, {"status", "COMPLETE"}, {"practitionerId", "p-17"},
                            {"actualEndDateTime", DateTime::parseIso("2026-03-04T05:06:07Z")->toIsoString()},
                            {"duration", 40}};
        EXPECT_EQ(parseJsonLimited(puts()[0].body).value, expected);
        EXPECT_EQ(record_->visitStatusText(), c.taken ? "COMPLETE" : "IN_PROGRESS");
        EXPECT_EQ(tabs.removed, c.taken ? 1 : 0);
        // When the end is accepted, the question is still the last popup, so nothing was shown
        // after it. A refusal adds an error popup.
        EXPECT_EQ(popups.shown.back().kind, c.taken ? "confirmation" : "error");
        if (!c.taken) { EXPECT_EQ(popups.shown.back().text, "Orders are open"); }
    }
}

TEST_F(EmrHeaderStateTest, ADeclinedEndSendsNothing) {
    open(R"({"id":"v2","status":"IN_PROGRESS"})");
    popups.answers = {false};
    QCoro::waitFor(header_->endVisit(nullptr));
    ASSERT_TRUE(waitForReplies());
    // Looks at all requests rather than only the PUT: the server's time must not be asked for
    // either until the question is answered with yes.
    EXPECT_TRUE(stub->requests().empty());
}

// The insurance checks come before any change to the visit. Five characters are fewer than the 300
// required, so neither the diagnosis search nor the PUT goes out and the tab stays open.
TEST_F(EmrHeaderStateTest, AnInsuredEndWithAShortExaminationTextSendsNothing) {
    open(R"({"id":"v2","status":"IN_PROGRESS"})", true);
    record_->setEmdDescription("short");
    endVisit();
    EXPECT_TRUE(puts().empty());
    EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kResults).empty());
    // This message arrives at the insurance popups, a different recorder from the one that answers
    // the end's question.
    ASSERT_EQ(emdPopups.shown.size(), 1u);
    EXPECT_EQ(emdPopups.shown[0].message, "Даатгалд зориулсан үзлэгийн 300 тэмдэгт оруулна уу");
    EXPECT_EQ(tabs.removed, 0);
}

// Two separate reasons to skip the insurance service: a claim line that already has a service
// number, or a visit that is already "COMPLETE". Either way the visit is still sent as "COMPLETE",
// and unlike an end without insurance it leaves the tab open.
TEST_F(EmrHeaderStateTest, AnInsuredVisitWithALiveClaimLineOrAlreadyCompleteOnlyCompletes) {
    stub->on("GET", "/main/system-date/", StubReply::json(HIS_LOCAL::kServerTime));
    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"COMPLETE"})"));
    struct Case {
        const char* name;
        const char* visit;
        const char* claimLines;
    };
    const Case cases[] = {
        {"live claim line", R"({"id":"v2","status":"IN_PROGRESS"})",
         R"({"data":[{"id":"d1","parentServiceNumber":"SN-1"}],"totalCount":1})"},
        {"complete", R"({"id":"v2","status":"COMPLETE"})", R"({"data":[],"totalCount":0})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before open, because the record reads its claim line while loading.
        stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(c.claimLines));
        open(c.visit, true);
        endVisit();
        EXPECT_TRUE(stub->requestsTo("POST", HIS_LOCAL::kResults).empty());
        ASSERT_EQ(puts().size(), 1u);
        EXPECT_EQ(parseJsonLimited(puts()[0].body).value["status"], "COMPLETE");
        EXPECT_EQ(tabs.removed, 0);
    }
}

// Guards against sending the same service twice. The first end gets the service accepted but the
// visit's PUT refused. The reload still finds no claim line, so only the header's own memory of
// the acceptance can keep the second end from sending the service again.
TEST_F(EmrHeaderStateTest, AnAcceptedInsuranceServiceIsNotSentAgainBeforeItsClaimLineArrives) {
    stub->on("GET", "/main/system-date/", StubReply::json(HIS_LOCAL::kServerTime));
    // A main diagnosis with code A01, which the lookup stubbed next turns into a group. Without
    // both, the service would stop at its diagnosis check.
    stub->on("POST", HIS_LOCAL::kResults, StubReply::json(std::string(R"([{"archetypeId":")") + emd_service::kMainDiagnosisArchetype +
                                               R"(","results":[{"a5":{"value":{"code":"A01","value":"x"}}}]}])"));
    stub->on("GET", "/solr/drg1/select",
             StubReply::json(R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[{"id":"A01_1","hssubtypecode":"12",)"
                             R"("drgcode":"D55","drgnamel":"Typhoid","icd10code":"A01","icd9code":"89.0","_version_":1}]}})"));
    stub->on("POST", "/emd/insurance/", StubReply::json(R"({"id":"ip1"})"));
    // The refusal keeps the visit "IN_PROGRESS". If it were taken, the second end would skip the
    // service because the visit was complete, and the test would prove nothing about the
    // remembered acceptance.
    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"message":"locked"})", 400));
    open(R"({"id":"v2","status":"IN_PROGRESS"})", true);
    record_->setEmdDescription(HIS_LOCAL::longText());
    endVisit();
    EXPECT_EQ(stub->requestsTo("POST", "/emd/insurance/").size(), 1u);
    EXPECT_EQ(puts().size(), 1u);
    EXPECT_TRUE(header_->serviceAccepted());
    // The claim line's reload found none yet: the second end only completes.
    endVisit();
    EXPECT_EQ(stub->requestsTo("POST", "/emd/insurance/").size(), 1u);
    // The requests are not cleared between the two ends, so this total holds one PUT from each.
    EXPECT_EQ(puts().size(), 2u);
    EXPECT_EQ(tabs.removed, 0);
}

// The task outlives the header here. When its answer comes, it must notice that the header has
// gone and show no error popup for the refusal.
TEST_F(EmrHeaderStateTest, AnAnswerAfterTheHeaderHasGoneChangesNothing) {
    stub->on("GET", "/main/system-date/", StubReply::json(HIS_LOCAL::kServerTime));
    open(R"({"id":"v2","status":"IN_PROGRESS"})");
    StubReply late = StubReply::json(R"({"message":"locked"})", 400);
    // Leaves time to destroy the header between the arrival of the request and its answer.
    late.delay = std::chrono::milliseconds(300);
    stub->on("PUT", "/main/visit/v2", late);
    popups.answers = {true};
    auto task = header_->endVisit(nullptr);
    // Waits until the stub has the PUT, so the header goes while the answer is pending and not
    // before the request was sent.
    ASSERT_TRUE(his::test::waitFor([&] { return !puts().empty(); }, 3000));
    header_.reset();
    QCoro::waitFor(std::move(task));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(popups.shown.size(), 1u);  // the question only
    EXPECT_EQ(tabs.removed, 0);
    EXPECT_EQ(record_->visitStatusText(), "IN_PROGRESS");
}

// Both calls are made before either is awaited. The first is then still waiting for the server, so
// the second must find the start under way and end without a request of its own.
TEST_F(EmrHeaderStateTest, StartingSendsInProgressOnceWhilePressedTwice) {
    stub->on("GET", "/main/system-date/", StubReply::json(HIS_LOCAL::kServerTime));
    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"id":"v2","status":"IN_PROGRESS"})"));
    open(R"({"id":"v2","status":"SCHEDULED"})");
    auto first = header_->startExamination();
    auto second = header_->startExamination();
    QCoro::waitFor(std::move(second));
    QCoro::waitFor(std::move(first));
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(puts().size(), 1u);
    EXPECT_EQ(parseJsonLimited(puts()[0].body).value["status"], "IN_PROGRESS");
    EXPECT_EQ(record_->visitStatusText(), "IN_PROGRESS");
    // The flag has to fall again once the start is over, or the control would stay busy.
    EXPECT_FALSE(header_->isStarting());
}

// An id may contain a slash. Escaped as %2F it stays one path segment; left as it is, "v/2" would
// split into two and address something else.
TEST_F(EmrHeaderStateTest, TheSealHistoryAddressCarriesTheVisitIdAsOneSegment) {
    EXPECT_EQ(sealAuditPath("v/2"), "emd/diagnosis-audit/entity/audit/v%2F2");
    // Asks for the fully encoded form, so that the escape itself is compared and not a decoded
    // display of it.
    EXPECT_EQ(RequestHelperFactory::searchAudit(sealAuditPath("v/2")).url.toString(QUrl::FullyEncoded),
              url("/emd/diagnosis-audit/entity/audit/v%2F2"));
    // One request, which the stub reads back with the slash decoded.
    (void)QCoro::waitFor(PmsApi::searchAudit(sealAuditPath("v/2")));
    ASSERT_EQ(stub->requests().size(), 1u);
    EXPECT_EQ(stub->requests()[0].path, "/emd/diagnosis-audit/entity/audit/v/2");
}

} // namespace
} // namespace his
