// The care-plan details: the plan's load and layout, the names looked up once per id, the state
// changes by status with their failures, a second press, overtaken and unreadable loads, and
// the selection of tasks while editing.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QString>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/nursing/care_plan_details_provider.h"
#include "core/nursing/nursing_records.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace care_plan_details_provider_test {

// The cp1 in this path has to match the default id of open() and the id inside planReply().
constexpr const char* kPlanPath = "/main/careplan/cp1";
constexpr const char* kEntityMap = "/main/app/entity-map";

// Builds a plan whose gaps and repeats the tests rely on: a1 and a2 share service s1, t1 and t3
// share practitioner p1, t2 has no practitioner, and a3 has neither service nor tasks. Status and
// title are pasted into the JSON unescaped, so pass only text without quotes or backslashes.
std::string planReply(const char* status, const char* title = "Wound care") {
    return std::string(R"({"id":"cp1","title":")") + title + R"(","status":")" + status + R"(","activities":[
        {"id":"a1","voided":false,"serviceId":"s1","startDate":"2025-03-06T00:00:00","repeatCount":2,"tasks":[
            {"id":"t1","scheduledDate":"2025-03-06T09:00:00","practitionerId":"p1"},
            {"id":"t2","scheduledDate":"2025-03-07T09:00:00"}]},
        {"id":"a2","voided":false,"serviceId":"s1","tasks":[{"id":"t3","scheduledDate":"2025-03-07T12:00:00","practitionerId":"p1"}]},
        {"id":"a3","voided":false}]})";
}

// Runs the provider against the stub server, with popups and toasts recorded and the time fixed.
// The holder is declared last and so destroyed first, while the clock and the recorders still
// exist.
class CarePlanDetailsProviderTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    ScopedClock clock{DateTime::local(2025, 3, 7, 10, 30)};
    std::unique_ptr<CarePlanDetailsProvider> holder;

    // The base set-up runs first because the replies are registered on its stub. A test can
    // replace a reply later by registering the same path again.
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("GET", kPlanPath, StubReply::json(planReply("ACTIVE")));
        stub->on("POST", kEntityMap, StubReply::json(R"({"services":{"s1":{"id":"s1","name":"Dressing"}},
            "practitioners":{"p1":{"id":"p1","firstName":"Saraa"}}})"));
    }
    // Building the provider starts the first read by itself, so replies meant for that read must
    // be registered before this call.
    void open(std::optional<std::string> id = "cp1") {
        holder = std::make_unique<CarePlanDetailsProvider>(std::move(id));
        settle();
    }
    // Both flags must be down, since a successful state change is followed by a new read of the
    // plan. The result of the timed wait is dropped: a timeout shows up in the checks of the test
    // that called it.
    void settle() {
        waitForReplies();
        (void)test::waitFor([&] { return !holder->loading() && !holder->acting(); }, 2000);
        waitForReplies();
    }
    // Counts plan reads since the last clearRequests(), so clear first to leave out the read made
    // by open().
    std::size_t reads() const { return stub->requestsTo("GET", kPlanPath).size(); }
};

TEST_F(CarePlanDetailsProviderTest, TheLoadedPlanIsLaidOutAndItsNamesAskedOnce) {
    open();
    ASSERT_TRUE(holder->plan());
    EXPECT_EQ(holder->plan()->title, "Wound care");
    EXPECT_EQ(holder->layout().dayLabels,
              (std::vector<std::string>{"2025.03.06 Thu", "2025.03.07 Fri", "2025.03.08 Sat"}));
    // The names come from a second request that needs the ids in the loaded plan, so they can
    // arrive after the plan itself.
    ASSERT_TRUE(test::waitFor([&] { return holder->services().count("s1") == 1; }, 2000));
    const auto sent = stub->requestsTo("POST", kEntityMap);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    // Distinct ids, a missing one as "" once; no other kind is asked.
    EXPECT_EQ(body["practitionerIds"], Json::parse(R"(["p1",""])"));
    // The activities give s1, s1 and none, which shrinks to s1 and ""; the tasks give p1, none and
    // p1, which shrinks to p1 and "". Arrays compare in order, so the ids must keep the order in
    // which they first occur.
    EXPECT_EQ(body["serviceIds"], Json::parse(R"(["s1",""])"));
    // The body is const, so looking up a key cannot add it: the request has to name these kinds
    // with an explicit null.
    for (const char* other : {"patientIds", "locationIds", "organizationIds"}) EXPECT_TRUE(body[other].is_null()) << other;
    EXPECT_EQ(holder->practitioners().count("p1"), 1u);
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(CarePlanDetailsProviderTest, WithoutAnIdNothingIsAsked) {
    open(std::nullopt);
    EXPECT_FALSE(holder->plan());
    EXPECT_FALSE(holder->loading());
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(CarePlanDetailsProviderTest, TheActionsFollowThePlanStatus) {
    using A = CarePlanAction;
    // The vectors are compared in order, so the sequence of the actions counts too. A revoked plan
    // and one without a status both offer Hold alone.
    const struct {
        std::optional<std::string> status;
        std::vector<A> actions;
    } cases[] = {
        {"DRAFT", {A::Start}},
        {"ACTIVE", {A::Revoke, A::Finish, A::Hold}},
        {"ON_HOLD", {A::Resume}},
        {"COMPLETED", {}},
        {"REVOKED", {A::Hold}},
        {std::nullopt, {A::Hold}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.value_or("none"));
        EXPECT_EQ(carePlanActions(c.status), c.actions);
    }
    EXPECT_STREQ(carePlanActionKey(A::Hold), "Hold_visit");
    EXPECT_STREQ(carePlanActionKey(A::Resume), "Resume");
}

TEST_F(CarePlanDetailsProviderTest, AStateChangeSendsNoBodyThenToastsAndLoadsAgain) {
    // Start and Resume differ for the user but post to the same active path.
    const struct {
        CarePlanAction action;
        const char* path;
    } cases[] = {
        {CarePlanAction::Hold, "/main/careplan/cp1/status/on-hold"},
        {CarePlanAction::Start, "/main/careplan/cp1/status/active"},
        {CarePlanAction::Resume, "/main/careplan/cp1/status/active"},
        {CarePlanAction::Finish, "/main/careplan/cp1/status/complete"},
        {CarePlanAction::Revoke, "/main/careplan/cp1/status/revoke"},
    };
    open();
    // The stub keeps answering reads with an ACTIVE plan, which offers neither Start nor Resume,
    // yet both are sent. runAction() does not check the action against the status; offering the
    // right ones is left to carePlanActions().
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        stub->on("POST", c.path, StubReply::json(planReply("ON_HOLD")));
        // Requests and toasts are emptied for each case, so the counts of 1 below belong to this
        // action alone.
        stub->clearRequests();
        toasts.entries.clear();
        (void)holder->runAction(c.action);
        settle();
        const auto sent = stub->requestsTo("POST", c.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].body, "");
        ASSERT_EQ(toasts.entries.size(), 1u);
        EXPECT_EQ(toasts.entries[0].description, translate("Successfully"));
        EXPECT_EQ(reads(), 1u) << "the plan is read again";
    }
    EXPECT_TRUE(popups.shown.empty());
}

TEST_F(CarePlanDetailsProviderTest, AFailedChangeShowsTheMessageOrItsOwnTextAndDoesNotLoad) {
    // An empty error body brings up the text of the action itself, for status 400 and 500 alike; a
    // message in the body takes its place, as the Revoke row shows.
    const struct {
        CarePlanAction action;
        const char* path;
        StubReply reply;
        QString shown;
    } cases[] = {
        {CarePlanAction::Hold, "/main/careplan/cp1/status/on-hold", StubReply::json("{}", 400),
         translate("Failed to hold care plan")},
        {CarePlanAction::Start, "/main/careplan/cp1/status/active", StubReply::json("{}", 400),
         translate("Failed to start care plan")},
        {CarePlanAction::Finish, "/main/careplan/cp1/status/complete", StubReply::json("{}", 500),
         translate("Failed to finish care plan")},
        {CarePlanAction::Revoke, "/main/careplan/cp1/status/revoke", StubReply::json(R"({"message":"Plan is locked"})", 400),
         QStringLiteral("Plan is locked")},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        stub->on("POST", c.path, c.reply);
        stub->clearRequests();
        popups.shown.clear();
        (void)holder->runAction(c.action);
        settle();
        ASSERT_EQ(popups.shown.size(), 1u);
        EXPECT_EQ(popups.shown[0].kind, "error");
        EXPECT_EQ(popups.shown[0].text, c.shown);
        // A refused change leaves the plan as it was loaded, without a new read.
        EXPECT_EQ(reads(), 0u);
    }
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(CarePlanDetailsProviderTest, ASecondPressWhileAChangeRunsSendsNothing) {
    open();
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The first reply is held back so that the change is still running when the next presses come.
    stub->on("POST", "/main/careplan/cp1/status/on-hold", test::slowFirstReply(planReply("ON_HOLD"), planReply("ON_HOLD"), calls));
    (void)holder->runAction(CarePlanAction::Hold);
    // The flag is up as soon as runAction() returns, before the reply. The two presses that
    // follow, one of the same action and one of another, are dropped because of it.
    EXPECT_TRUE(holder->acting());
    (void)holder->runAction(CarePlanAction::Hold);
    (void)holder->runAction(CarePlanAction::Finish);
    settle();
    EXPECT_EQ(calls->load(), 1);
    EXPECT_TRUE(stub->requestsTo("POST", "/main/careplan/cp1/status/complete").empty());
    // The flag must come down again, or the provider would refuse every later action.
    EXPECT_FALSE(holder->acting());
}

TEST_F(CarePlanDetailsProviderTest, AFailedOrUnreadableReadKeepsThePlanShown) {
    open();
    ASSERT_EQ(holder->plan()->title, "Wound care");
    // An activity without its required id does not read: no message, the plan stays.
    stub->on("GET", kPlanPath, StubReply::json(R"({"id":"cp1","title":"Other","activities":[{"voided":false}]})"));
    (void)holder->getCarePlan();
    settle();
    EXPECT_EQ(holder->plan()->title, "Wound care");
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_FALSE(holder->loading());
    // A failed read says why, or the fallback text.
    stub->on("GET", kPlanPath, StubReply::json("{}", 500));
    (void)holder->getCarePlan();
    settle();
    EXPECT_EQ(holder->plan()->title, "Wound care");
    // One popup over both reads: the unreadable reply added none, the failed one added this.
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, translate("Failed to fetch care plan details"));
    EXPECT_FALSE(holder->loading());
}

TEST_F(CarePlanDetailsProviderTest, AnOvertakenLoadChangesNothing) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("GET", kPlanPath, test::slowFirstReply(planReply("ACTIVE", "Old"), planReply("DRAFT", "New"), calls));
    // Built directly and not through open(), whose settle() would wait for the slow first read to
    // finish and leave nothing to overtake.
    holder = std::make_unique<CarePlanDetailsProvider>("cp1");
    // The second read starts once the first has reached the server, so the first is the slow one.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }, 2000));
    (void)holder->getCarePlan();
    ASSERT_TRUE(test::waitFor([&] { return holder->plan().has_value(); }, 2000));
    // The condition of the next wait is never true, so it lasts its full 500 ms and gives the old
    // reply time to arrive before the checks.
    waitForReplies();
    (void)test::waitFor([&] { return false; }, 500);
    EXPECT_EQ(holder->plan()->title, "New");
    // The status must come from the second read as well: DRAFT offers Start alone, while the
    // overtaken ACTIVE plan would offer Revoke, Finish and Hold.
    EXPECT_EQ(holder->actions(), std::vector<CarePlanAction>{CarePlanAction::Start});
}

TEST_F(CarePlanDetailsProviderTest, TasksAreChosenOnlyWhileEditingAndLeavingEmptiesTheChoice) {
    open();
    // This refers into the plan the provider holds, so use it only before tasksChanged(), whose
    // read replaces that plan.
    const auto& tasks = holder->plan()->activities[0].tasks;
    holder->setTaskSelected(tasks[0], true);
    EXPECT_TRUE(holder->selectedTasks().empty()) << "no choice outside editing";
    holder->setEditing(true);
    // t2 is chosen before t1, against the plan's order, and t1 twice. The expected result is t2,
    // t1: the order of choosing is kept and a repeat adds nothing.
    holder->setTaskSelected(tasks[1], true);
    holder->setTaskSelected(tasks[0], true);
    holder->setTaskSelected(tasks[0], true);
    ASSERT_EQ(holder->selectedTasks().size(), 2u);
    EXPECT_EQ(holder->selectedTasks()[0].id, "t2") << "in the order chosen";
    EXPECT_TRUE(holder->isSelected(tasks[0]));
    holder->setTaskSelected(tasks[1], false);
    ASSERT_EQ(holder->selectedTasks().size(), 1u);
    // t1 is still chosen here, so the empty list that follows comes from leaving the editing mode.
    holder->setEditing(false);
    EXPECT_TRUE(holder->selectedTasks().empty());
    // The status dialog took the change: editing ends and the plan is read again.
    holder->setEditing(true);
    holder->setTaskSelected(tasks[0], true);
    // Drops the read made by open(), so the single read counted at the end is the one
    // tasksChanged() starts.
    stub->clearRequests();
    holder->tasksChanged();
    settle();
    EXPECT_FALSE(holder->editing());
    EXPECT_TRUE(holder->selectedTasks().empty());
    EXPECT_EQ(reads(), 1u);
}

} // namespace care_plan_details_provider_test
