// The follow-up visit holder against the stub: the practitioner's services, the body of a slot,
// a queue and no time, the parent rule, the cleared choice, a refusal and a late answer.
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/base/date_time.h"
#include "core/emr/emr_provider.h"
#include "core/emr/follow_up_state.h"
#include "core/orders/order_bodies.h"
#include "core/store/shared_pref.h"
#include "support/filter_line.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

// The fixture sets replies on these paths and the tests look requests up by them, so one constant
// decides both what is served and what is counted.
constexpr const char* kFollowUpServices = "/main/service/search";
constexpr const char* kFollowUpComplete = "/main/visit/complete";

// Counts the requests to close the dialog. The tests expect one after a successful save, and none
// after a refusal or once the state is gone.
struct RecordingFollowUpView : FollowUpView {
    int closed = 0;
    void closeCreated() override { ++closed; }
};

class FollowUpStateTest : public test::ServerFixture {
protected:
    // The practitionerId stored here comes back in two places: the filter of the service search
    // and the practitionerId of the sent order line. A test that needs another reply sets it again
    // on the same path, before the call that sends the request.
    void SetUp() override {
        ServerFixture::SetUp();
        prefs().setLoggedInUser(Json{{"practitionerId", "pr-1"}, {"exp", 4102444800}});
        // The order of the two services matters: the holder chooses the first one after loading,
        // so s1 is the service in the bodies unless a test picks another.
        stub->on("POST", kFollowUpServices, StubReply::json(
            R"({"data":[{"id":"s1","name":"Check-up"},{"id":"s2","name":"Review"}],"totalCount":2})"));
        stub->on("POST", kFollowUpComplete, StubReply::json(R"({"id":"v9"})"));
    }
    // A record whose loaded visit is the given one.
    std::unique_ptr<EmrProvider> record(const Json& visit) {
        EmrRecordArgs args;
        args.patientId = "p1";
        args.visitId = "v1";
        auto provider = std::make_unique<EmrProvider>(args);
        // The wait comes before setVisit so that replies to requests already under way are in
        // first. With the two swapped, a late reply could still change the record after the test's
        // visit was set.
        EXPECT_TRUE(waitForReplies());
        provider->setVisit(Visit::fromJson(visit));
        return provider;
    }
    // The holder gets the record as a raw pointer, so the caller must keep the provider alive as
    // long as the state. The tests declare the provider first, which destroys it last. The
    // services are loaded on return, so a test can save or choose at once.
    std::unique_ptr<FollowUpState> make(EmrProvider* provider) {
        FollowUpState::Inputs inputs;
        inputs.patientId = "p1";
        inputs.specialityId = "sp1";
        inputs.emd = false;
        inputs.record = provider;
        // The callback captures the fixture and not the state, so it can still count after the
        // state has been destroyed. The last test depends on that.
        inputs.onCreated = [this] { ++created; };
        auto state = std::make_unique<FollowUpState>(std::move(inputs), &view);
        QCoro::waitFor(state->loadServices());
        return state;
    }
    // Expects exactly one completed visit and returns its body. With no request it returns a null
    // Json instead of indexing an empty list, and the failed expectation has already marked the
    // test.
    Json sent() {
        const auto requests = stub->requestsTo("POST", kFollowUpComplete);
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? Json() : Json::parse(requests[0].body);
    }
    // Lists the keys in the order the Json iterates them. The expected lists are not alphabetical,
    // so the comparisons need a Json type that keeps insertion order.
    static std::vector<std::string> keys(const Json& map) {
        std::vector<std::string> out;
        for (auto it = map.begin(); it != map.end(); ++it) out.push_back(it.key());
        return out;
    }

    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    RecordingFollowUpView view;
    int created = 0;
    // The visit's own id and its parent's id differ on purpose, so a body that mixed up parentId
    // and basedOnId would show it.
    const Json visit = Json::parse(R"({"id":"v1","parentId":"v0","episodeId":"e1","status":"IN_PROGRESS"})");
};

TEST_F(FollowUpStateTest, OpeningSearchesThePractitionersServicesAndChoosesTheFirst) {
    auto provider = record(visit);
    auto state = make(provider.get());
    const auto searches = stub->requestsTo("POST", kFollowUpServices);
    ASSERT_EQ(searches.size(), 1u);
    const Json body = Json::parse(searches[0].body);
    // The pr-1 in the filter is the logged-in user's practitionerId from SetUp; nothing in Inputs
    // carries it.
    EXPECT_EQ(test::filterLine(body), "id EQ pr-1 @practitioners #100");
    EXPECT_EQ(body["range"]["page"], 0);
    ASSERT_EQ(state->services().size(), 2u);
    ASSERT_TRUE(state->selectedService());
    EXPECT_EQ(state->selectedService()->id, "s1");
}

TEST_F(FollowUpStateTest, SaveWithoutAServiceGivesTheToastAndSendsNothing) {
    // Replaces the fixture's two services with none. It has to come before make(), which loads the
    // services, or s1 would already be chosen.
    stub->on("POST", kFollowUpServices, StubReply::json(R"({"data":[],"totalCount":0})"));
    auto provider = record(visit);
    auto state = make(provider.get());
    QCoro::waitFor(state->save());
    EXPECT_TRUE(stub->requestsTo("POST", kFollowUpComplete).empty());
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    EXPECT_EQ(toasts.entries.back().description, "Please select a service");
    EXPECT_EQ(view.closed, 0);
}

TEST_F(FollowUpStateTest, ASlotChoiceGivesTheBodyKeyForKey) {
    auto provider = record(visit);
    auto state = make(provider.get());
    state->chooseSlot(Json::parse(R"({"id":"slot-7","startDateTime":"2026-12-20T09:30:00","status":"ACTIVE"})"));
    QCoro::waitFor(state->save());
    const Json body = sent();
    // Top-level nulls are dropped on the way.
    EXPECT_EQ(keys(body), (std::vector<std::string>{"patientId", "serviceId", "specialityId", "parentId", "basedOnId",
                                                    "emd", "episodeId", "orderDetails", "details"}));
    EXPECT_EQ(body["patientId"], "p1");
    EXPECT_EQ(body["serviceId"], "s1");
    EXPECT_EQ(body["specialityId"], "sp1");
    // The parent is the loaded visit's parentId, v0, while basedOnId is the loaded visit itself,
    // v1.
    EXPECT_EQ(body["parentId"], "v0");
    EXPECT_EQ(body["basedOnId"], "v1");
    EXPECT_EQ(body["emd"], false);
    EXPECT_EQ(body["episodeId"], "e1");
    ASSERT_EQ(body["orderDetails"].size(), 1u);
    // The same line travels under two keys, so a change to one must reach the other.
    EXPECT_EQ(body["orderDetails"], body["details"]);
    const Json line = body["orderDetails"][0];
    EXPECT_EQ(keys(line), (std::vector<std::string>{"appointmentSlotId", "dateTime", "serviceId", "specialityId",
                                                    "serviceType", "quantity", "practitionerId", "organizationId",
                                                    "locationId", "emd", "comment", "primary", "basedOnId",
                                                    "episodeId", "fromBaseType", "equipmentId"}));
    EXPECT_EQ(line["appointmentSlotId"], "slot-7");
    // The expected text goes through the same parse and format as the code, so the check does not
    // depend on how toIsoString spells a time.
    EXPECT_EQ(line["dateTime"], DateTime::parseIso("2026-12-20T09:30:00")->toIsoString());
    EXPECT_EQ(line["practitionerId"], "pr-1");
    EXPECT_EQ(line["primary"], true);
    EXPECT_EQ(line["episodeId"], "e1");
    // Nulls inside a line stay in the body, unlike those at the top level: the key list above
    // needs the keys to be present, and this loop needs their values to be null.
    for (const char* key : {"serviceType", "quantity", "organizationId", "locationId", "comment", "basedOnId",
                            "fromBaseType", "equipmentId"})
        EXPECT_TRUE(line[key].is_null()) << key;
    EXPECT_EQ(toasts.entries.back().kind, "success");
    EXPECT_EQ(view.closed, 1);
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(state->isSaving());
}

TEST_F(FollowUpStateTest, AQueueChoiceGivesItsExtrasFirst) {
    auto provider = record(visit);
    auto state = make(provider.get());
    const DateTime at = *DateTime::parseIso("2026-12-21T11:00:00");
    // One time fills both dateTime and checkInAt, and the id of the chosen room becomes queueId.
    state->chooseQueue(at, Json::parse(R"({"id":"room-3","name":"Room 3"})"));
    ASSERT_EQ(state->selectedTime().toJson()["type"], "queue");
    QCoro::waitFor(state->save());
    const Json line = sent()["orderDetails"][0];
    const auto lineKeys = keys(line);
    ASSERT_GE(lineKeys.size(), 4u);
    // Only the first four keys are compared: the three extras of a queue, then serviceId, where
    // the part common to every line begins.
    EXPECT_EQ((std::vector<std::string>(lineKeys.begin(), lineKeys.begin() + 4)),
              (std::vector<std::string>{"queueId", "dateTime", "checkInAt", "serviceId"}));
    EXPECT_EQ(line["queueId"], "room-3");
    EXPECT_EQ(line["dateTime"], at.toIsoString());
    EXPECT_EQ(line["checkInAt"], at.toIsoString());
    EXPECT_EQ(line["primary"], true);
}

TEST_F(FollowUpStateTest, TheParentIsTheLoadedVisitsParentElseTheVisit) {
    struct Case {
        const char* visit;
        const char* parent;
    };
    // An empty parentId counts as a missing one: the third visit has "" and gives v1, its own id,
    // just as the second does without the key.
    const Case cases[] = {
        {R"({"id":"v1","parentId":"v0","episodeId":"e1"})", "v0"},
        {R"({"id":"v1","episodeId":"e1"})", "v1"},
        {R"({"id":"v1","parentId":"","episodeId":"e1"})", "v1"},
    };
    for (const Case& c : cases) {
        auto provider = record(Json::parse(c.visit));
        auto state = make(provider.get());
        const auto body = state->body();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->parentId, std::optional<std::string>(c.parent)) << c.visit;
    }
}

TEST_F(FollowUpStateTest, NoTimeSendsALineWithoutExtrasAndATabSwitchClearsTheChoice) {
    auto provider = record(visit);
    auto state = make(provider.get());
    state->chooseSlot(Json::parse(R"({"id":"slot-7","startDateTime":"2026-12-20T09:30:00"})"));
    EXPECT_FALSE(state->selectedTime().empty());
    // The identity is copied before the switch, because the tab change must give a new one and
    // drop the chosen slot with it.
    const std::string before = state->pickerIdentity();
    state->setTab(FollowUpState::doctor);
    EXPECT_NE(state->pickerIdentity(), before);
    EXPECT_TRUE(state->selectedTime().empty());
    state->chooseSlot(Json::parse(R"({"id":"slot-8","startDateTime":"2026-12-20T10:00:00"})"));
    // The service is passed as its JSON text in a QString, so the second service is written out
    // with dump() first. Choosing it clears slot-8, as the tab switch cleared slot-7.
    state->chooseService(QString::fromStdString(state->services()[1].toJson().dump()));
    EXPECT_EQ(state->selectedService()->id, "s2");
    EXPECT_TRUE(state->selectedTime().empty());
    QCoro::waitFor(state->save());
    const Json line = sent()["orderDetails"][0];
    // The extras of a time stand at the front of a line, so without a time serviceId moves up to
    // first place.
    EXPECT_EQ(keys(line).front(), "serviceId");
    EXPECT_FALSE(line.contains("appointmentSlotId"));
    EXPECT_FALSE(line.contains("dateTime"));
}

TEST_F(FollowUpStateTest, ARefusalKeepsTheDialogOpenAndShowsTheMessage) {
    stub->on("POST", kFollowUpComplete, StubReply::json(R"({"message":"Slot taken"})", 400));
    auto provider = record(visit);
    auto state = make(provider.get());
    QCoro::waitFor(state->save());
    EXPECT_EQ(view.closed, 0);
    EXPECT_EQ(created, 0);
    // The saving flag must be down again after a refusal. If it stayed up, the open dialog would
    // turn down the next attempt, as the test below shows for a save under way.
    EXPECT_FALSE(state->isSaving());
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    EXPECT_EQ(toasts.entries.back().description, "Slot taken");
}

TEST_F(FollowUpStateTest, SavingRefusesASecondSaveAndAnAnswerAfterTheDialogWentStillTellsTheCaller) {
    StubReply slow = StubReply::json(R"({"id":"v9"})");
    // The delay keeps the first save waiting while the test tries a second one and destroys the
    // state.
    slow.delay = std::chrono::milliseconds(200);
    stub->on("POST", kFollowUpComplete, slow);
    auto provider = record(visit);
    auto state = make(provider.get());
    // The save runs up to its first wait inside this call, so the flag is already up on the next
    // line. The task is kept in order to be awaited after the state is gone.
    auto first = state->save();
    EXPECT_TRUE(state->isSaving());
    // This save returns without sending while the first is still waiting. The single request
    // counted at the end proves it.
    QCoro::waitFor(state->save());
    state.reset();  // the dialog was cancelled
    // The first save resumes after its state was destroyed, so from there it may use only what it
    // holds itself. It must leave the view alone, hence no close, but still call onCreated, hence
    // the one creation.
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(stub->requestsTo("POST", kFollowUpComplete).size(), 1u);
    EXPECT_EQ(view.closed, 0);
    EXPECT_EQ(created, 1);
}

} // namespace
} // namespace his
