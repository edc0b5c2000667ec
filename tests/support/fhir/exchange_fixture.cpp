/*
 * Seeds the FHIR server through a client of its own, then points both stubs at that server so they
 * answer from the seeded resources.
 */
#include "support/fhir/exchange_fixture.h"

#include "core/store/env.h"
#include "core/store/shared_pref.h"

namespace his::test {

void ExchangeFixture::SetUp() {
    ServerFixture::SetUp();
    HIS_REQUIRE_FHIR_SERVER(server);
    Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nFHIR_NATIONAL_ID_SYSTEM=" + kExchangeNationalIdSystem + "\n");
    prefs().setToken("session-token");
    fhir = std::make_unique<FhirClient>(server->port());
    seed = seedExchange(*fhir);
    relay.fhirPort = server->port();
    relay.nationalIdSystem = kExchangeNationalIdSystem;
    relay.serveOwnStore(*stub);
    relay.serveOtherHospital(other);
}

FhirHospital ExchangeFixture::otherHospital() const {
    FhirHospital hospital;
    hospital.id = "h-" + seed.tag;
    // With the tag S1 this gives "S1 Second State Hospital", the display name the seeded patient
    // and services carry.
    hospital.name = seed.tag + " Second State Hospital";
    hospital.fhirLink = fhirLink();
    hospital.active = true;
    return hospital;
}

} // namespace his::test
