// The encounter, appointment and vital-sign views against the FHIR test server: the records the
// FHIR tab shows, read by their records, and what their holders fetch from the record store.
#include <gtest/gtest.h>

#include "core/fhir/fhir_appointment.h"
#include "core/fhir/fhir_detail_holders.h"
#include "core/fhir/fhir_encounter.h"
#include "core/fhir/fhir_observation.h"
#include "core/fhir/fhir_service_request.h"
#include "support/fhir/exchange_fixture.h"

using namespace his;

namespace fhir_detail_exchange_test {

class FhirDetailExchangeTest : public test::ExchangeFixture {};

// The encounter as the server keeps it (contained location, extensions, an absolute reference)
// reads, and its view finds the two service requests that point at it.
TEST_F(FhirDetailExchangeTest, TheEncounterViewWithItsServiceRequests) {
    const FhirEncounter encounter = FhirEncounter::fromJson(relay.documentOf(seed.encounters[0]));
    EXPECT_EQ(encounter.id, seed.encounters[0]["id"]);
    EXPECT_EQ(encounter.status, "finished");
    ASSERT_EQ(encounter.basedOn.size(), 1u);
    EXPECT_EQ(encounter.basedOn[0].display, "Chest pain referral");
    ASSERT_EQ(encounter.participant.size(), 1u);
    ASSERT_EQ(encounter.location.size(), 2u);
    ASSERT_TRUE(encounter.location[0].location);
    EXPECT_EQ(encounter.location[0].location->reference, "#room");

    FhirEncounterDetailsProvider view(encounter);
    QCoro::waitFor(view.init());
    EXPECT_FALSE(view.loading());
    EXPECT_TRUE(view.hasPage());
    ASSERT_EQ(view.serviceRequests().size(), 2u);
    std::set<std::string> codes;
    for (const auto& request : view.serviceRequests()) {
        ASSERT_TRUE(request.code);
        codes.insert(request.code->shownText());
        EXPECT_EQ(request.intent, "order");
        EXPECT_TRUE(request.occurrenceDateTime);
    }
    EXPECT_EQ(codes, (std::set<std::string>{"ecg examination", "echo examination"}));
    EXPECT_TRUE(err.empty()) << err.front();
}

// The strip of one encounter: each sign from its latest observation.
TEST_F(FhirDetailExchangeTest, TheVitalSignsOfTheEncounter) {
    FhirReference subject;
    subject.reference = test::referenceOf(seed.patient);
    FhirPatientVitalSignProvider strip(seed.encounters[0]["id"].get<std::string>(), subject);
    QCoro::waitFor(strip.init());
    EXPECT_EQ(strip.patientId(), seed.patient["id"]);
    EXPECT_EQ(strip.getValue("blood_pressure"), "128/84 mmHg");
    EXPECT_EQ(strip.getValue("heart_rate"), "72 beats/minute");
    EXPECT_EQ(strip.measured().at("heart_rate").size(), 2u);
    EXPECT_EQ(strip.getValue("body_temperature"), "36.6 Cel");
    EXPECT_EQ(strip.getValue("body_height"), "176 cm");
    EXPECT_EQ(strip.getValue("body_weight"), "81.5 kg");
    EXPECT_EQ(strip.getValue("bmi"), "26.3 kg/m2");
    EXPECT_EQ(strip.getValue("respiratory_rate"), "16 breaths/minute");
    EXPECT_EQ(strip.getValue("oxygen_saturation"), "");
    for (const auto& [collection, observation] : seed.vitals)
        EXPECT_NO_THROW((void)FhirObservation::fromJson(relay.documentOf(observation))) << collection;
}

// An appointment with a text instruction and its response.
TEST_F(FhirDetailExchangeTest, TheAppointmentViewWithItsResponse) {
    const FhirAppointment appointment = FhirAppointment::fromJson(relay.documentOf(seed.appointments[0]));
    EXPECT_EQ(appointment.status, "fulfilled");
    EXPECT_EQ(appointment.description, "Follow-up");
    ASSERT_EQ(appointment.participant.size(), 2u);
    FhirAppointmentDetailsProvider view(appointment);
    QCoro::waitFor(view.init());
    ASSERT_EQ(view.responses().size(), 1u);
    EXPECT_EQ(view.responses()[0].data["comment"], "See you then");
    EXPECT_TRUE(err.empty()) << err.front();
}

} // namespace fhir_detail_exchange_test
