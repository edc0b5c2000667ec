// The admission request form's state: the opening steps for a new and an edited request, the
// values both forms share, the extra diagnosis pickers, and the request the save sends.
#include <memory>
#include <string>
#include <utility>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_create_request_provider.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/gate.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace ipd_create_request_provider_test {

namespace K = AdmissionRequestKeys;

constexpr const char* kCreate = "/ipd/admission-queue/";
constexpr const char* kLocationSearch = "/main/location/search";

// Plays the form for the holder. Whatever is put in messages comes back as the validation result:
// an empty list lets a save go on, and an entry stops it before anything is sent. The closed count
// shows whether a save got as far as closing the form.
class RecordingRequestView final : public IPDCreateRequestView {
public:
    QStringList messages;
    int validations = 0;
    int closed = 0;
    QStringList validateMainForm() override {
        ++validations;
        return messages;
    }
    void closeSaved() override { ++closed; }
};

class IPDCreateRequestProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        // Stored before any holder exists, because a new request takes its requester from the
        // logged-in user.
        prefs().setLoggedInUser(Json{{"practitionerId", "pr-7"}, {"name", "Dr. Saraa"}, {"exp", 4102444800}});
    }

    // The 30 seconds matter: they show which dates of a new request are cut to the minute and
    // which are not.
    ScopedClock clock{DateTime::local(2026, 12, 20, 9, 15, 30)};
    test::RecordingPopupPort popups;
    test::RecordingNotifier notes;
    // The holder gets a raw pointer to this view, so the view is declared first and outlives it.
    RecordingRequestView view;
    std::unique_ptr<IPDCreateRequestProvider> holder;

    static Patient patient() {
        Patient p;
        p.id = "pat-1";
        return p;
    }
    // Can be called again within a test to replace the holder. The inputs are taken by value, so a
    // caller that passes a named variable can still read it or reuse it afterwards.
    void open(IPDCreateRequestInputs inputs, VisitMainDataSource source = {}) {
        holder = std::make_unique<IPDCreateRequestProvider>(std::move(inputs), std::move(source), &view);
        ASSERT_TRUE(test::waitFor([this] { return !holder->isLoading(); }, 5000));
    }
    static IPDCreateRequestInputs creating(std::string baseType) {
        IPDCreateRequestInputs inputs;
        inputs.patient = patient();
        inputs.baseType = std::move(baseType);
        return inputs;
    }
    // Builds the inputs of an edit from the server's JSON. The practitioner comes from the parsed
    // request and is missing when the JSON has no requester object, so the request has to be set
    // first.
    static IPDCreateRequestInputs editing(const char* request) {
        IPDCreateRequestInputs inputs;
        inputs.mode = DialogType::edit;
        inputs.request = AdmissionQueue::fromJson(Json::parse(request));
        inputs.patient = patient();
        inputs.practitioner = inputs.request->requested;
        return inputs;
    }
    // The body of the latest matching request, or a null Json when there was none, so that a
    // comparison fails instead of reading from an empty list.
    Json sent(const std::string& method, const std::string& path) const {
        const auto requests = stub->requestsTo(method, path);
        return requests.empty() ? Json() : Json::parse(requests.back().body);
    }
};

// A visit's progress note as the clinical look-up gives it.
QCoro::Task<Json> threeLineNote(std::string, std::string) {
    // Completes without waiting; the holder joins the three entries with line breaks into one
    // remark.
    co_return Json::parse(R"({"note":["Cough for a week","Fever 38.5","Short of breath"]})");
}

// The lower-case priority and the 250 milliseconds are there to show what an edit normalises and
// what it keeps. Only the accompanying diagnosis is stored, so just one of the two extra pickers
// opens.
constexpr const char* kEditedRequest = R"({
    "id":"aq-9","voided":false,"status":"REQUESTED","priority":"urgent","requestedBy":"pr-1",
    "requested":{"id":"pr-1","fullName":"G. Sarnai"},
    "requestedDate":"2026-12-18T08:30:00.250","admissionDate":"2026-12-19T09:00:00",
    "location":{"id":"loc-ward-1","name":"Internal ward"},
    "primaryDiagnosisIcd10":"J18.9","accompanyingDiagnosisIcd10":"E11.9","note":"Admit",
    "threeA":"Severe cough","threeB":"Risk of sepsis","threeV":"X-ray needed"})";

TEST_F(IPDCreateRequestProviderTest, ANewInpatientRequestIsSentWithTheLoggedInDoctorRoutinePriorityAndTheProgressNote) {
    stub->on("POST", kCreate, StubReply::json(R"({"id":"aq-new","voided":false})"));
    IPDCreateRequestInputs inputs = creating("IPD");
    inputs.visitId = "visit-3";
    Practitioner passed;
    passed.id = "pr-other";
    // A practitioner is passed in on purpose: for a new request the logged-in pr-7 must win over
    // pr-other.
    inputs.practitioner = passed;
    open(inputs, threeLineNote);
    EXPECT_TRUE(stub->requestsTo("POST", kLocationSearch).empty()) << "an inpatient request has no default ward";
    EXPECT_EQ(holder->practitioner()->id, "pr-7");
    EXPECT_EQ(holder->text(K::requestedBy), "Dr. Saraa");
    // Shown to the minute, and sent that way too: 09:15:30 becomes 09:15:00.000 in requestedDate
    // below, while admissionDate keeps its 30 seconds.
    EXPECT_EQ(holder->text(K::requestedDate), "2026-12-20 09:15");
    EXPECT_EQ(holder->text(K::priority), "ROUTINE");
    EXPECT_EQ(holder->text(K::locationId), "");
    EXPECT_EQ(holder->text(K::note), "Cough for a week\nFever 38.5\nShort of breath");

    // The ward arrives as an id with its label, but only the id appears in the request.
    holder->onChangedValues(FormValues{{K::locationId, Json("loc-ward-2")}, {K::labelOf(K::locationId), "Surgery"},
                                       {K::primaryDiagnosis, Json("J18.9")}});
    EXPECT_TRUE(QCoro::waitFor(holder->save()));
    // Compares the whole body, so an extra or missing field fails as well; the cells left empty
    // are absent rather than sent as blanks.
    EXPECT_EQ(sent("POST", kCreate), Json::parse(R"({
        "requestType":"admissionQueueCreate","locationId":"loc-ward-2","patientId":"pat-1","requestedBy":"pr-7",
        "requestedDate":"2026-12-20T09:15:00.000","priority":"ROUTINE","baseType":"IPD",
        "note":"Cough for a week\nFever 38.5\nShort of breath","primaryDiagnosisIcd10":"J18.9",
        "admissionDate":"2026-12-20T09:15:30.000"})"));
    EXPECT_EQ(view.closed, 1);
    ASSERT_EQ(notes.entries.size(), 1u);
    EXPECT_EQ(notes.entries[0].kind, "success");
}

TEST_F(IPDCreateRequestProviderTest, ANewIntensiveCareRequestTakesTheFirstIntensiveCareWard) {
    stub->on("POST", kLocationSearch, StubReply::json(R"({"data":[{"id":"loc-icu-1","name":"ICU 1","voided":false}]})"));
    open(creating("ICU"));
    const auto searches = stub->requestsTo("POST", kLocationSearch);
    ASSERT_EQ(searches.size(), 1u);
    // Asks for a single ward of the base type, so the first one the server returns becomes the
    // default, both its id and its label.
    EXPECT_EQ(Json::parse(searches[0].body), Json::parse(R"({
        "filter":[[{"key":"baseType","operation":"EQ","value":"ICU","obj":null}]],"range":{"count":1,"page":0},"sort":[]})"));
    EXPECT_EQ(holder->text(K::locationId), "loc-icu-1");
    EXPECT_EQ(holder->text(K::labelOf(K::locationId)), "ICU 1");
}

TEST_F(IPDCreateRequestProviderTest, AnEditedRequestShowsItsValuesAndIsRewrittenInPlace) {
    stub->on("PUT", "/ipd/admission-queue/aq-9", StubReply::json(R"({"id":"aq-9","voided":false})"));
    open(editing(kEditedRequest));
    EXPECT_TRUE(stub->requests().empty()) << "an edit fetches nothing";
    // Stored as "urgent" and raised to upper case, which is also how the save sends it.
    EXPECT_EQ(holder->text(K::priority), "URGENT");
    EXPECT_EQ(holder->text(K::requestedBy), "G. Sarnai");
    // Unlike a new request, an edit shows the stored time in full, and the save returns the same
    // 250 milliseconds.
    EXPECT_EQ(holder->text(K::requestedDate), "2026-12-18 08:30:00.250");
    EXPECT_EQ(holder->text(K::labelOf(K::locationId)), "Internal ward");
    EXPECT_EQ(holder->text(K::threeB), "Risk of sepsis");
    EXPECT_TRUE(holder->showsAccompanying()) << "a stored accompanying diagnosis shows its picker";
    EXPECT_FALSE(holder->showsComplication());

    // Another ward and a remark keep the accompanying code and the 3a-3v texts.
    holder->onChangedValues(FormValues{{K::locationId, Json("loc-ward-2")}});
    // A second report that names other cells must not undo the ward chosen in the first: changes
    // are merged into the values, not put in their place.
    holder->onChangedValues(FormValues{{K::note, "Admit today"}, {K::threeA, "Severe cough"}});
    EXPECT_TRUE(QCoro::waitFor(holder->save()));
    EXPECT_EQ(sent("PUT", "/ipd/admission-queue/aq-9"), Json::parse(R"({
        "requestType":"admissionQueueCreate","locationId":"loc-ward-2","patientId":"pat-1","requestedBy":"pr-1",
        "requestedDate":"2026-12-18T08:30:00.250","priority":"URGENT","baseType":"IPD","note":"Admit today",
        "accompanyingDiagnosisIcd10":"E11.9","primaryDiagnosisIcd10":"J18.9","admissionDate":"2026-12-19T09:00:00.000",
        "threeA":"Severe cough","threeB":"Risk of sepsis","threeV":"X-ray needed"})"));
    // An edit must not create a second request beside the first.
    EXPECT_TRUE(stub->requestsTo("POST", kCreate).empty());
}

// Without its requested date, a request shows (and keeps) when it was made.
TEST_F(IPDCreateRequestProviderTest, ARequestWithoutItsRequestedDateShowsWhenItWasMade) {
    open(editing(R"({"id":"aq-3","voided":false,"dateCreated":"2026-12-17T14:05:00","priority":"ROUTINE"})"));
    EXPECT_EQ(holder->text(K::requestedDate), "2026-12-17 14:05:00.000");
    // The creation date stands in for the missing one in the body too, not just on screen.
    EXPECT_EQ(holder->body().requestedDate, DateTime::local(2026, 12, 17, 14, 5));
}

// A requester known only by its name's parts shows that name; one with no name leaves the cell
// empty, and the request cannot be saved.
TEST_F(IPDCreateRequestProviderTest, TheRequesterIsNamedAsTheServerWroteItElseByItsParts) {
    IPDCreateRequestInputs inputs = editing(R"({"id":"aq-4","voided":false,"requestedBy":"pr-2",
        "requested":{"id":"pr-2","firstName":"Temuujin","lastName":"Enkh"}})");
    open(inputs);
    // No ready-made full name is given here, so the cell is compared with what the practitioner
    // builds from its parts.
    EXPECT_EQ(holder->text(K::requestedBy), inputs.practitioner->fullName());
    EXPECT_FALSE(holder->text(K::requestedBy).empty());
    EXPECT_EQ(holder->body().requestedBy, "pr-2");

    inputs = editing(R"({"id":"aq-5","voided":false,"requestedBy":"pr-3"})");
    open(inputs);
    EXPECT_EQ(holder->text(K::requestedBy), "");
    EXPECT_EQ(holder->body().requestedBy, "pr-3") << "the request's own requester is kept";
}

TEST_F(IPDCreateRequestProviderTest, ThePickersStoreTheChosenCodeAndFoldingOneClearsIt) {
    open(editing(kEditedRequest));
    // The flag picks the diagnosis: true is the accompanying one, false the complication. The
    // complication picker starts folded, so this call opens it.
    holder->toggleDiagnose(false);
    EXPECT_TRUE(holder->showsComplication());
    holder->onChooseDiagnose(AutocompleteItem{"K65 - Peritonitis", R"({"id":"K65","name":"Peritonitis"})"}, false);
    EXPECT_EQ(holder->text(K::complicationDiagnosis), "K65");
    // The code is read from the id in the item's JSON, not from the label; a name isn't needed.
    holder->onChooseDiagnose(AutocompleteItem{"E10 - Diabetes", R"({"id":"E10"})"}, true);
    EXPECT_EQ(holder->body().accompanyingDiagnosisIcd10, "E10");

    // Opened by the stored E11.9, this picker is now folded, which drops the E10 just chosen but
    // leaves the complication's K65 alone.
    holder->toggleDiagnose(true);
    EXPECT_FALSE(holder->showsAccompanying());
    EXPECT_FALSE(holder->body().accompanyingDiagnosisIcd10) << "a removed diagnosis is not sent";
    EXPECT_EQ(holder->body().diagnosisOfComplicationsIcd10, "K65");
    // A cleared picker holds no code.
    holder->onChooseDiagnose(AutocompleteItem{}, false);
    EXPECT_FALSE(holder->body().diagnosisOfComplicationsIcd10);
}

TEST_F(IPDCreateRequestProviderTest, RemarksTypedBeforeTheProgressNoteArrivesAreKept) {
    test::Gate gate;
    // Holds the note back until the gate opens. That open() still returns shows that loading
    // doesn't wait for the note.
    const VisitMainDataSource slowNote = [&gate](std::string, std::string) -> QCoro::Task<Json> {
        co_await gate.wait();
        co_return Json::parse(R"({"note":["From the note"]})");
    };
    IPDCreateRequestInputs inputs = creating("IPD");
    inputs.visitId = "visit-3";
    open(inputs, slowNote);
    holder->onChangedValues(FormValues{{K::note, "Typed by hand"}});
    gate.start();
    // Nothing visible should change, so there is no condition to wait for; the late note is given
    // time to arrive before the check.
    test::settle();
    EXPECT_EQ(holder->text(K::note), "Typed by hand");

    // A form reporting its other cells leaves an untouched remark to the note.
    test::Gate second;
    const VisitMainDataSource laterNote = [&second](std::string, std::string) -> QCoro::Task<Json> {
        co_await second.wait();
        co_return Json::parse(R"({"note":["From the note"]})");
    };
    open(inputs, laterNote);
    // An empty remark doesn't count as typed, so the note may still fill it; text in the cell, as
    // in the first half, blocks it.
    holder->onChangedValues(FormValues{{K::note, ""}, {K::threeA, "Cough"}});
    second.start();
    ASSERT_TRUE(test::waitFor([this] { return holder->text(K::note) == "From the note"; }, 3000));
}

// Required cells left empty: nothing is sent. A refused save shows the server's message and keeps
// the values; one that the workstation kept offline says so.
TEST_F(IPDCreateRequestProviderTest, ASaveThatFailsOrIsRefusedSendsAtMostOnceAndKeepsTheValues) {
    open(editing(kEditedRequest));
    // One message is enough to stop the save, which then returns false with no request made.
    view.messages = {QStringLiteral("⚠️ Ward is required")};
    EXPECT_FALSE(QCoro::waitFor(holder->save()));
    EXPECT_TRUE(stub->requests().empty());

    view.messages.clear();
    stub->on("PUT", "/ipd/admission-queue/aq-9", StubReply::json(R"({"message":"Ward is full"})", 409));
    holder->onChangedValues(FormValues{{K::note, "Changed"}});
    EXPECT_FALSE(QCoro::waitFor(holder->save()));
    // Exactly one popup so far, from the server's refusal; the save stopped by validation raised
    // none.
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, QStringLiteral("Ward is full"));
    EXPECT_EQ(holder->text(K::note), "Changed");
    EXPECT_EQ(view.closed, 0);

    // With the network off and a 503 as the reply, the save still returns false, but its popup
    // speaks of a later resend rather than a refusal.
    setNetwork(false);
    stub->on("PUT", "/ipd/admission-queue/aq-9", StubReply::json("{}", 503));
    EXPECT_FALSE(QCoro::waitFor(holder->save()));
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[1].text, translate("Kept_for_resend"));
}

TEST_F(IPDCreateRequestProviderTest, ASecondPressWhileTheRequestRunsSendsNothing) {
    // The reply never comes, so the first save stays unfinished for the rest of the test.
    stub->on("PUT", "/ipd/admission-queue/aq-9", StubReply::hangs());
    open(editing(kEditedRequest));
    // The task is kept in a variable so that it stays alive while the second save is tried.
    auto first = holder->save();
    ASSERT_TRUE(test::waitFor([this] { return stub->requestsTo("PUT", "/ipd/admission-queue/aq-9").size() == 1u; }, 3000));
    EXPECT_TRUE(holder->isSaving());
    // The second call has to finish by itself; if it waited for the first, this line would never
    // return.
    EXPECT_FALSE(QCoro::waitFor(holder->save()));
    EXPECT_EQ(stub->requestsTo("PUT", "/ipd/admission-queue/aq-9").size(), 1u);
    // Destroys the holder while its save is still waiting, so closing the form in the middle of a
    // request is covered too.
    holder.reset();
}

} // namespace ipd_create_request_provider_test
