// The encounter counter over the record state, on stepped timers and a fixed clock: where it
// starts, when it ticks, what it copies into the record state and what it stores when it goes.
#include <chrono>
#include <memory>

#include <QTest>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/base/json_parse.h"
#include "core/emr/emr_counter_state.h"
#include "core/emr/emr_provider.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;
using namespace std::chrono_literals;

// Each test builds a loaded record with record(), puts a counter on top of it and steps the timers
// by hand. The stored duration is then read from the PUT requests.
class EmrCounterStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1"})"));
        stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(R"({"data":[],"totalCount":0})"));
        stub->on("PUT", "/encounter/encounter/v2/duration", StubReply::json(R"({"id":"enc1"})"));
    }
    // A loaded record whose visit is `visit`.
    std::unique_ptr<EmrProvider> record(const char* visit) {
        // The visit's reply has to be registered before the provider is built, because loading
        // starts with it.
        stub->on("GET", "/main/visit/v2", StubReply::json(visit));
        EmrRecordArgs args;
        args.patientId = "p1";
        args.visitId = "v2";
        args.type = EMRType::outpatient;
        auto state = std::make_unique<EmrProvider>(args);
        EXPECT_TRUE(his::test::waitFor([&] { return !state->isLoading(); }, 5000));
        // Loading may be over while other requests are still open. Waiting for them first means
        // that after clearRequests() only the counter's own traffic is left.
        EXPECT_TRUE(waitForReplies());
        stub->clearRequests();
        return state;
    }
    std::vector<test::RecordedRequest> durationPuts() const {
        return stub->requestsTo("PUT", "/encounter/encounter/v2/duration");
    }

    // Tests choose their start times against this moment: a start at 09:30:00Z gives 1 h 2 min 5
    // s, or 3725 seconds.
    ScopedClock clock{*DateTime::parseIso("2024-05-01T10:32:05Z")};
};

TEST(EmrCounterFormat, ShowsHoursMinutesAndSecondsWithUnboundedHours) {
    EXPECT_EQ(EmrCounterState::format(0), "00:00:00");
    EXPECT_EQ(EmrCounterState::format(3725), "01:02:05");
    EXPECT_EQ(EmrCounterState::format(359999), "99:59:59");
    // 277 hours are 997,200 seconds; the remaining 2,800 are 46 minutes and 40 seconds. Hours are
    // not cut at 99, and a negative count is shown as zero.
    EXPECT_EQ(EmrCounterState::format(1000000), "277:46:40");
    EXPECT_EQ(EmrCounterState::format(-5), "00:00:00");
}

TEST_F(EmrCounterStateTest, AVisitUnderWayCountsFromItsStartAndStoresTheCountedSecondsOnce) {
    // Created before the record and the counter so that their ticks come from advance() and no
    // real time has to pass.
    ManualTimers timers;
    // The stored duration of 12 is there to be ignored: for a visit under way the start time
    // decides.
    auto state = record(R"({"id":"v2","status":"IN_PROGRESS","actualStartDateTime":"2024-05-01T09:30:00Z","duration":12})");
    EXPECT_EQ(state->getEncounterSeconds(), 3725);
    {
        // The counter refers to the record state, so it has to go first. Its inner scope ends
        // before the state does, and leaving that scope is what triggers the store.
        EmrCounterState counter(*state);
        EXPECT_EQ(counter.text(), "01:02:05");
        EXPECT_TRUE(counter.isRunning());
        timers.advance(3s);
        EXPECT_EQ(counter.seconds(), 3728);
        EXPECT_EQ(state->durationSeconds(), 3728);
        EXPECT_FALSE(counter.isAlert());
        EXPECT_TRUE(durationPuts().empty());  // nothing stored while it runs
    }
    ASSERT_TRUE(waitForReplies());
    const auto puts = durationPuts();
    ASSERT_EQ(puts.size(), 1u);
    // The default of -1 makes a missing duration key fail the comparison instead of passing for a
    // real count.
    EXPECT_EQ(parseJsonLimited(puts[0].body).value.value("duration", -1), 3728);
}

TEST_F(EmrCounterStateTest, ACountFromAMillionSecondsIsAnAlert) {
    ManualTimers timers;
    // 999,999 seconds before the fixed now.
    auto state = record(R"({"id":"v2","status":"IN_PROGRESS","actualStartDateTime":"2024-04-19T20:45:26Z"})");
    EmrCounterState counter(*state);
    EXPECT_EQ(counter.seconds(), 999999);
    EXPECT_FALSE(counter.isAlert());
    // One tick takes the count from 999,999 to 1,000,000, the first value that raises the alert.
    timers.advance(1s);
    EXPECT_TRUE(counter.isAlert());
}

// A visit not under way counts from its stored duration, does not tick, and stores nothing
// when it goes: opening and closing a finished or held visit leaves its duration alone.
struct IdleCase {
    const char* visit;
    std::int64_t shown;
};

class EmrCounterIdleTest : public EmrCounterStateTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(EmrCounterIdleTest, DoesNotRunAndStoresNothing) {
    ManualTimers timers;
    auto state = record(GetParam().visit);
    {
        EmrCounterState counter(*state);
        EXPECT_EQ(counter.seconds(), GetParam().shown);
        EXPECT_FALSE(counter.isRunning());
        timers.advance(5s);
        EXPECT_EQ(counter.seconds(), GetParam().shown);
    }
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(durationPuts().empty());
}

// The finished and held visits have a start time that would give 3725 if it were used. They must
// show their stored 900 and 61 instead, and a visit without a stored duration shows 0.
INSTANTIATE_TEST_SUITE_P(
    Statuses, EmrCounterIdleTest,
    ::testing::Values(IdleCase{R"({"id":"v2","status":"SCHEDULED"})", 0},
                      IdleCase{R"({"id":"v2","status":"COMPLETE","actualStartDateTime":"2024-05-01T09:30:00Z","duration":900})", 900},
                      IdleCase{R"({"id":"v2","status":"ON_HOLD","actualStartDateTime":"2024-05-01T09:30:00Z","duration":61})", 61}));

TEST_F(EmrCounterStateTest, AScheduledCounterRunsFromWhereItStoodOnceTheVisitIsUnderWay) {
    ManualTimers timers;
    auto state = record(R"({"id":"v2","status":"SCHEDULED"})");
    EmrCounterState counter(*state);
    const Visit started = Visit::fromJson(Json{{"id", "v2"}, {"status", "IN_PROGRESS"}});
    // The new visit must be in the record state before restart(), which finds it under way there.
    // It has no start time, so the count goes on from 0 and two ticks give 00:00:02.
    state->setVisit(started);
    counter.restart();
    timers.advance(2s);
    EXPECT_EQ(counter.text(), "00:00:02");
}

TEST_F(EmrCounterStateTest, AFailedStoreIsNotReported) {
    ManualTimers timers;
    test::RecordingPopupPort popups;
    // Replaces the successful reply from SetUp, so the store on the counter's way out is the
    // request that fails.
    stub->on("PUT", "/encounter/encounter/v2/duration", StubReply::json(R"({"message":"down"})", 500));
    auto state = record(R"({"id":"v2","status":"IN_PROGRESS","actualStartDateTime":"2024-05-01T10:32:00Z"})");
    {
        EmrCounterState counter(*state);
        timers.advance(1s);
    }
    ASSERT_TRUE(waitForReplies());
    // Exactly one request: a failed store is not tried again, and no popup tells the user about
    // it.
    EXPECT_EQ(durationPuts().size(), 1u);
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace
} // namespace his
