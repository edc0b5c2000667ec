// The appointment request to another hospital against two stubs: the own hospital server (the
// batch job) and another hospital (searches, slots, patient lookup, quick registration and the
// public appointment).
#include <gtest/gtest.h>

#include <memory>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/fhir/emr_fhir_tab_provider.h"
#include "core/fhir/fhir_appointment_request.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;
using his::test::StubServer;

namespace fhir_appointment_request_test {

// Written into the Env text by SetUp and expected back as "identifier-system" in the patient
// lookup, so both ends stay in step when the value changes.
constexpr const char* kSystem = "urn:mn:national-register-number";
// Each field turns up again in a later request: the id in the practitioner filter
// ("HealthcareService/hs-1") and as serviceId, baseType as serviceType, the specialty's code as
// specialityId.
constexpr const char* kService =
    R"({"id":"hs-1","name":"Cardiology","baseType":"OUTPATIENT","price":15000,"specialty":[{"coding":[{"code":"sp-7"}],"text":"Heart"}]})";
// The id joins the day in the slot query ("Schedule/pr-4@2026-01-01"). The Cyrillic name takes the
// search text beyond ASCII.
constexpr const char* kPractitioner =
    R"({"id":"pr-4","code":"D-04","gender":"FEMALE","name":[{"text":"Сараа Бат"}],"specialty":[{"text":"Heart"},{"text":"Lungs"}]})";
// With no entry the lookup finds nobody, which sends the booking through quick registration.
constexpr const char* kEmptyBundle = R"({"resourceType":"Bundle","type":"searchset","total":0})";
// The resource's id, "far-77", is the patientId the appointment must then carry.
constexpr const char* kFoundBundle = R"({"resourceType":"Bundle","entry":[{"resource":{"resourceType":"Patient","id":"far-77"}}]})";

// The text goes into the array as it stands, so a caller with several documents joins them with
// commas itself.
std::string pageOf(const std::string& documents) { return R"({"page":0,"count":10,"data":[)" + documents + "]}"; }

// The parts are pasted as text, so the hour needs its two digits: "09" gives a slot from 09:00:00
// to 09:30:00. The schedule always belongs to pr-4, the id in kPractitioner.
std::string slotDoc(const std::string& id, const std::string& day, const std::string& hour, const std::string& status) {
    return R"({"id":")" + id + R"(","status":")" + status + R"(","schedule":{"reference":"Schedule/pr-4@)" + day +
           R"("},"start":")" + day + "T" + hour + R"(:00:00","end":")" + day + "T" + hour + R"(:30:00"})";
}

// Holds two phones of the patient and one of a contact; the registration bodies expect the
// patient's first, 99112233.
FhirPatient patientRecord(const char* birthDate) {
    Json patient = parseJsonOrThrow(R"({"id":"fhir-pa1","gender":"female","nationalityId":"ШЛ57102206","isForeign":false,
      "name":[{"use":"official","text":"Должин Бат","family":"Бат","given":["Должин"]}],
      "telecom":[{"system":"phone","value":"99112233"},{"system":"phone","value":"88001122"}],
      "contact":[{"name":{"text":"Сувд Гэрэл","family":"Гэрэл","given":["Сувд"]},"telecom":[{"value":"95550000"}]}]})");
    // A null argument leaves the key out altogether, which is how the tests get a patient without
    // a birth date.
    if (birthDate) patient["birthDate"] = birthDate;
    return FhirPatient::fromJson(patient);
}

// The label stays empty because the choose methods take the record from the JSON text, not from
// the label. fromUtf8 keeps the Cyrillic names intact.
AutocompleteItem itemOf(const char* json) { return {QString(), QString::fromUtf8(json)}; }

// Stands in for the drawer: `valid` is the answer a test wants from the form, and `closed` shows
// whether a booking got as far as closing it.
class RecordingView : public FhirAppointmentRequestView {
public:
    bool valid = true;
    int validations = 0;
    int closed = 0;
    bool validateForm() override {
        ++validations;
        return valid;
    }
    void closeDrawer() override { ++closed; }
};

class FhirAppointmentRequestTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Set before any provider exists, since the tests build theirs after SetUp. BASE_URL leads
        // to the own server's stub; the other hospital is known only through its link.
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nFHIR_NATIONAL_ID_SYSTEM=" + kSystem + "\n");
        // A session must exist for the header checks to mean anything: the other hospital's
        // requests are expected without it, the batch job with "Bearer session-token".
        prefs().setToken("session-token");
        prefs().setTenantId("tenant-7");
        (void)prefs().setLoggedOrganization(parseJsonOrThrow(R"({"id":"org-1","name":"Central Hospital"})"));
        // These replies together make a booking that succeeds. A test changes one step by
        // registering the same method and path again.
        stub->on("POST", "/report/batch-job", StubReply::json("{}"));
        other.on("POST", "/report/api/query/execute/healthcare_service", StubReply::json(pageOf(kService)));
        other.on("POST", "/report/api/query/execute/practitioner", StubReply::json(pageOf(kPractitioner)));
        // The stub answers with both slots whatever the filter says, so a "BUSY" one reaches the
        // provider although the query asks for "ACTIVE". That lets choose() check that tapping it
        // has no effect.
        other.on("POST", "/report/api/query/execute/slot",
                 StubReply::json(pageOf(slotDoc("sl-1", "2026-01-01", "09", "ACTIVE") + "," +
                                        slotDoc("sl-2", "2026-01-01", "10", "BUSY"))));
        other.on("GET", "/fhir/Patient/_search", StubReply::json(kEmptyBundle));
        other.on("POST", "/main/public/patient/quick-create", StubReply::json(R"({"id":"far-new"})"));
        other.on("POST", "/appointment/public/appointment/", StubReply::json(R"({"id":"ap-9"})"));
    }
    // The tail can be varied to test links with a slash at the end.
    std::string link(const std::string& tail = "/fhir") const { return other.baseUrl().toStdString() + tail; }
    // Returned by pointer so that a test can destroy the provider while a request is still
    // running. The view it is given is a fixture member and outlives a provider held by the test
    // body.
    std::unique_ptr<FhirAppointmentRequestProvider> holder(const char* birthDate = "2025-12-15",
                                                           const std::string& tail = "/fhir") {
        FhirHospital hospital;
        // Goes out as hospitalId in the batch job.
        hospital.id = "h2";
        hospital.fhirLink = link(tail);
        auto made = std::make_unique<FhirAppointmentRequestProvider>(patientRecord(birthDate), link(tail), hospital);
        made->setView(&view);
        return made;
    }
    // Service, practitioner and an active slot chosen, the note written.
    void choose(FhirAppointmentRequestProvider& h) {
        // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper,
        // and the calling test runs on.
        h.chooseService(itemOf(kService));
        h.choosePractitioner(itemOf(kPractitioner));
        // Choosing the practitioner starts the slot load and returns at once; the list may be read
        // only after the loading flag has dropped.
        ASSERT_TRUE(test::waitFor([&] { return !h.slotsLoading(); }));
        ASSERT_EQ(h.daySlots().size(), 2u);
        h.tapSlot(h.daySlots()[1]);  // not "ACTIVE": no choice
        EXPECT_FALSE(h.chosenSlot());
        h.tapSlot(h.daySlots()[0]);
        h.setNote("Chest pain");
    }
    // Comparing parsed JSON leaves whitespace out of it; tests that compare the raw body also pin
    // the exact text and the keys left out.
    static Json bodyOf(const RecordedRequest& r) { return parseJsonOrThrow(r.body); }

    StubServer other;
    RecordingView view;
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
    // Set up with the fixture, before SetUp runs. It fixes the appointment's dateTime (09:15), the
    // day first shown for slots (2026-01-01) and the day ages are counted to.
    ScopedClock clock{DateTime::local(2026, 1, 1, 9, 15)};
};

// Every request in order with its body: the other hospital never sees the session, the own
// server's batch job does. Born in December last year: 0 whole years on the first of January.
TEST_F(FhirAppointmentRequestTest, TheSevenRequestsInOrder) {
    auto h = holder();
    // The link handed over ends in "/fhir"; the searches and bookings go to the root before it.
    EXPECT_EQ(h->base(), other.baseUrl().toStdString());
    const auto services = QCoro::waitFor(h->searchResources("Card.io", "healthcare_service"));
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].label, "Cardiology");
    h->chooseService(services[0]);
    const auto doctors = QCoro::waitFor(h->searchResources("Сараа", "practitioner"));
    ASSERT_EQ(doctors.size(), 1u);
    EXPECT_EQ(doctors[0].label, QString::fromUtf8("Сараа Бат"));
    h->choosePractitioner(doctors[0]);
    ASSERT_TRUE(test::waitFor([&] { return !h->slotsLoading(); }));
    ASSERT_EQ(h->daySlots().size(), 2u);
    h->tapSlot(h->daySlots()[0]);
    h->setNote("Chest pain");
    QCoro::waitFor(h->createAppointment());
    EXPECT_EQ(view.closed, 1);

    const auto seen = other.requests();
    // Six here; the seventh request is the batch job, which goes to the own server and is checked
    // further down.
    ASSERT_EQ(seen.size(), 6u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"POST", "/report/api/query/execute/healthcare_service"}, {"POST", "/report/api/query/execute/practitioner"},
        {"POST", "/report/api/query/execute/slot"},              {"GET", "/fhir/Patient/_search"},
        {"POST", "/main/public/patient/quick-create"},           {"POST", "/appointment/public/appointment/"}};
    // The index is printed with each failure to show which step of the sequence went wrong.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].method, expected[i].first) << i;
        EXPECT_EQ(seen[i].path, expected[i].second) << i;
        EXPECT_FALSE(seen[i].hasHeader("authorization")) << i;
        EXPECT_FALSE(seen[i].hasHeader("x-tenant-id")) << i;
    }
    // In the raw string "\\." is JSON for one backslash and a dot, so the pattern sent is Card\.io
    // and the dot matches only itself.
    EXPECT_EQ(bodyOf(seen[0]), parseJsonOrThrow(R"({"name":{"$regex":"Card\\.io","$options":"i"}})"));
    EXPECT_EQ(seen[0].query, "page=0&count=10");
    // QRegularExpression::escape marks every character but ASCII letters and digits.
    EXPECT_EQ(bodyOf(seen[1]), parseJsonOrThrow(R"({"name.text":{"$regex":"\\С\\а\\р\\а\\а","$options":"i"},
        "contained._id":{"$in":["HealthcareService/hs-1"]}})"));
    // No day was picked in this test, so the date is the clock's today.
    EXPECT_EQ(bodyOf(seen[2]), parseJsonOrThrow(R"({"schedule.reference":"Schedule/pr-4@2026-01-01","status":"ACTIVE"})"));
    // The lookup carries the national number and its system as two separate parameters.
    EXPECT_EQ(seen[3].params.find("identifier")->second, "ШЛ57102206");
    EXPECT_EQ(seen[3].params.find("identifier-system")->second, kSystem);
    // Null and empty-text keys stay home (the repository's cleaning).
    EXPECT_EQ(seen[4].body, R"({"nationalityId":"ШЛ57102206","firstName":"Должин","lastName":"Бат","gender":"female",)"
                            R"("age":0,"birthDate":"2025-12-15T00:00:00.000","phone":"99112233","foreign":false})");
    // patientId comes from the quick registration's reply. dateTime is the clock's 09:15, not the
    // slot's start at 09:00, and externalHospitalId carries the name of the logged-in
    // organization, not an id.
    EXPECT_EQ(seen[5].body, R"({"patientId":"far-new","appointmentSlotId":"sl-1","dateTime":"2026-01-01T09:15:00.000",)"
                            R"("description":"Chest pain","serviceId":"hs-1","isOnline":false,"serviceType":"OUTPATIENT",)"
                            R"("specialityId":"sp-7","emd":false,"externalHospitalId":"Central Hospital"})");
    // The job names the patient by the own record's id, "fhir-pa1", not by the "far-new" just
    // received from the other hospital.
    const auto job = stub->requestsTo("POST", "/report/batch-job");
    ASSERT_EQ(job.size(), 1u);
    EXPECT_EQ(job[0].body, R"({"patientId":"fhir-pa1","hospitalId":"h2","patientRd":"ШЛ57102206"})");
    EXPECT_EQ(job[0].header("authorization"), "Bearer session-token");
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "info");
    EXPECT_EQ(toasts.entries[0].description, "Appointment created successfully");
    EXPECT_TRUE(popups.shown.empty());
}

// The built bodies hold every key of their tables (no birth date: age 0 and birthDate null; a
// service without a specialty: "").
TEST_F(FhirAppointmentRequestTest, TheBodiesOfTheirTables) {
    auto h = holder(nullptr);
    // 2026 minus 1990 is 36, but the birthday in June has not come yet, so one year comes off.
    EXPECT_EQ(holder("1990-06-10")->quickCreateBody().age, 35);  // not yet 36 on the first of January
    // Dumped straight from the built body, before the cleaning on the way out, so the null
    // birthDate and the empty email are still there.
    EXPECT_EQ(h->quickCreateBody().toJson().dump(),
              R"({"nationalityId":"ШЛ57102206","firstName":"Должин","lastName":"Бат","gender":"female","age":0,)"
              R"("birthDate":null,"email":"","phone":"99112233","foreign":false})");
    h->chooseService(FhirHealthCareService::fromJson(parseJsonOrThrow(R"({"id":"hs-2","baseType":"DAYCARE","price":0})")));
    EXPECT_EQ(h->specialityId(), "");
    // No slot or practitioner was chosen, so their ids are null, while the unwritten note and the
    // missing specialty are empty text.
    EXPECT_EQ(h->appointmentBody("far-1", std::nullopt).toJson().dump(),
              R"({"patientId":"far-1","appointmentSlotId":null,"dateTime":"2026-01-01T09:15:00.000","practitionerId":null,)"
              R"("checkInTime":null,"duration":null,"purpose":null,"description":"","comments":null,"orderId":null,)"
              R"("serviceId":"hs-2","equipmentId":null,"isOnline":false,"serviceType":"DAYCARE","status":null,)"
              R"("specialityId":"","emd":false,"parentVisitId":null,"basedOnId":null,"externalHospitalId":null,"locationId":""})");
}

// Covers the branch where the lookup succeeds: quick registration is skipped and the id found goes
// straight into the appointment.
TEST_F(FhirAppointmentRequestTest, AFoundPatientIsNotRegisteredAgain) {
    other.on("GET", "/fhir/Patient/_search", StubReply::json(kFoundBundle));
    auto h = holder();
    choose(*h);
    QCoro::waitFor(h->createAppointment());
    EXPECT_TRUE(other.requestsTo("POST", "/main/public/patient/quick-create").empty());
    const auto booked = other.requestsTo("POST", "/appointment/public/appointment/");
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(bodyOf(booked[0])["patientId"], "far-77");
    EXPECT_EQ(view.closed, 1);
}

// The base keeps the host: only a trailing "/fhir" path segment goes.
TEST_F(FhirAppointmentRequestTest, TheBaseKeepsTheHost) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://h2.example.org/fhir", "https://h2.example.org"},
        {"https://h2.example.org/fhir/", "https://h2.example.org"},
        {"https://fhir.example.org/fhir", "https://fhir.example.org"},
        {"https://fhir.example.org", "https://fhir.example.org"},
        {"https://myfhir/fhir/fhir", "https://myfhir/fhir"},
        {"https://fhir", "https://fhir"},
        {"https://h2.example.org/api/fhir", "https://h2.example.org/api"},
    };
    for (const auto& [given, base] : cases) EXPECT_EQ(fhirHospitalBase(given), base) << given;
    // On the wire: a link ending "/fhir/" reaches the root for the bookings and the link for the lookup.
    auto h = holder("2025-12-15", "/fhir/");
    choose(*h);
    QCoro::waitFor(h->createAppointment());
    // The path must match exactly: keeping the link's own slash when joining would give
    // "/fhir//Patient/_search" and a count of 0.
    EXPECT_EQ(other.requestsTo("GET", "/fhir/Patient/_search").size(), 1u);
    EXPECT_EQ(other.requestsTo("POST", "/appointment/public/appointment/").size(), 1u);
}

// A slower reply for the earlier day is dropped; the chosen slot goes with the day.
TEST_F(FhirAppointmentRequestTest, ADayChangedWhileSlotsLoadShowsOnlyTheNewDay) {
    // The reply is picked from the day in the request body, so the two overlapping loads can be
    // told apart.
    other.on("POST", "/report/api/query/execute/slot", [](const RecordedRequest& r) {
        const bool first = r.body.find("2026-01-01") != std::string::npos;
        StubReply reply = StubReply::json(pageOf(first ? slotDoc("sl-1", "2026-01-01", "09", "ACTIVE")
                                                       : slotDoc("sl-5", "2026-01-02", "11", "ACTIVE")));
        // Long enough for the second day's reply to overtake the first one.
        if (first) reply.delay = std::chrono::milliseconds(400);
        return reply;
    });
    auto h = holder();
    h->chooseService(itemOf(kService));
    h->choosePractitioner(itemOf(kPractitioner));
    EXPECT_TRUE(h->slotsLoading());
    // Changes the day while the first load is still waiting for its delayed reply.
    h->onSelectedDate(DateTime::local(2026, 1, 2));
    ASSERT_TRUE(test::waitFor([&] { return !h->slotsLoading(); }));
    // The flag drops with the new day's reply, so this also waits for the late one; without it the
    // checks below could pass before the old day had a chance to overwrite the list.
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(h->daySlots().size(), 1u);
    EXPECT_EQ(h->daySlots()[0].id, "sl-5");
    EXPECT_FALSE(h->chosenSlot());
    h->tapSlot(h->daySlots()[0]);
    ASSERT_TRUE(h->chosenSlot());
    // Another day, and a reload that no longer lists it, clear the choice.
    h->onSelectedDate(DateTime::local(2026, 1, 1));
    EXPECT_FALSE(h->chosenSlot());
    // The first day is asked again and its reply is again delayed by 400 ms, hence the explicit
    // limit.
    ASSERT_TRUE(test::waitFor([&] { return !h->slotsLoading(); }, 3000));
    EXPECT_EQ(h->daySlots()[0].id, "sl-1");
    h->tapSlot(h->daySlots()[0]);
    ASSERT_TRUE(h->chosenSlot());
    // Even the same service chosen again clears the slot, and it does so at once: nothing waits
    // for the reload before the check.
    h->chooseService(itemOf(kService));
    EXPECT_FALSE(h->chosenSlot());
}

// Without a practitioner nothing is asked; failed searches and slot loads give nothing.
TEST_F(FhirAppointmentRequestTest, FailuresShowNothing) {
    auto h = holder();
    // Called directly, since no choice has been made that would start a load.
    QCoro::waitFor(h->getSlots());
    EXPECT_TRUE(h->daySlots().empty());
    EXPECT_TRUE(other.requests().empty());
    for (const char* path : {"/report/api/query/execute/healthcare_service", "/report/api/query/execute/slot"})
        other.on("POST", path, StubReply::json(R"({"message":"down"})", 500));
    EXPECT_TRUE(QCoro::waitFor(h->searchResources("x", "healthcare_service")).empty());
    h->choosePractitioner(itemOf(kPractitioner));
    // The loading flag has to drop after a failed load too, or this wait runs out.
    ASSERT_TRUE(test::waitFor([&] { return !h->slotsLoading(); }));
    EXPECT_TRUE(h->daySlots().empty());
    // A chosen record that does not read changes nothing.
    h->chooseService(itemOf(R"({"id":7})"));
    EXPECT_FALSE(h->service());
}

// Typed text is escaped for "$regex" and cut to the limit.
TEST_F(FhirAppointmentRequestTest, TypedTextIsEscapedAndCut) {
    // Each special character gets one backslash: the value expected is a\.b\*\(c\)\|\$, with the
    // letters untouched.
    EXPECT_EQ(FhirAppointmentRequestProvider::serviceFilter("a.b*(c)|$")["name"]["$regex"], "a\\.b\\*\\(c\\)\\|\\$");
    // 150 letters, longer than the limit. An "x" needs no escape, so the length of the pattern is
    // the length of the cut text.
    const QString longText(150, QLatin1Char('x'));
    EXPECT_EQ(FhirAppointmentRequestProvider::practitionerFilter(longText, "hs-1")["name.text"]["$regex"],
              std::string(FhirAppointmentRequestProvider::kSearchTextLimit, 'x'));
}

// Booking without a valid form or without a slot sends nothing.
TEST_F(FhirAppointmentRequestTest, BookingWithoutSlotOrNoteSendsNothing) {
    auto h = holder();
    h->chooseService(itemOf(kService));
    h->choosePractitioner(itemOf(kPractitioner));
    ASSERT_TRUE(test::waitFor([&] { return !h->slotsLoading(); }));
    // Drops the slot query made so far, so that the checks at the end see only what the booking
    // attempts cause.
    other.clearRequests();
    view.valid = false;  // the note is empty
    // With a slot chosen, the form is the only thing left to stop this booking.
    h->tapSlot(h->daySlots()[0]);
    QCoro::waitFor(h->createAppointment());
    // A form that is not valid stops the booking without a popup.
    EXPECT_TRUE(popups.shown.empty());
    view.valid = true;
    // Picking the day already shown still drops the choice and may load the slots again.
    h->onSelectedDate(DateTime::local(2026, 1, 1));  // clears the slot
    QCoro::waitFor(h->createAppointment());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Please_select_time_slot");
    ASSERT_TRUE(waitForReplies());
    // Slot queries are allowed because of that reload; a lookup, registration or appointment would
    // fail here.
    for (const auto& r : other.requests()) EXPECT_EQ(r.path, "/report/api/query/execute/slot");
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_FALSE(h->loading());
}

// The chain stops at the first refusal: no appointment and no batch job follow, the drawer stays
// open and the loading flag is released so the user can try again.
TEST_F(FhirAppointmentRequestTest, ARefusedRegistrationShowsItsPopupAndBooksNothing) {
    other.on("POST", "/main/public/patient/quick-create", StubReply::json(R"({"message":"Duplicate register number"})", 400));
    auto h = holder();
    choose(*h);
    QCoro::waitFor(h->createAppointment());
    ASSERT_EQ(popups.shown.size(), 1u);
    // A refused registration is shown as "info", while a refused appointment is shown as "error".
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].text, "Duplicate register number");
    EXPECT_TRUE(other.requestsTo("POST", "/appointment/public/appointment/").empty());
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_FALSE(h->loading());
    EXPECT_EQ(view.closed, 0);
}

// The batch job depends on the appointment having been made, so a refusal here must leave the own
// server without a request.
TEST_F(FhirAppointmentRequestTest, ARefusedAppointmentShowsTheServersMessage) {
    other.on("POST", "/appointment/public/appointment/", StubReply::json(R"({"message":"Slot taken"})", 409));
    auto h = holder();
    choose(*h);
    QCoro::waitFor(h->createAppointment());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Slot taken");
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_FALSE(h->loading());
    EXPECT_EQ(view.closed, 0);
}

// A refusal that is a FHIR OperationOutcome shows its diagnostics, not the status text.
TEST_F(FhirAppointmentRequestTest, ARefusalAsOperationOutcomeShowsItsDiagnostics) {
    other.on("POST", "/main/public/patient/quick-create",
             StubReply::json(R"({"resourceType":"OperationOutcome","issue":[{"severity":"error","code":"invalid","diagnostics":"Birth date in the future"}]})", 400));
    auto h = holder();
    choose(*h);
    QCoro::waitFor(h->createAppointment());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "info");
    EXPECT_EQ(popups.shown[0].text, "Birth date in the future");

    // Second round with the same provider: its choices survive the refusal, so the booking can be
    // repeated without choosing again.
    popups.shown.clear();
    other.on("POST", "/main/public/patient/quick-create", StubReply::json(R"({"id":"far-new"})"));
    // This outcome has no diagnostics, so the text under "details" is what must be shown.
    other.on("POST", "/appointment/public/appointment/",
             StubReply::json(R"({"resourceType":"OperationOutcome","issue":[{"severity":"error","code":"not-found","details":{"text":"Slot not found"}}]})", 404));
    QCoro::waitFor(h->createAppointment());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Slot not found");
    EXPECT_EQ(view.closed, 0);
}

// The appointment stays made when the batch job is refused: a warning, then the info toast.
TEST_F(FhirAppointmentRequestTest, ARefusedBatchJobWarns) {
    stub->on("POST", "/report/batch-job", StubReply::json(R"({"message":"busy"})", 500));
    auto h = holder();
    choose(*h);
    QCoro::waitFor(h->createAppointment());
    // The order matters: the warning about the job comes first, the success message second.
    ASSERT_EQ(toasts.entries.size(), 2u);
    EXPECT_EQ(toasts.entries[0].kind, "warning");
    EXPECT_EQ(toasts.entries[1].description, "Appointment created successfully");
    EXPECT_EQ(view.closed, 1);
}

// A drawer closed while the appointment is on its way starts no batch job.
TEST_F(FhirAppointmentRequestTest, AClosedDrawerStartsNoBatchJob) {
    // The delay keeps the appointment's reply open long enough to destroy the provider before it
    // arrives.
    StubReply slow = StubReply::json(R"({"id":"ap-9"})");
    slow.delay = std::chrono::milliseconds(200);
    other.on("POST", "/appointment/public/appointment/", slow);
    auto h = holder();
    choose(*h);
    auto task = h->createAppointment();
    // Waits until the appointment has really been sent; destroying the provider earlier would test
    // a different step.
    ASSERT_TRUE(test::waitFor([&] { return !other.requestsTo("POST", "/appointment/public/appointment/").empty(); }));
    h.reset();
    // The coroutine must run to its end although its provider is gone, so after the reply it may
    // no longer touch the provider's members.
    QCoro::waitFor(std::move(task));
    ASSERT_TRUE(waitForReplies());
    // The appointment was sent, yet neither the batch job nor a toast may follow once the provider
    // is gone.
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_TRUE(toasts.entries.empty());
}

// A hospital reached over plain http elsewhere than this machine is never asked.
TEST_F(FhirAppointmentRequestTest, APlainHttpLinkElsewhereSendsNothing) {
    // Built by hand because holder() always links to the stub. This link is also plain http, but
    // names another machine.
    FhirAppointmentRequestProvider h(patientRecord(nullptr), "http://h2.example.org/fhir", std::nullopt);
    EXPECT_FALSE(h.reachable());
    EXPECT_TRUE(QCoro::waitFor(h.searchResources("x", "healthcare_service")).empty());
    // An unreachable hospital gives the same empty answer as a patient who was not found, without
    // throwing.
    EXPECT_FALSE(QCoro::waitFor(h.checkPatientIsExists()));
    EXPECT_TRUE(other.requests().empty());
}

} // namespace fhir_appointment_request_test
