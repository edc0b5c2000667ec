// The result view's state on the stub: the given result until the visit's results load, a
// failed load that keeps it, no request without a visit id, and a reply to a gone state.
#include <memory>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/lab/lab_result_view_state.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace lab_result_view_state_test {

constexpr const char* kResult = "/laboratory/visits/result/v1";
constexpr const char* kEntityMap = "/main/app/entity-map";

// The id "given" differs from the "v1" of the stubbed replies, so a test can tell which result is
// shown.
LabOrderResult given() {
    return LabOrderResult::fromJson(Json::parse(R"({"visit":{"id":"given"},"specimens":[]})"));
}

class LabResultViewStateTest : public test::ServerFixture {};


TEST_F(LabResultViewStateTest, TheLoadedResultTakesTheGivenOnesPlace) {
    // The specimen holds only a user id; the name for it comes from the second request, to the
    // entity map.
    stub->on("GET", kResult, StubReply::json(R"({"visit":{"id":"v1"},"specimens":[{"id":"s1","collectedUserId":"u1"}]})"));
    stub->on("POST", kEntityMap, StubReply::json(R"({"practitioners":{"u1":{"fullName":"Bold"}}})"));
    LabResultViewState state(std::string("v1"), given(), std::nullopt);
    ASSERT_TRUE(state.result());
    // The given result is on show before any request is made.
    EXPECT_EQ(state.result()->visit->id, "given");
    QCoro::waitFor(state.getLabResult());
    ASSERT_TRUE(state.result());
    EXPECT_EQ(state.result()->visit->id, "v1");
    EXPECT_EQ(state.result()->staffName(state.result()->specimens[0].collectedUserId), "Bold");
    // An id that the entity map did not return gives an empty name.
    EXPECT_EQ(state.result()->staffName(std::string("nobody")), "");
}

TEST_F(LabResultViewStateTest, AFailedLoadKeepsWhatIsShown) {
    stub->on("GET", kResult, StubReply::json(R"({"message":"down"})", 500));
    LabResultViewState withResult(std::string("v1"), given(), std::nullopt);
    QCoro::waitFor(withResult.getLabResult());
    EXPECT_EQ(withResult.result()->visit->id, "given");
    // With nothing given, a failed load leaves the state without a result instead of making an
    // empty one.
    LabResultViewState bare(std::string("v1"), std::nullopt, std::nullopt);
    QCoro::waitFor(bare.getLabResult());
    EXPECT_FALSE(bare.result());

    LabResultViewState noVisit(std::nullopt, std::nullopt, std::nullopt);
    QCoro::waitFor(noVisit.getLabResult());
    // The two requests are those of withResult and bare; noVisit adds none.
    EXPECT_EQ(stub->requestsTo("GET", kResult).size(), 2u) << "no visit id, no request";
}

TEST_F(LabResultViewStateTest, AReplyToAGoneStateIsDropped) {
    StubReply slow = StubReply::json(R"({"visit":{"id":"v1"},"specimens":[]})");
    slow.delay = std::chrono::milliseconds(200);
    stub->on("GET", kResult, slow);
    auto state = std::make_unique<LabResultViewState>(std::string("v1"), std::nullopt, std::nullopt);
    // The task is held outside the state so that it can be awaited after the state is destroyed.
    QCoro::Task<void> load = state->getLabResult();
    // The reply is still 200 ms away, so the coroutine resumes with its state gone and must notice
    // that before storing anything.
    state.reset();
    QCoro::waitFor(std::move(load));
    EXPECT_TRUE(waitForReplies());
}

} // namespace lab_result_view_state_test
