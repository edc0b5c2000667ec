// The record state against the loopback stub: its inputs from the route, one load run and what
// crossed the wire, the episode sequence, the insured category, the claim line and the guards.
#include <memory>

#include <QTest>

#include <gtest/gtest.h>

#include "core/app/route_table.h"
#include "core/emr/emr_provider.h"
#include "core/emr/emr_screen_inputs.h"
#include "support/filter_line.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

// The status and the start time feed the tab mark, and episodeId leads to the follow-up read of
// e1, so changing any of them shifts expectations in several tests.
constexpr const char* kVisit =
    R"({"id":"v2","status":"IN_PROGRESS","episodeId":"e1","actualStartDateTime":"2024-05-01T09:30:00Z"})";
// Visits are listed out of date order on purpose. By dateCreated they run v1, v2, v3, which puts
// the open visit v2 in second place, while its place in the reply is third.
constexpr const char* kEpisode =
    R"({"id":"e1","voided":false,"visits":[)"
    R"({"id":"v3","dateCreated":"2024-04-03T10:00:00Z"},)"
    R"({"id":"v1","dateCreated":"2024-04-01T10:00:00Z"},)"
    R"({"id":"v2","dateCreated":"2024-04-02T10:00:00Z"}]})";
constexpr const char* kClaimLines =
    R"({"data":[{"id":"d1","description":"early","dateCreated":"2024-05-01T08:00:00Z"},)"
    R"({"id":"d2","description":"later text","insuranceProcessId":"ip9","dateCreated":"2024-05-01T09:00:00Z"}],"totalCount":2})";

// Registers a good reply for each load before the test body runs. A test that needs another answer
// registers the same method and path again, and must do so before the run that should see it.
class EmrProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("GET", "/main/visit/v2", StubReply::json(kVisit));
        stub->on("GET", "/main/episode/e1", StubReply::json(kEpisode));
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1","ageDuration":{"years":40}})"));
        stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(kClaimLines));
        stub->on("GET", "/radiology/study/s1", StubReply::json(R"({"id":"s1","modality":"CT"})"));
    }
    // The navigation path keeps its space percent-encoded, so a test can tell the raw route from
    // the normalised tab address.
    static EmrRecordArgs args(EMRType type = EMRType::outpatient) {
        EmrRecordArgs a;
        a.patientId = "p1";
        a.visitId = "v2";
        a.type = type;
        a.studyId = "s1";
        a.navigationPath = "/emr-home?visitId=v2&speciality=Heart%20care";
        return a;
    }
    // Waits for the run and everything it started.
    static void finish(EmrProvider& state) {
        // The loading flag covers the run itself, and the second wait covers replies still open
        // after it. A failed ASSERT returns from this helper only, and the calling test goes on
        // with the failure recorded.
        ASSERT_TRUE(his::test::waitFor([&] { return !state.isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
    }
    std::size_t sent(const char* method, const std::string& path) const { return stub->requestsTo(method, path).size(); }

    test::RecordingTabPort tabs;
};

TEST_F(EmrProviderTest, RouteCasesGiveTheStateFields) {
    struct Case {
        QString query;
        EMRType type;
        bool emd;
    } cases[] = {
        {"visitId=v2&patientId=p1&emrType=opd", EMRType::outpatient, false},
        {"visitId=v2&patientId=p1", EMRType::outpatient, false},
        {"visitId=v2&patientId=p1&emrType=radiology", EMRType::radiology, false},
        {"visitId=v2&patientId=p1&emd=true", EMRType::outpatient, true},
    };
    // Real routing is used here, so the query string passes through the route table, the argument
    // reader and the screen inputs before it reaches the provider. A missing emrType ends as
    // outpatient, and a missing emd as false.
    RouteConfig config;
    config.branches = routes::sideBarBranches();
    Router router(config, QStringLiteral("/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        router.go("/emr-home?" + c.query);
        const auto args = readRouteArgs<EmrRouteArgs>(router.pages().back().args, QStringLiteral("EMR"));
        ASSERT_TRUE(args);
        const auto inputs = EmrScreenInputs::fromRouteArgs(*args);
        EmrProvider state(inputs.recordArgs());
        EXPECT_EQ(state.type(), c.type);
        EXPECT_EQ(state.emd(), c.emd);
        EXPECT_EQ(state.visitId(), "v2");
        EXPECT_EQ(state.property("patientId").toString(), "p1");
        EXPECT_EQ(state.navigationPath(), "/emr-home?" + c.query.toStdString());
        EXPECT_FALSE(inputs.hideProfileCard);
        EXPECT_TRUE(inputs.showOrderTable);
        // Construction has already started a load run, so it is drained before the state goes out
        // of scope and the next case begins.
        finish(state);
    }
}

TEST_F(EmrProviderTest, OneRunSendsTheFourLoadsAndTheEpisodeRead) {
    EmrProvider state(args());
    // No init call is needed, since the constructor starts the run.
    EXPECT_TRUE(state.isLoading());
    finish(state);
    EXPECT_EQ(sent("GET", "/main/visit/v2"), 1u);
    EXPECT_EQ(sent("GET", "/main/patient/p1"), 1u);
    EXPECT_EQ(sent("GET", "/radiology/study/s1"), 1u);
    EXPECT_EQ(sent("GET", "/main/episode/e1"), 1u);
    const auto search = stub->requestsTo("POST", "/emd/emdDiagnosis/search");
    ASSERT_EQ(search.size(), 1u);
    // Lines are requested oldest first, which makes the newest one the last in the reply.
    EXPECT_EQ(test::filterLine(Json::parse(search[0].body)), "visitId EQ v2 #100 sort dateCreated asc");
    EXPECT_EQ(Json::parse(search[0].body)["range"]["page"], 0);

    ASSERT_TRUE(state.visit() && state.patient() && state.study() && state.episode());
    EXPECT_EQ(state.visitStatusText(), "IN_PROGRESS");
    // The sequence counts from one within the sorted visits: v1 is 1 and v2 is 2.
    EXPECT_EQ(state.visitSequence(), 2);
    ASSERT_EQ(state.episode()->visits.size(), 3u);
    EXPECT_EQ(state.episode()->visits[0].id, "v1");
    EXPECT_EQ(state.episode()->visits[2].id, "v3");
    // The later of the two claim lines, and its text.
    ASSERT_TRUE(state.emdDiagnosis());
    EXPECT_EQ(state.emdDiagnosis()->id, "d2");
    EXPECT_EQ(state.emdDescription(), "later text");
    // The running visit marks its tab, found by the address in the tab's normalised form.
    ASSERT_EQ(tabs.marked.size(), 1u);
    // The route held Heart%20care, and the mark must carry the decoded space to match the tab.
    EXPECT_EQ(tabs.marked[0].address, "/emr-home?visitId=v2&speciality=Heart care");
    EXPECT_EQ(tabs.marked[0].color, 0xFFFAA219u);
    ASSERT_TRUE(tabs.marked[0].start);
    // Both sides are local times made from the same UTC text, so the check holds in whatever zone
    // the machine uses.
    EXPECT_EQ(*tabs.marked[0].start, *DateTime::parseIsoToLocal("2024-05-01T09:30:00Z"));
}

// A filled emdType decides before age does: the first patient is 40 and still gets 7. An empty
// emdType counts as absent, so age 40 then gives no code, while age 12 gives 1. A patient without
// ageDuration also gets 1.
TEST_F(EmrProviderTest, InsuredCategoryFollowsTheInsuranceTypeOrTheAge) {
    struct Case {
        const char* patient;
        std::optional<int> code;
    } cases[] = {
        {R"({"id":"p1","emdType":"Хөгжлийн бэрхшээлтэй иргэн","ageDuration":{"years":40}})", 7},
        {R"({"id":"p1","ageDuration":{"years":12}})", 1},
        {R"({"id":"p1","emdType":"","ageDuration":{"years":40}})", std::nullopt},
        {R"({"id":"p1","ageDuration":{"years":40}})", std::nullopt},
        {R"({"id":"p1"})", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patient);
        stub->on("GET", "/main/patient/p1", StubReply::json(c.patient));
        EmrProvider state(args());
        finish(state);
        EXPECT_EQ(state.insuredTypeCode(), c.code);
    }
}

TEST_F(EmrProviderTest, ClaimLinesAreSearchedForOutpatientAndEmergencyOnly) {
    for (EMRType type : {EMRType::ipd, EMRType::ot, EMRType::emergency}) {
        // Requests add up across passes, so without this the emergency count would depend on the
        // order of the types.
        stub->clearRequests();
        EmrProvider state(args(type));
        finish(state);
        EXPECT_EQ(sent("POST", "/emd/emdDiagnosis/search"), type == EMRType::emergency ? 1u : 0u) << toString(type);
        EXPECT_EQ(state.emdDiagnosis().has_value(), type == EMRType::emergency);
    }
}

TEST_F(EmrProviderTest, ASecondInitDuringARunSendsNothing) {
    EmrProvider state(args());
    // The second init proves something only while the first run is still open.
    ASSERT_TRUE(state.isLoading());
    (void)state.init();
    finish(state);
    EXPECT_EQ(sent("GET", "/main/visit/v2"), 1u);
    EXPECT_EQ(sent("GET", "/main/patient/p1"), 1u);
    // A later run loads again.
    QCoro::waitFor(state.init());
    // The request log was not cleared, so two means one visit read from each completed run.
    EXPECT_EQ(sent("GET", "/main/visit/v2"), 2u);
}

// The same object runs twice, first with good replies and then with bad ones, because kept values
// can be seen only where earlier ones exist.
TEST_F(EmrProviderTest, FailedLoadsLeaveTheirFieldsAndAnEmptyIdSendsNothing) {
    EmrProvider first(args());
    finish(first);
    ASSERT_TRUE(first.visit() && first.patient() && first.emdDiagnosis());
    // Three ways to yield nothing usable: a server error, an id of the wrong JSON type, and a
    // successful but empty list. Each must leave the earlier value in place.
    stub->on("GET", "/main/visit/v2", StubReply::json(R"({"message":"down"})", 500));
    stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":7})"));
    stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    QCoro::waitFor(first.init());
    EXPECT_EQ(first.visitStatusText(), "IN_PROGRESS");
    ASSERT_TRUE(first.patient());
    EXPECT_EQ(first.patient()->id, "p1");
    EXPECT_EQ(first.emdDescription(), "later text");
    EXPECT_FALSE(first.isLoading());

    stub->clearRequests();
    EmrRecordArgs empty = args(EMRType::ipd);
    empty.visitId.clear();
    empty.patientId.clear();
    empty.studyId.reset();
    EmrProvider blank(empty);
    finish(blank);
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_FALSE(blank.visit() || blank.patient());
    // With no episode loaded the sequence falls back to 1, not 0.
    EXPECT_EQ(blank.visitSequence(), 1);
}

TEST_F(EmrProviderTest, ALateReplyTouchesNoClosedState) {
    stub->on("GET", "/main/visit/v2", [](const test::RecordedRequest&) {
        StubReply reply = StubReply::json(kVisit);
        // Holds the visit reply back long enough for the state to be destroyed while it is
        // pending.
        reply.delay = std::chrono::milliseconds(200);
        return reply;
    });
    auto state = std::make_unique<EmrProvider>(args());
    // Four requests are the visit, patient, study and claim line loads. The episode read cannot be
    // among them, as its id comes from the delayed visit.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestCount() >= 4; }, 3000));
    state.reset();
    ASSERT_TRUE(waitForReplies());
    // Marking the tab and reading the episode both depend on the visit reply, so the absence of
    // both shows that nothing continued after the state was gone.
    EXPECT_TRUE(tabs.marked.empty());
    EXPECT_EQ(sent("GET", "/main/episode/e1"), 0u);
}

} // namespace
} // namespace his
