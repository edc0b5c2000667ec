// The transfer requests' holder and the three resolutions: the tabs' search terms per route, the
// row actions per status, the bodies sent, the rooms offered only with a free bed, and the
// failures shown.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/base/map_extensions.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/resolve_request_provider.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace resolve_request_provider_test {

constexpr const char* kRoomSearch = "/main/location-service/search";
constexpr const char* kBedSearch = "/ipd/bed/search";
constexpr const char* kComplete = "/ipd/transfer/transfer-location-complete";
constexpr const char* kWardApprove = "/ipd/transfer/transfer-location-approve";
constexpr const char* kDoctorApprove = "/ipd/transfer/transfer-practitioner-approve";
// The reply to the calls that succeed. The tests look at what was sent and at save's result, not
// at this record.
constexpr const char* kTransferReply = R"({"id":"t1","voided":false})";

// A request for ward-9 under admission adm-1. The ward is what the room search asks for, and the
// two ids come back in the bodies sent. The current doctor is set only when a test names one, as
// its absence is a case of its own.
his::TransferRequest requestWith(const char* status, std::optional<std::string> fromPractitioner = std::nullopt) {
    Json j = Json::parse(R"({"id":"tr-1","voided":false,"admissionId":"adm-1","toLocationId":"ward-9"})");
    j["status"] = status;
    if (fromPractitioner) j["fromPractitionerId"] = *fromPractitioner;
    return his::TransferRequest::fromJson(j);
}

// A suggestion as the doctor field delivers it: the label is for display, and the value holds the
// whole practitioner as JSON text, which choose() must parse to get the id.
AutocompleteItem doctor(const char* id) {
    Json j = Json::object();
    j["id"] = id;
    j["firstName"] = "Bat";
    return {QStringLiteral("Bat"), QString::fromStdString(j.dump())};
}

// The recorders collect the popups and notes of the states under test, though no state is handed
// them as an argument. They last for one test, so a test that loops over cases must clear them
// itself.
class ResolveRequestTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;
    test::RecordingNotifier notes;

    Json lastBody(const char* path) const {
        const auto sent = stub->requestsTo("POST", path);
        // With nothing sent, this gives a null document, so a comparison fails with a readable
        // message instead of reading the last element of an empty list.
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
};

TEST_F(ResolveRequestTest, EachRouteSearchesItsWardTermAndBothShareTheDoctorChanges) {
    // Both routes run through the same checks: the ward term changes with the type, while the term
    // for the doctor changes is the same for both.
    for (const char* type : {"IPD", "ICU"}) {
        SCOPED_TRACE(type);
        ResolveRequestProvider holder(type);
        // The raw text is closed and reopened around the type, so that it lands inside the quotes
        // of "value".
        EXPECT_EQ(holder.wardFilter().toJson(), Json::parse(std::string(R"({
            "filter":[[{"key":"toBaseType","operation":"EQ","value":")") + type + R"(","obj":null}]],
            "range":{"count":100,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})"));
        EXPECT_EQ(holder.practitionerFilter().toJson(), Json::parse(R"({
            "filter":[[{"key":"transferType","operation":"EQ","value":"PRACTITIONER","obj":null}]],
            "range":{"count":100,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})"));
        // A fresh holder already stands at 1 on both keys, before init() is called; the counts in
        // the next test build on this.
        EXPECT_EQ(holder.wardReloadKey(), 1);
        EXPECT_EQ(holder.practitionerReloadKey(), 1);
    }
    EXPECT_EQ(ResolveRequestProvider("IPD").routePath(), "/idp-requests");
    EXPECT_EQ(ResolveRequestProvider("ICU").routePath(), "/icu-request");
}

TEST_F(ResolveRequestTest, InitReplacesItsTermsAndEachReloadRaisesOnlyItsTab) {
    ResolveRequestProvider holder("IPD");
    // Counts the signals: init() raises both keys but tells of it once, and each reload tells once
    // more, which makes three.
    int changes = 0;
    QObject::connect(&holder, &ResolveRequestProvider::changed, [&] { ++changes; });
    holder.init();
    EXPECT_EQ(holder.wardFilter().filter.at(0).size(), 1u) << "the term is replaced, not repeated";
    EXPECT_EQ(holder.practitionerFilter().filter.at(0).size(), 1u);
    holder.reloadWard();
    // The ward key goes 1 at construction, 2 after init() and 3 after its reload. The doctor key
    // stays at 2 until its own reload, so reloading one tab does not make the other search again.
    EXPECT_EQ(holder.wardReloadKey(), 3);
    EXPECT_EQ(holder.practitionerReloadKey(), 2);
    holder.reloadPractitioner();
    EXPECT_EQ(holder.wardReloadKey(), 3);
    EXPECT_EQ(holder.practitionerReloadKey(), 3);
    EXPECT_EQ(changes, 3);
}

TEST_F(ResolveRequestTest, TheActionsFollowTheTabAndTheStatus) {
    using A = TransferAction;
    struct Case {
        TransferTab tab;
        const char* status;
        std::vector<A> actions;
    };
    // The lists are compared in order, so the order of the actions is part of the rule. In the
    // ward tab cancel stays on offer for each status tried, even an empty one; in the doctor tab
    // both actions go once the request is no longer REQUESTED.
    const Case cases[] = {
        {TransferTab::ward, "REQUESTED", {A::approve, A::cancel}},
        {TransferTab::ward, "APPROVED", {A::confirm, A::cancel}},
        {TransferTab::ward, "COMPLETED", {A::cancel}},
        {TransferTab::ward, "", {A::cancel}},
        {TransferTab::practitioner, "REQUESTED", {A::approve, A::cancel}},
        {TransferTab::practitioner, "APPROVED", {}},
        {TransferTab::practitioner, "COMPLETED", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(ResolveRequestProvider::actionsFor(c.tab, requestWith(c.status)), c.actions);
    }
}

// Both doctor resolutions send the same three keys; the ward approval goes to its own path and
// tells "Approved", the change of doctor tells nothing.
TEST_F(ResolveRequestTest, TheDoctorResolutionsSendTheRequestTheAdmissionAndTheChosenDoctor) {
    using Kind = ResolvePractitionerState::Kind;
    // One row for each kind of resolution: the path its approval must go to and how many notes a
    // success leaves.
    struct Case {
        Kind kind;
        const char* path;
        std::size_t toasts;
    };
    for (const Case& c : {Case{Kind::wardApproval, kWardApprove, 1}, Case{Kind::practitionerChange, kDoctorApprove, 0}}) {
        SCOPED_TRACE(c.path);
        stub->on("POST", c.path, StubReply::json(kTransferReply));
        // The recorder outlives the loop. Without this, the ward approval's note would still be
        // there when the second pass expects none.
        notes.entries.clear();
        ResolvePractitionerState state(requestWith("REQUESTED"), c.kind);
        // Saving without a doctor returns false and must not reach the server, which the empty
        // request list confirms.
        EXPECT_FALSE(QCoro::waitFor(state.save())) << "no doctor chosen yet";
        EXPECT_TRUE(stub->requestsTo("POST", c.path).empty());
        state.choose(doctor("pr-2"));
        ASSERT_TRUE(state.chosen());
        EXPECT_TRUE(QCoro::waitFor(state.save()));
        // The chosen id is dug out of the suggestion's JSON text; the other two ids come from the
        // request the state was opened with.
        EXPECT_EQ(lastBody(c.path), Json::parse(R"({"practitionerId":"pr-2","transferRequestId":"tr-1","admissionId":"adm-1"})"));
        ASSERT_EQ(notes.entries.size(), c.toasts);
        if (c.toasts) {
            EXPECT_EQ(notes.entries[0].kind, "success");
        }
    }
    // The written body keeps an absent admission as null; the wire drops it as every call does.
    Json bare = Json::parse(R"({"id":"tr-2","voided":false})");
    // A request with no admission and a practitioner with no id: both keys are written, each as
    // null.
    const Json written = practitionerApproveBody(TransferRequest::fromJson(bare), Practitioner()).toJson();
    EXPECT_EQ(written, Json::parse(R"({"practitionerId":null,"transferRequestId":"tr-2","admissionId":null})"));
}

TEST_F(ResolveRequestTest, AFailedApprovalShowsTheServersMessageAndKeepsTheChoice) {
    // The refusal carries a message, and that text must reach the user unchanged.
    stub->on("POST", kWardApprove, StubReply::json(R"({"message":"Bed taken"})", 400));
    ResolvePractitionerState state(requestWith("REQUESTED"), ResolvePractitionerState::Kind::wardApproval);
    state.choose(doctor("pr-2"));
    EXPECT_FALSE(QCoro::waitFor(state.save()));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Bed taken");
    // The doctor stays chosen after a failure, so the user can save again without picking anew.
    EXPECT_TRUE(state.chosen());
    EXPECT_TRUE(notes.entries.empty());
    // An unreadable suggestion clears the choice.
    state.choose(AutocompleteItem{QStringLiteral("x"), QStringLiteral("not json")});
    EXPECT_FALSE(state.chosen());
}

TEST_F(ResolveRequestTest, TheCurrentDoctorIsReadOnlyWhenTheRequestNamesOne) {
    // The current doctor is read by the id in fromPractitionerId, and this is the one reply set up
    // for it.
    stub->on("GET", "/main/practitioner/pr-1/full", StubReply::json(R"({"id":"pr-1","firstName":"Dorj"})"));
    ResolvePractitionerState none(requestWith("REQUESTED"), ResolvePractitionerState::Kind::practitionerChange);
    QCoro::waitFor(none.getPractitioner());
    EXPECT_FALSE(none.currentPractitioner());
    // This looks at all requests of the test, so the request without a doctor has to be tried
    // before the one that names pr-1.
    EXPECT_TRUE(stub->requests().empty());
    ResolvePractitionerState named(requestWith("REQUESTED", "pr-1"), ResolvePractitionerState::Kind::practitionerChange);
    QCoro::waitFor(named.getPractitioner());
    ASSERT_TRUE(named.currentPractitioner());
    EXPECT_EQ(named.currentPractitioner()->id, "pr-1");
}

// Adds the replies for a ward with four rooms. Each room has two ids, that of its location service
// ("lsA") and that of its location ("roomA"); the tests check that the right one is used in each
// place.
class ResolveLocationTest : public ResolveRequestTest {
protected:
    // Rooms A (a free bed), B (none), C (a free bed) and D (its bed search fails).
    void SetUp() override {
        // gtest calls only the most derived SetUp, so the base's would be skipped without this
        // call.
        ResolveRequestTest::SetUp();
        // Room D comes without its location record, only with the location's id, which is enough
        // for its bed search to be asked.
        stub->on("POST", kRoomSearch, StubReply::json(R"({"data":[
            {"id":"lsA","voided":false,"locationId":"roomA","location":{"id":"roomA","name":"Room A","voided":false}},
            {"id":"lsB","voided":false,"locationId":"roomB","location":{"id":"roomB","name":"Room B","voided":false}},
            {"id":"lsC","voided":false,"locationId":"roomC","location":{"id":"roomC","name":"Room C","voided":false}},
            {"id":"lsD","voided":false,"locationId":"roomD"}],"totalCount":4})"));
        stub->on("POST", kBedSearch, [](const test::RecordedRequest& r) {
            // The bed search names the room in the second term of its first group; the first term
            // is the bed's status. Swapping the terms would make this handler read "AVAILABLE" as
            // the room.
            const std::string room = Json::parse(r.body)["filter"][0][1]["value"].get<std::string>();
            if (room == "roomA" || room == "roomC")
                return StubReply::json(R"({"data":[{"id":"bed-)" + room + R"(","voided":false}],"totalCount":1})");
            // One room's failure must not take the other rooms away, so D fails while A and C
            // answer.
            if (room == "roomD") return StubReply::json(R"({"message":"down"})", 500);
            return StubReply::json(R"({"data":[],"totalCount":0})");
        });
    }
    // Opens a state for an approved request and returns it once its search has settled. To be
    // called once in a test, since `changes` is not set back to 0 in between.
    std::unique_ptr<ResolveLocationState> opened() {
        auto state = std::make_unique<ResolveLocationState>(requestWith("APPROVED"));
        // Connected before the search starts, so that no signal is missed. The lambda writes to
        // the fixture, which outlives the state returned to the test.
        QObject::connect(state.get(), &ResolveLocationState::changed, [this] { ++changes; });
        (void)state->searchLocation();
        // The search is started without awaiting it, and its end is told by the fifth changed
        // signal. If the state's signalling changes, this number has to change with it, or the
        // wait runs into its 5000 ms limit.
        EXPECT_TRUE(test::waitFor([&] { return changes == 5; }, 5000));
        return state;
    }
    int changes = 0;
};

TEST_F(ResolveLocationTest, OffersOnlyTheTargetWardsRoomsWithAFreeBed) {
    const auto state = opened();
    // The parent asked for is the request's toLocationId, ward-9, and the term applies to the
    // service's location, not to the service itself.
    EXPECT_EQ(lastBody(kRoomSearch), Json::parse(R"({
        "filter":[[{"key":"parentId","operation":"EQ","value":"ward-9","obj":"location"}]],
        "range":{"count":100,"page":0},"sort":[]})"));
    const auto beds = stub->requestsTo("POST", kBedSearch);
    ASSERT_EQ(beds.size(), 4u);
    std::vector<std::string> searched;
    for (const auto& sent : beds) {
        const Json body = Json::parse(sent.body);
        // A single bed is enough to know that a room has one free, so each search asks for one
        // row.
        EXPECT_EQ(body["range"], Json::parse(R"({"count":1,"page":0})"));
        EXPECT_EQ(body["filter"][0][0], Json::parse(R"({"key":"status","operation":"EQ","value":"AVAILABLE","obj":null})"));
        searched.push_back(body["filter"][0][1]["value"].get<std::string>());
    }
    // Sorted before comparing, as the order in which the four searches reach the server is not
    // part of the rule. The labels below are sorted for the same reason.
    std::sort(searched.begin(), searched.end());
    EXPECT_EQ(searched, (std::vector<std::string>{"roomA", "roomB", "roomC", "roomD"}));
    std::vector<QString> labels;
    // An empty search text offers each room that passed the bed check.
    for (const auto& item : state->fetchSuggestions(QString())) labels.push_back(item.label);
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<QString>{"Room A", "Room C"})) << "B has no free bed, D's search failed";
    const auto typed = state->fetchSuggestions(QStringLiteral("C"));
    ASSERT_EQ(typed.size(), 1u);
    // The suggestion's value is the location service's id, not the location's; onSelectLocation
    // looks the room up by it.
    EXPECT_EQ(typed[0].value, "lsC");
    EXPECT_TRUE(state->fetchSuggestions(QStringLiteral("room")).empty()) << "the text is matched as typed";
}

TEST_F(ResolveLocationTest, TheConfirmationSendsTheChosenRoomsLocationAndNothingWithoutOne) {
    stub->on("POST", kComplete, StubReply::json(kTransferReply));
    const auto state = opened();
    // Nothing is chosen yet, so save() gives false and sends nothing.
    EXPECT_FALSE(QCoro::waitFor(state->save()));
    // The value decides, not the label: "Room B" is a real name, but "lsUnknown" belongs to none
    // of the rooms, so no room is chosen.
    state->onSelectLocation(AutocompleteItem{QStringLiteral("Room B"), QStringLiteral("lsUnknown")});
    EXPECT_FALSE(state->chosenRoomId());
    EXPECT_FALSE(QCoro::waitFor(state->save()));
    EXPECT_TRUE(stub->requestsTo("POST", kComplete).empty());
    // The suggestion carries "lsC", while the body must name that service's location: lsC is
    // looked up among the rooms and "roomC" is sent.
    state->onSelectLocation(state->fetchSuggestions(QStringLiteral("Room C")).at(0));
    EXPECT_TRUE(QCoro::waitFor(state->save()));
    EXPECT_EQ(lastBody(kComplete), Json::parse(R"({"transferRequestId":"tr-1","admissionId":"adm-1","locationId":"roomC"})"));
    // The written body names the three keys the server fills as null.
    LocationService room;
    room.locationId = "roomC";
    // The six keys as they are written. The body that was sent above held three, because the null
    // ones are dropped on the way out.
    EXPECT_EQ(locationCompleteBody(requestWith("APPROVED"), room).toJson(), Json::parse(R"({
        "transferRequestId":"tr-1","emergencyCaseId":null,"surgeryId":null,"admissionId":"adm-1",
        "practitionerId":null,"locationId":"roomC"})"));
}

TEST_F(ResolveLocationTest, AFailedConfirmationShowsTheMessageOrNothing) {
    // A failure without any message: the user still gets one error popup. Its text is left
    // unchecked.
    stub->on("POST", kComplete, StubReply::json("{}", 500));
    const auto state = opened();
    state->onSelectLocation(state->fetchSuggestions(QStringLiteral("Room A")).at(0));
    EXPECT_FALSE(QCoro::waitFor(state->save()));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    // The room stays chosen after the failure, given by its service id, so the confirmation can be
    // tried again.
    EXPECT_EQ(state->chosenRoomId(), "lsA");
}

TEST_F(ResolveLocationTest, AFailedRoomSearchOffersNothing) {
    // Replaces the room list that SetUp put on the same path.
    stub->on("POST", kRoomSearch, StubReply::json(R"({"message":"no"})", 500));
    ResolveLocationState state(requestWith("APPROVED"));
    // Awaited directly instead of through opened(), which waits for the five signals of a search
    // that found rooms.
    QCoro::waitFor(state.searchLocation());
    EXPECT_TRUE(state.rooms().empty());
    // Without rooms there is nothing to ask beds for, so the failure ends the chain.
    EXPECT_TRUE(stub->requestsTo("POST", kBedSearch).empty());
    EXPECT_TRUE(state.fetchSuggestions(QString()).empty());
    // A failed search is silent here, unlike a failed save, which shows an error.
    EXPECT_TRUE(popups.shown.empty());
}

} // namespace resolve_request_provider_test
