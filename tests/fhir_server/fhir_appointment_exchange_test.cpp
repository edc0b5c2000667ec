// The appointment request to another hospital against the FHIR test server: the service,
// practitioner and slot searches of the other hospital's record store, the patient search at
// its FHIR address and the booking, checked against what the server then holds.
#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/fhir/fhir_appointment_request.h"
#include "core/store/shared_pref.h"
#include "support/fhir/exchange_fixture.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace fhir_appointment_exchange_test {

class RecordingView : public FhirAppointmentRequestView {
public:
    int closed = 0;
    bool validateForm() override { return true; }
    void closeDrawer() override { ++closed; }
};

class FhirAppointmentExchangeTest : public test::ExchangeFixture {
protected:
    void SetUp() override {
        ExchangeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        (void)prefs().setLoggedOrganization(parseJsonOrThrow(R"({"id":"org-1","name":"Central Hospital"})"));
        stub->on("POST", "/report/batch-job", StubReply::json("{}"));
    }
    std::unique_ptr<FhirAppointmentRequestProvider> drawer(const Json& patientDocument) {
        auto made = std::make_unique<FhirAppointmentRequestProvider>(FhirPatient::fromJson(patientDocument), fhirLink(),
                                                                     otherHospital());
        made->setView(&view);
        return made;
    }
    // Service, practitioner, the seed's day and its first free slot, and a note.
    void choose(FhirAppointmentRequestProvider& h) {
        const auto services = QCoro::waitFor(h.searchResources(QString::fromStdString(seed.tag + " cardio"), "healthcare_service"));
        ASSERT_EQ(services.size(), 1u);
        h.chooseService(services[0]);
        ASSERT_TRUE(h.service());
        const auto doctors = QCoro::waitFor(h.searchResources(QString::fromStdString(seed.tag + " Номин Б"), "practitioner"));
        ASSERT_EQ(doctors.size(), 1u);
        h.choosePractitioner(doctors[0]);
        h.onSelectedDate(dayOfSeed());
        ASSERT_TRUE(test::waitFor([&] { return !h.slotsLoading(); }));
        ASSERT_FALSE(h.daySlots().empty());
        h.tapSlot(h.daySlots()[0]);
        ASSERT_TRUE(h.chosenSlot());
        h.setNote("Chest pain");
    }
    // Noon of the seed's day.
    DateTime dayOfSeed() const {
        return DateTime::local(std::stoi(seed.day.substr(0, 4)), std::stoi(seed.day.substr(5, 2)),
                               std::stoi(seed.day.substr(8, 2)), 12, 0);
    }
    // The appointments the server holds in a slot.
    std::vector<Json> bookedIn(const Json& slot) const {
        return fhir->search("Appointment", {{"slot", test::referenceOf(slot)}}).resources;
    }

    RecordingView view;
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
};

// The suggestions are the server's services and the practitioners whose roles are in the chosen
// one, labelled by name; the slots are the practitioner's free ones of the day.
TEST_F(FhirAppointmentExchangeTest, TheServicePractitionerAndSlotSearches) {
    auto h = drawer(storedPatient());
    const auto services = QCoro::waitFor(h->searchResources(QString::fromStdString(seed.tag + " Cardi"), "healthcare_service"));
    std::set<QString> names;
    for (const auto& s : services) names.insert(s.label);
    EXPECT_EQ(names, (std::set<QString>{QString::fromStdString(seed.tag + " Cardiology clinic"),
                                         QString::fromStdString(seed.tag + " Cardiac rehabilitation")}));
    for (const auto& s : services)
        if (s.label.endsWith("clinic")) h->chooseService(s);
    ASSERT_TRUE(h->service());
    EXPECT_EQ(h->service()->id, seed.services[0]["id"]);
    EXPECT_EQ(h->specialityId(), "394579002");

    const auto staff = QCoro::waitFor(h->searchResources(QString::fromStdString(seed.tag + " Номин"), "practitioner"));
    ASSERT_EQ(staff.size(), 2u);
    for (const auto& s : staff)
        if (s.label == QString::fromStdString(seed.tag + " Номин Бат")) h->choosePractitioner(s);
    ASSERT_TRUE(h->practitioner());
    EXPECT_EQ(h->practitioner()->id, seed.practitioners[0]["id"]);
    ASSERT_FALSE(h->practitioner()->name.empty());

    h->onSelectedDate(dayOfSeed());
    ASSERT_TRUE(test::waitFor([&] { return !h->slotsLoading(); }));
    std::set<std::string> ids;
    for (const auto& s : h->daySlots()) {
        ids.insert(s.id.value_or(""));
        EXPECT_EQ(s.status, "ACTIVE");
        EXPECT_TRUE(s.start && s.end);
    }
    EXPECT_EQ(ids, (std::set<std::string>{seed.daySlots[0]["id"], seed.daySlots[2]["id"]}));
    EXPECT_TRUE(err.empty()) << err.front();
}

// A patient the other hospital knows is booked under its id there: the server then holds the
// booked appointment in that slot, and the slot is busy.
TEST_F(FhirAppointmentExchangeTest, TheBookingOfAKnownPatient) {
    auto h = drawer(storedPatient());
    ASSERT_NO_FATAL_FAILURE(choose(*h));
    const Json slot = fhir->read("Slot", *h->chosenSlot()->id);
    QCoro::waitFor(h->createAppointment());
    EXPECT_EQ(view.closed, 1);
    EXPECT_TRUE(popups.shown.empty()) << popups.shown.front().text.toStdString();
    EXPECT_TRUE(other.requestsTo("POST", "/main/public/patient/quick-create").empty());

    const auto booked = bookedIn(slot);
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0]["status"], "booked");
    EXPECT_EQ(booked[0]["description"], "Chest pain");
    EXPECT_EQ(booked[0]["participant"][0]["actor"]["reference"], test::referenceOf(seed.patient));
    EXPECT_EQ(booked[0]["start"], slot["start"]);
    EXPECT_EQ(fhir->read("Slot", slot["id"])["status"], "busy");
    const auto job = stub->requestsTo("POST", "/report/batch-job");
    ASSERT_EQ(job.size(), 1u);
    EXPECT_EQ(parseJsonOrThrow(job[0].body)["patientRd"], seed.nationalId);
}

// A patient the other hospital does not know is registered there first, with the register
// number as the national identifier.
TEST_F(FhirAppointmentExchangeTest, TheBookingRegistersAnUnknownPatient) {
    Json stranger = storedPatient();
    stranger["nationalityId"] = "УБ" + std::to_string(60000000 + std::stoi(seed.tag.substr(1)));
    auto h = drawer(stranger);
    ASSERT_NO_FATAL_FAILURE(choose(*h));
    const Json slot = fhir->read("Slot", *h->chosenSlot()->id);
    QCoro::waitFor(h->createAppointment());
    EXPECT_EQ(view.closed, 1);
    const auto registered =
        fhir->search("Patient", {{"identifier", std::string(test::kExchangeNationalIdSystem) + "|" + stranger["nationalityId"].get<std::string>()}});
    ASSERT_EQ(registered.resources.size(), 1u);
    // The patient's own names and telephone, not the next of kin's (Сараа, 88001122).
    EXPECT_EQ(registered.resources[0]["name"][0]["given"][0], "Болд");
    EXPECT_EQ(registered.resources[0]["name"][0]["family"], "Дорж");
    EXPECT_EQ(registered.resources[0]["telecom"][0]["value"], "99001122");
    const auto booked = bookedIn(slot);
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0]["participant"][0]["actor"]["reference"], test::referenceOf(registered.resources[0]));
}

// A slot that went meanwhile: the server's OperationOutcome is the error shown, and nothing is
// booked.
TEST_F(FhirAppointmentExchangeTest, AnOperationOutcomeIsTheErrorShown) {
    auto h = drawer(storedPatient());
    ASSERT_NO_FATAL_FAILURE(choose(*h));
    const std::string slotId = *h->chosenSlot()->id;
    ASSERT_TRUE(fhir->remove("Slot", slotId).ok());
    QCoro::waitFor(h->createAppointment());
    EXPECT_EQ(view.closed, 0);
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Not found");
    EXPECT_FALSE(h->loading());
    EXPECT_TRUE(stub->requestsTo("POST", "/report/batch-job").empty());
}

} // namespace fhir_appointment_exchange_test
