// The care-plan status words, labels and colours, the batch status body, and the states behind
// the activity item, the task card's assignment and the task status dialog, against the stub.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCoroTask>

#include "core/nursing/care_plan_status.h"
#include "core/nursing/care_plan_task_states.h"
#include "core/nursing/nursing_records.h"
#include "core/nursing/task_batch_status_body.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::StubReply;

namespace his::care_plan_states_test {

// Checks how care-plan status words become keys, labels and colours, and what the activity, card
// and dialog code sends to the server when a nurse assigns or changes tasks. A call first checks
// its own conditions; if they fail, nothing is sent, at most with an info toast. If the server
// refuses, its message is shown in an error popup, and an activity reloads only after a success.
// The stub has to be given its reply before the call that needs it, and the fixture's recorders
// and reload counter collect what the user would notice. Words are matched here without regard to
// case, and a hyphen counts as an underscore.
TEST(CarePlanStatus, KeysLabelsAndColoursOfStatusWords) {
    const struct {
        std::optional<std::string> word;
        std::string key;
        QString label;
        std::optional<Argb> color;
    } cases[] = {
        {"ON_HOLD", "On_hold", "On hold", material::kAmber},
        {"DRAFT", "Draft", "Draft", material::kGrey},
        {"entered_in_error", "Entered_in_error", "Entered in error", material::kRed},
        {"Active", "Active", "Active", material::kBlue},
        {"completed", "Completed", "Completed", material::kGreen},
        {"in-progress", "In_progress", "In progress", std::nullopt},
        {"not-started", "Not_started", "Not started", std::nullopt},
        {"PAUSED", "Paused", "Paused", std::nullopt},
        {"", "", "", std::nullopt},
        {std::nullopt, "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word.value_or("(none)"));
        EXPECT_EQ(statusKey(c.word.value_or("")), c.key);
        EXPECT_EQ(carePlanStatusColorOf(c.word), c.color);
    }
    EXPECT_EQ(statusLabel(std::string("ON_HOLD")), translate("On_hold"));
    EXPECT_EQ(statusLabel(std::string("PAUSED")), QStringLiteral("Paused"));
    EXPECT_EQ(statusLabel(std::string("not-started")), QStringLiteral("Not started"));
    EXPECT_EQ(statusLabel(std::string("NURSING")), translate("Nursing"));
}

// Each task id becomes a key with its own copy of the status and the note, so one request can
// carry a whole selection.
TEST(CarePlanStatus, TheBatchBodyMapsEachTaskToTheStatusEntryAndTheNote) {
    EXPECT_STREQ(kTaskStatusEntry, "status");
    const TaskBatchStatusBody body({"t2", "t1"}, "in-progress", "turned at 8");
    EXPECT_EQ(body.toJson(), Json::parse(R"({"t2":{"status":"in-progress","note":"turned at 8"},
                                            "t1":{"status":"in-progress","note":"turned at 8"}})"));
    // The ids stay in the order given, t2 before t1, and are not sorted.
    EXPECT_EQ(body.toJson().begin().key(), "t2");
    // Without tasks the body is empty even though a status was given.
    EXPECT_TRUE(TaskBatchStatusBody({}, "completed", "").empty());
}

// Builds an activity whose tasks are numbered t1, t2 and so on in the order of the list. An empty
// optional leaves practitionerId out altogether, which makes the task unassigned.
CarePlanActivity activityOf(const char* status, std::vector<std::optional<std::string>> practitioners) {
    Json map = Json::parse(R"({"id":"a1","voided":false,"serviceId":"s1"})");
    map["status"] = status;
    Json tasks = Json::array();
    int n = 0;
    for (const auto& p : practitioners) {
        Json task = Json::object();
        task["id"] = "t" + std::to_string(++n);
        if (p) task["practitionerId"] = *p;
        tasks.push_back(task);
    }
    map["tasks"] = tasks;
    return CarePlanActivity::fromJson(map);
}

// Both words are compared exactly as the server writes them: "draft" in small letters offers no
// button, although the colour lookup accepts either case. The order of the buttons is part of the
// expectation. A COMPLETED activity offers none even in an active plan.
TEST(CareplanActivityState, StatusButtonsFollowTheActivityOnlyWhileThePlanIsActive) {
    using C = CarePlanActivityChange;
    const struct {
        const char* plan;
        const char* activity;
        std::vector<ActivityStatusAction> buttons;
    } cases[] = {
        {"ACTIVE", "DRAFT", {{"Entered_in_error", C::EnteredInError}, {"Revoke", C::Revoke}}},
        {"ACTIVE", "ACTIVE", {{"Finish", C::Complete}, {"On_hold", C::OnHold}}},
        {"ACTIVE", "ON_HOLD", {{"Active", C::Active}}},
        {"ACTIVE", "COMPLETED", {}},
        {"ACTIVE", "draft", {}},
        {"DRAFT", "ACTIVE", {}},
        {"ON_HOLD", "DRAFT", {}},
        {"COMPLETED", "ON_HOLD", {}},
        {"", "ACTIVE", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plan) + " / " + c.activity);
        // The reload callback may be left empty here, because asking for the buttons does not send
        // or reload.
        const CareplanActivityState state(activityOf(c.activity, {}), std::string(c.plan), {});
        EXPECT_EQ(state.statusActions(), c.buttons);
    }
    // A plan without a status is treated like one that is not active.
    const CareplanActivityState noPlan(activityOf("ACTIVE", {}), std::nullopt, {});
    EXPECT_TRUE(noPlan.statusActions().empty());
}

// Both conditions are needed: a DRAFT activity and at least one task without a practitioner. An
// activity with no tasks has nobody to assign and shows no picker.
TEST(CareplanActivityState, ThePickerShowsForADraftActivityWithAnUnassignedTask) {
    const struct {
        const char* status;
        std::vector<std::optional<std::string>> practitioners;
        bool picker;
    } cases[] = {
        {"DRAFT", {"pr1", std::nullopt}, true},
        {"DRAFT", {"pr1", "pr2"}, false},
        {"DRAFT", {}, false},
        {"ACTIVE", {std::nullopt}, false},
        {"ON_HOLD", {std::nullopt}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(CareplanActivityState(activityOf(c.status, c.practitioners), std::string("ACTIVE"), {}).showsPicker(),
                  c.picker);
    }
}

// Common ground for the tests that send requests. The recorders are not passed to the states, so
// what they hold is what the code under test reported by itself.
class CarePlanStatesTest : public test::ServerFixture {
protected:
    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    int reloads = 0;
    // Captures the fixture, not the state, so the count can still be read after a state has been
    // deleted.
    CareplanActivityState::Reload reload = [this] { ++reloads; };

    // Only the POST requests to one path; a test that expects silence uses the stub's total count
    // instead, which would also show a request to a wrong path.
    std::vector<test::RecordedRequest> sent(const std::string& path) const { return stub->requestsTo("POST", path); }
};

// The body sent here is one object with a practitioner id under each task id.
constexpr const char* kAssign = "/main/careplan/activity/task/assign";
// The body sent here is the one built by TaskBatchStatusBody.
constexpr const char* kBatch = "/main/careplan/activity/task/batch-status";

// t1 already has pr1 and must not be overwritten, so only t2 and t3 are sent, together in one
// request, and the list reloads once.
TEST_F(CarePlanStatesTest, AssignmentSendsOnlyTheUnassignedTasks) {
    stub->on("POST", kAssign, StubReply::json("{}"));
    CareplanActivityState state(activityOf("DRAFT", {"pr1", std::nullopt, std::nullopt}), std::string("ACTIVE"), reload);
    QCoro::waitFor(state.assign(std::string("pr9")));
    const auto requests = sent(kAssign);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Json::parse(requests[0].body), Json::parse(R"({"t2":"pr9","t3":"pr9"})"));
    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, translate("Successfully"));
}

// Four ways to send nothing. Three of them tell the user why; an activity that is no longer a
// draft is passed over in silence, as its picker would not be shown anyway. An empty practitioner
// id counts the same as none.
TEST_F(CarePlanStatesTest, AssignmentWithoutAPractitionerOrUnassignedTasksSendsNothing) {
    const struct {
        const char* name;
        CarePlanActivity activity;
        std::optional<std::string> practitioner;
        const char* toast;  // nullptr: none
    } cases[] = {
        {"every task assigned", activityOf("DRAFT", {"pr1", "pr2"}), std::string("pr9"), "No tasks to assign practitioner"},
        {"no practitioner", activityOf("DRAFT", {std::nullopt}), std::nullopt, "Please_select_a_practitioner"},
        {"empty practitioner", activityOf("DRAFT", {std::nullopt}), std::string(), "Please_select_a_practitioner"},
        {"activity no longer a draft", activityOf("ACTIVE", {std::nullopt}), std::string("pr9"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the cases, so a toast left from the case before would spoil
        // the count.
        toasts.entries.clear();
        CareplanActivityState state(c.activity, std::string("ACTIVE"), reload);
        QCoro::waitFor(state.assign(c.practitioner));
        if (c.toast) {
            ASSERT_EQ(toasts.entries.size(), 1u);
            EXPECT_EQ(toasts.entries[0].kind, "info");
            EXPECT_EQ(toasts.entries[0].description, translate(c.toast));
        } else {
            EXPECT_TRUE(toasts.entries.empty());
        }
    }
    // Checked once after the loop: a request from any of the four cases would show here.
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_EQ(reloads, 0);
}

// After a refusal there is neither a success toast nor a reload, since nothing changed on the
// server that would have to be fetched.
TEST_F(CarePlanStatesTest, AFailedAssignmentShowsTheServersMessage) {
    stub->on("POST", kAssign, StubReply::json(R"({"message":"Nurse is off duty"})", 400));
    CareplanActivityState state(activityOf("DRAFT", {std::nullopt}), std::string("ACTIVE"), reload);
    QCoro::waitFor(state.assign(std::string("pr9")));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Nurse is off duty"));
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(toasts.entries.empty());
}

// The kind of change is the last part of the path, with hyphens: EnteredInError goes to
// entered-in-error.
TEST_F(CarePlanStatesTest, AStatusChangeGoesToTheActivitysPathThenReloads) {
    stub->on("POST", "/main/careplan/activity/a1/status/entered-in-error", StubReply::json("{}"));
    CareplanActivityState state(activityOf("DRAFT", {}), std::string("ACTIVE"), reload);
    QCoro::waitFor(state.changeStatus(CarePlanActivityChange::EnteredInError));
    ASSERT_EQ(sent("/main/careplan/activity/a1/status/entered-in-error").size(), 1u);
    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");

    // A change the activity does not offer, or one while the plan is not active, sends nothing.
    stub->clearRequests();
    // A draft offers only Entered_in_error and Revoke, so Complete is stopped before it reaches
    // the server. The check is made in changeStatus too, not only where the buttons are chosen.
    QCoro::waitFor(state.changeStatus(CarePlanActivityChange::Complete));
    // Revoke does fit a draft; here it is the plan on hold that stops it.
    CareplanActivityState held(activityOf("DRAFT", {}), std::string("ON_HOLD"), reload);
    QCoro::waitFor(held.changeStatus(CarePlanActivityChange::Revoke));
    EXPECT_EQ(stub->requestCount(), 0u);

    stub->on("POST", "/main/careplan/activity/a1/status/revoke", StubReply::json(R"({"message":"Activity has results"})", 500));
    // The state still holds the activity as DRAFT after its first success, because new data comes
    // only through the reload. That is why Revoke is still offered and sent here.
    QCoro::waitFor(state.changeStatus(CarePlanActivityChange::Revoke));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Activity has results"));
    // Still 1 from the first change: the refused one added no reload.
    EXPECT_EQ(reloads, 1);
}

// A list may drop the item while its request is on the way. The coroutine must then finish without
// touching the deleted state, calling its reload or showing a toast.
TEST_F(CarePlanStatesTest, AReplyToAnActivityItemThatHasGoneChangesNothing) {
    stub->on("POST", "/main/careplan/activity/a1/status/revoke", StubReply::json("{}"));
    auto* state = new CareplanActivityState(activityOf("DRAFT", {}), std::string("ACTIVE"), reload);
    // The call runs up to its first wait and returns, so the request is started before the state
    // is deleted on the next line.
    auto task = state->changeStatus(CarePlanActivityChange::Revoke);
    delete state;
    QCoro::waitFor(std::move(task));
    // The late reply has to have arrived before the two checks below, or they would pass merely
    // because nothing had happened yet.
    EXPECT_TRUE(waitForReplies());
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(toasts.entries.empty());
}

// The card's function takes a task id and needs no activity state. Unlike the activity's
// assignment it stays silent on success; a missing practitioner gives the same toast and a refusal
// the same kind of popup.
TEST_F(CarePlanStatesTest, TheCardsAssignmentSendsItsOneTask) {
    stub->on("POST", kAssign, StubReply::json("{}"));
    QCoro::waitFor(assignCareplanTask("t4", std::string("pr2")));
    ASSERT_EQ(sent(kAssign).size(), 1u);
    EXPECT_EQ(Json::parse(sent(kAssign)[0].body), Json::parse(R"({"t4":"pr2"})"));
    EXPECT_TRUE(toasts.entries.empty());
    EXPECT_TRUE(popups.shown.empty());

    QCoro::waitFor(assignCareplanTask("t4", std::nullopt));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, translate("Please_select_a_practitioner"));
    // Still the one request from the first call.
    EXPECT_EQ(sent(kAssign).size(), 1u);

    stub->on("POST", kAssign, StubReply::json(R"({"message":"Task closed"})", 409));
    QCoro::waitFor(assignCareplanTask("t4", std::string("pr2")));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Task closed"));
}

// A task reads from an id and a status alone, which is as much as the status dialog needs here.
std::vector<CarePlanTask> tasksOf(std::vector<const char*> ids, const char* status) {
    std::vector<CarePlanTask> tasks;
    for (const char* id : ids) {
        Json map = Json::object();
        map["id"] = id;
        map["status"] = status;
        tasks.push_back(CarePlanTask::fromJson(map));
    }
    return tasks;
}

// The status the tasks already have is not taken as a choice: with NOT_STARTED on both, saving is
// refused until chooseStatus is called.
TEST_F(CarePlanStatesTest, TheTaskStatusChangeSendsOneObjectPerSelectedTask) {
    stub->on("POST", kBatch, StubReply::json("{}"));
    TaskStatusChangeState state(tasksOf({"t3", "t1"}, "NOT_STARTED"));
    EXPECT_FALSE(state.canSave());
    // save() checks for itself and does not rely on the button being disabled: it answers false,
    // shows a toast and sends nothing.
    EXPECT_FALSE(QCoro::waitFor(state.save()));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, translate("Please_select_a_status"));
    EXPECT_EQ(stub->requestCount(), 0u);

    // Makes sure the list is long enough before position 1 is used below.
    ASSERT_EQ(TaskStatusChangeState::statusOptions().size(), 4u);
    EXPECT_EQ(TaskStatusChangeState::statusOptions()[1].label, QStringLiteral("In progress"));
    state.chooseStatus(TaskStatusChangeState::statusOptions()[1].value);
    state.setRemarks(QStringLiteral("dressing changed"));
    EXPECT_TRUE(state.canSave());
    EXPECT_TRUE(QCoro::waitFor(state.save()));
    ASSERT_EQ(sent(kBatch).size(), 1u);
    // The raw text is compared, not parsed JSON, so t3 has to come before t1, as selected, and the
    // status before the note.
    EXPECT_EQ(sent(kBatch)[0].body,
              R"({"t3":{"status":"in-progress","note":"dressing changed"},"t1":{"status":"in-progress","note":"dressing changed"}})");

    popups.shown.clear();
    stub->on("POST", kBatch, StubReply::json(R"({"message":"Task t1 is closed"})", 400));
    // False tells the caller that the save failed, so that it can keep the dialog open.
    EXPECT_FALSE(QCoro::waitFor(state.save()));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Task t1 is closed"));
    // The selection and the chosen status outlive the refusal, so the user can try again without
    // entering them anew.
    EXPECT_EQ(state.selectedIds(), (std::vector<std::string>{"t3", "t1"}));
    EXPECT_EQ(state.chosenStatus(), QStringLiteral("in-progress"));
}

} // namespace his::care_plan_states_test
