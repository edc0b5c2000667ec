// The admit-to-bed dialog's state: the seeded sections, the request search by patient index then
// queue, a picked request, the refusals before anything is sent, and the save's reply.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/form/form_values.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_admit_details_state.h"
#include "core/store/shared_pref.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/stub_server.h"

using namespace his;
using his::test::StubReply;

namespace ipd_admit_details_state_test {

constexpr const char* kComplete = "/main/visit/complete";
constexpr const char* kPatientIndex = "/elastic/patient/search";
constexpr const char* kQueueSearch = "/ipd/admission-queue/search";

// Takes the dialog's place. A test sets sectionMessages beforehand to play a failed check, and an
// empty list lets the save go on; closed counts how often the state asked the dialog to close.
class RecordingAdmitView : public IPDAdmitDetailsView {
public:
    QStringList validateSections() override { return sectionMessages; }
    void closeSaved() override { ++closed; }
    QStringList sectionMessages;
    int closed = 0;
};

// The request most tests admit. Its patientId and organizationId come back in the posted body as
// patientId and wardId, and its preferred date, 11 March, differs on purpose from the day the
// state is opened.
AdmissionQueue queued() {
    AdmissionQueue queue = AdmissionQueue::fromJson(Json::parse(R"({"id":"aq-1","patientId":"pat-1",
        "organizationId":"ward-org","status":"REQUESTED","note":"Өвдөлттэй",
        "admissionDate":"2026-03-11T09:00:00","location":{"id":"loc-ward-1","name":"Дотрын тасаг"},
        "patient":{"id":"pat-1","firstName":"Болд","lastName":"Бат"}})"));
    return queue;
}

// The room's own id differs from its locationId, so the tests can tell which of the two is sent:
// the body must carry "room-7" and not "ls-1".
Json room() {
    return Json::parse(R"({"id":"ls-1","locationId":"room-7","serviceId":"svc-bed","specialityId":"sp-3","voided":false})");
}

// The state holds a pointer to the view. Members are destroyed in reverse order, so state must
// stay declared after view to be gone before it.
class IPDAdmitDetailsStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("GET", "/solr/ICDALL/select", StubReply::json("{}"));
        // The practitioner of the stored login is the one sent as requestedBy. It is stored here
        // so that it is in place before any test opens a state.
        prefs().setLoggedInUser(Json{{"practitionerId", "doc-1"}, {"exp", 4102444800}});
    }
    // The clock is passed in and set to five minutes before midnight, so a start day that slips by
    // a time zone or a late reading of the clock would show as another date. Calling it again
    // replaces the former state.
    void open(IPDAdmitDetailsInputs inputs) {
        state = std::make_unique<IPDAdmitDetailsState>(std::move(inputs), DateTime::local(2026, 3, 10, 23, 55), &view);
    }
    // Every field filled: the room, the bed, the doctor and a stay of two days.
    void fillDetails() {
        // Works on a copy: the changes reach the state only when the whole set is handed back.
        // Fields not touched here, such as the seeded start date, survive.
        FormValues details = state->detailsValues();
        details.set("locationService", room());
        details.set("bed", Json::parse(R"({"id":"bed-2","code":"7-2"})"));
        details.set("practitionerId", "doc-9");
        details.set("los", "2");
        state->setDetailsValues(details);
    }
    // Runs the event loop until the save has finished, so its notes, requests and closing can be
    // checked right after the call.
    bool save() { return QCoro::waitFor(state->save()); }
    std::size_t sent() const { return stub->requestsTo("POST", kComplete).size(); }

    RecordingAdmitView view;
    test::RecordingNotifier notes;
    std::unique_ptr<IPDAdmitDetailsState> state;
};

TEST_F(IPDAdmitDetailsStateTest, SeedsTheSectionsFromTheRequestAndTheStoredLogin) {
    // The inputs go by position: the request, the base type, the bed, the room and the location
    // the queue search is limited to. Here no bed and no search location are given.
    open({queued(), "IPD", Json(), room(), std::nullopt});
    EXPECT_EQ(state->requestedBy(), "doc-1");
    EXPECT_TRUE(state->requestGiven());
    EXPECT_TRUE(state->asksLos());
    // The path steps into the request stored in the patient section, so the section holds the
    // whole request and not only its id.
    EXPECT_EQ(state->patientValues().read("ipdQueue.patient.id")->json(), "pat-1");
    const FormValues& details = state->detailsValues();
    EXPECT_EQ(details.find("baseType")->json(), "IPD");
    EXPECT_EQ(details.find("notes")->json(), "Өвдөлттэй");
    // The two dates have different sources: startDate is the clock passed to open(), admissionDate
    // the date preferred in the request.
    EXPECT_EQ(details.find("startDate")->dateTime(), DateTime::local(2026, 3, 10, 23, 55));
    EXPECT_EQ(details.find("admissionDate")->dateTime(), DateTime::local(2026, 3, 11, 9, 0));
    EXPECT_TRUE(details.find("bed")->isNull());
    // The room's location and the request's location are kept apart; here they are "room-7" and
    // "loc-ward-1".
    EXPECT_EQ(state->roomLocationId(), "room-7");
    EXPECT_EQ(state->roomSpecialityId(), "sp-3");
    EXPECT_EQ(state->requestLocationId(), "loc-ward-1");
}

TEST_F(IPDAdmitDetailsStateTest, SavePostsOneVisitCompleteBodyAndClosesOnSuccess) {
    open({queued(), "IPD", Json(), Json(), std::nullopt});
    fillDetails();
    stub->on("POST", kComplete, StubReply::json(R"({"id":"vis-9"})"));
    EXPECT_TRUE(save());
    ASSERT_EQ(sent(), 1u);
    const Json body = Json::parse(stub->requestsTo("POST", kComplete).front().body);
    EXPECT_EQ(body["patientId"], "pat-1");
    ASSERT_EQ(body["orderDetails"].size(), 1u);
    // The same lines are sent under two keys, so a change to one line must show up in both.
    EXPECT_EQ(body["details"], body["orderDetails"]);
    const Json& line = body["orderDetails"][0];
    EXPECT_EQ(line["locationId"], "room-7");
    EXPECT_EQ(line["bedId"], "bed-2");
    EXPECT_EQ(line["wardId"], "ward-org");
    EXPECT_EQ(line["admissionQueueId"], "aq-1");
    EXPECT_EQ(line["specialityId"], "sp-3");
    EXPECT_EQ(line["serviceId"], "svc-bed");
    EXPECT_EQ(line["practitionerId"], "doc-9");
    EXPECT_EQ(line["requestedBy"], "doc-1");
    // The posted admission date is the start day, 10 March, and not the 11 March the request
    // prefers and the form was seeded with. The discharge date is the start day plus the length of
    // stay: 10 March and two days give 12 March.
    EXPECT_EQ(line["admissionDate"], "2026-03-10");
    EXPECT_EQ(line["startDate"], "2026-03-10");
    EXPECT_EQ(line["dischargeDate"], "2026-03-12");
    EXPECT_EQ(line["primary"], false);
    EXPECT_EQ(view.closed, 1);
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().kind, "success");
    EXPECT_EQ(notes.entries.back().description, "Saved successfully");
}

TEST_F(IPDAdmitDetailsStateTest, IntensiveCareAsksNoLosAndIsDischargedOnItsStartDay) {
    open({queued(), "ICU", Json(), Json(), std::nullopt});
    fillDetails();
    FormValues details = state->detailsValues();
    // Empties the length of stay that fillDetails() set. An "IPD" stay would be refused without
    // it; for "ICU" the save goes through, and with no days to add the discharge falls on the
    // start day.
    details.set("los", FormValue());
    state->setDetailsValues(details);
    EXPECT_FALSE(state->asksLos());
    stub->on("POST", kComplete, StubReply::json("{}"));
    EXPECT_TRUE(save());
    const Json line = Json::parse(stub->requestsTo("POST", kComplete).front().body)["orderDetails"][0];
    EXPECT_EQ(line["dischargeDate"], line["startDate"]);
    EXPECT_EQ(line["baseType"], "ICU");
}

// Each refusal names what is missing and sends nothing.
TEST_F(IPDAdmitDetailsStateTest, RefusesWithoutWhatTheOrderNeeds) {
    // A row either leaves out the request, empties one details key or presets the section check;
    // the rest stays filled, so the refusal has a single cause. A missing patient or room is named
    // in the description itself, the others in the message list under "Required".
    const struct {
        const char* name;
        bool withRequest;
        const char* cleared;  // a details key emptied after filling
        QStringList sectionMessages;
        QString description;
        QStringList messages;
    } cases[] = {
        {"no patient", false, nullptr, {}, "Please select a patient", {}},
        {"no room", true, "locationService", {}, "Please select a room", {}},
        {"section check", true, nullptr, {"Bed is required"}, "Required", {"Bed is required"}},
        {"no bed", true, "bed", {}, "Required", {"Bed is required"}},
        {"no doctor", true, "practitionerId", {}, "Required", {"Doctor is required"}},
        {"empty LOS", true, "los", {}, "Required", {"Length of stay (days) is required"}},
        {"unreadable start", true, "startDate", {}, "Required", {"Start date is required"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notes.entries.clear();
        view.sectionMessages = c.sectionMessages;
        // A new state for each row keeps an emptied key from reaching the next one. The notes and
        // the view are shared between rows, which is why both are reset above.
        open({c.withRequest ? std::optional(queued()) : std::nullopt, "IPD", Json(), Json(), std::nullopt});
        fillDetails();
        if (c.cleared) {
            FormValues details = state->detailsValues();
            details.set(c.cleared, FormValue(Json("")));
            state->setDetailsValues(details);
        }
        EXPECT_FALSE(save());
        EXPECT_EQ(sent(), 0u);
        // Exactly one note: a refused save reports a single time and stops, with nothing sent and
        // the dialog left open.
        ASSERT_EQ(notes.entries.size(), 1u);
        EXPECT_EQ(notes.entries[0].kind, "error");
        EXPECT_EQ(notes.entries[0].description, c.description);
        EXPECT_EQ(notes.entries[0].messages, c.messages);
        EXPECT_EQ(view.closed, 0);
    }
}

TEST_F(IPDAdmitDetailsStateTest, AFailedSaveShowsTheServersMessageAndKeepsTheValues) {
    open({queued(), "IPD", Json(), Json(), std::nullopt});
    fillDetails();
    // Taken before the save to prove that a failure leaves the user's input as it was. The saving
    // flag must drop as well, or the second attempt below would be turned away like a double
    // click.
    const Json before = state->detailsValues().toJson();
    stub->on("POST", kComplete, StubReply::json(R"({"message":"Ор дүүрсэн"})", 400));
    EXPECT_FALSE(save());
    EXPECT_EQ(notes.entries.back().kind, "error");
    EXPECT_EQ(notes.entries.back().description, "Ор дүүрсэн");
    EXPECT_EQ(state->detailsValues().toJson(), before);
    EXPECT_FALSE(state->isSaving());

    // It can be saved again.
    stub->on("POST", kComplete, StubReply::json("{}", 400));
    EXPECT_FALSE(save());
    EXPECT_EQ(notes.entries.back().kind, "error");
    // The second reply has no message of its own, and the user must still be told something. The
    // text is not fixed here, only that there is one.
    EXPECT_FALSE(notes.entries.back().description.isEmpty());
    EXPECT_EQ(view.closed, 0);
    EXPECT_EQ(sent(), 2u);
}

TEST_F(IPDAdmitDetailsStateTest, ASecondSaveWhileSendingSendsNothing) {
    open({queued(), "IPD", Json(), Json(), std::nullopt});
    fillDetails();
    stub->on("POST", kComplete, StubReply::json("{}"));
    // A QCoro task starts running when it is called, up to its first wait, so the state is already
    // saving before anyone awaits the result. The second save then meets that flag and returns
    // false without a request, while the first one still finishes normally.
    QCoro::Task<bool> first = state->save();
    EXPECT_TRUE(state->isSaving());
    EXPECT_FALSE(QCoro::waitFor(state->save()));
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_EQ(sent(), 1u);
    EXPECT_EQ(view.closed, 1);
}

TEST_F(IPDAdmitDetailsStateTest, SearchesRequestsOfThePatientsTheIndexFindsInTheWard) {
    open({std::nullopt, "IPD", Json(), Json(), std::string("loc-ward-1")});
    stub->on("POST", kPatientIndex, StubReply::json(R"({"data":[{"id":"pat-1"},{"id":"pat-2"}]})"));
    stub->on("POST", kQueueSearch, StubReply::json(R"({"data":[
        {"id":"aq-1","patientId":"pat-1","patient":{"id":"pat-1","firstName":"Болд","lastName":"Бат"}},
        {"id":"aq-2","patientId":"pat-2"}]})"));
    // The mixed case input is lowered before it is sent: "БаТ" goes out as "бат", Cyrillic
    // included. The index is asked by full name, code and national id, each paired with the active
    // status.
    const std::vector<AutocompleteItem> items = QCoro::waitFor(state->searchAdmissionQueue(QStringLiteral("БаТ")));
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kPatientIndex).front().body), Json::parse(R"({
        "filter":[[{"key":"fullName","operation":"LI","value":"бат","obj":null},
                   {"key":"status","operation":"EQ","value":"ACTIVE","obj":null}],
                  [{"key":"code","operation":"LI","value":"бат","obj":null},
                   {"key":"status","operation":"EQ","value":"ACTIVE","obj":null}],
                  [{"key":"nationalityId","operation":"LI","value":"бат","obj":null},
                   {"key":"status","operation":"EQ","value":"ACTIVE","obj":null}]],
        "range":{"count":100,"page":0},"sort":[]})"));
    // The second search builds on the first: the ids the index found go in as one list, next to
    // the open status and the location given in the inputs.
    EXPECT_EQ(Json::parse(stub->requestsTo("POST", kQueueSearch).front().body)["filter"], Json::parse(R"([[
        {"key":"patientId","operation":"EQ","value":["pat-1","pat-2"],"obj":null},
        {"key":"status","operation":"EQ","value":"REQUESTED","obj":null},
        {"key":"locationId","operation":"EQ","value":"loc-ward-1","obj":null}]])"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].label, QString::fromUtf8("Болд Бат"));
    EXPECT_EQ(items[1].label, QString());  // no patient: an empty label
    // An item carries its whole request as Json text, so a pick needs no further lookup.
    EXPECT_EQ(Json::parse(items[0].value.toStdString())["id"], "aq-1");
}

// Both cases end at the index: with no ids found, or a failed reply, the queue search is never
// sent. The caller gets an empty list and no error to handle.
TEST_F(IPDAdmitDetailsStateTest, NoPatientFoundOrAFailedIndexOffersNothing) {
    open({std::nullopt, "IPD", Json(), Json(), std::string("loc-ward-1")});
    stub->on("POST", kPatientIndex, StubReply::json(R"({"data":[]})"));
    EXPECT_TRUE(QCoro::waitFor(state->searchAdmissionQueue(QStringLiteral("x"))).empty());
    stub->on("POST", kPatientIndex, StubReply::json("{}", 500));
    EXPECT_TRUE(QCoro::waitFor(state->searchAdmissionQueue(QStringLiteral("x"))).empty());
    EXPECT_TRUE(stub->requestsTo("POST", kQueueSearch).empty());
}

TEST_F(IPDAdmitDetailsStateTest, APickedRequestIsTheOneAdmittedWithItsPreferredDate) {
    // As the bed board gives it: the bed's id and code only.
    const IPDAdmitDetailsInputs inputs = IPDAdmitDetailsInputs::read(Json::parse(R"({"baseType":"IPD",
        "bed":{"id":"bed-2","code":"7-2"},"queueLocationId":"loc-ward-1",
        "locationService":{"id":"ls-1","locationId":"room-7","serviceId":"svc-bed","specialityId":"sp-3"}})"));
    EXPECT_EQ(inputs.write()["bed"]["code"], "7-2");
    EXPECT_FALSE(inputs.ipdQueue);
    open(inputs);
    int requestChanges = 0;
    // Counts the signal, so the test can tell a real change of request from values that are merely
    // set again.
    QObject::connect(state.get(), &IPDAdmitDetailsState::requestChanged, [&] { ++requestChanges; });
    // No bed is set here. The one sent at the end must come from the inputs, as must the room.
    FormValues details = state->detailsValues();
    details.set("practitionerId", "doc-9");
    details.set("los", "1");
    state->setDetailsValues(details);

    // Before a pick: no patient.
    EXPECT_FALSE(save());
    EXPECT_EQ(notes.entries.back().description, "Please select a patient");

    // Both keys are set on a copy and handed over together, which is why one pick raises the
    // signal once. The pick also moves the details' admissionDate to the request's preferred date,
    // although that lies in the other section.
    FormValues patient = state->patientValues();
    patient.set("admissionQueueId", "aq-1");
    patient.set("ipdQueue", queued().toJson());
    state->setPatientValues(patient);
    EXPECT_EQ(requestChanges, 1);
    ASSERT_TRUE(state->admissionQueue());
    EXPECT_EQ(state->admissionQueue()->id, "aq-1");
    EXPECT_EQ(state->detailsValues().find("admissionDate")->dateTime(), DateTime::local(2026, 3, 11, 9, 0));
    state->setPatientValues(state->patientValues());
    EXPECT_EQ(requestChanges, 1);  // the same request again: nothing new

    // The refusal before the pick leaves nothing behind: the same state now saves, with patient,
    // request and ward taken from the picked request.
    stub->on("POST", kComplete, StubReply::json("{}"));
    EXPECT_TRUE(save());
    const Json body = Json::parse(stub->requestsTo("POST", kComplete).front().body);
    EXPECT_EQ(body["patientId"], "pat-1");
    EXPECT_EQ(body["orderDetails"][0]["admissionQueueId"], "aq-1");
    EXPECT_EQ(body["orderDetails"][0]["wardId"], "ward-org");
    EXPECT_EQ(body["orderDetails"][0]["bedId"], "bed-2");
}

} // namespace ipd_admit_details_state_test
