#pragma once

// The exchange against the FHIR test server: the own hospital server's stub serving its record
// store from the FHIR server, a second stub playing the other hospital (its FHIR address handed
// on to the FHIR server), and one seed of that hospital's records. Skips without the server
// (fails on CI).

#include <memory>
#include <optional>
#include <string>

#include "core/fhir/fhir_records.h"
#include "support/fhir/exchange_seed.h"
#include "support/fhir/fhir_client.h"
#include "support/fhir/fhir_test_server.h"
#include "support/fhir/record_store_relay.h"
#include "support/server_fixture.h"
#include "support/stub_server.h"

namespace his::test {

class ExchangeFixture : public ServerFixture {
protected:
    void SetUp() override;

    // The other hospital as the network's list gives it; its FHIR link is the other stub's "/fhir".
    FhirHospital otherHospital() const;
    std::string fhirLink() const { return other.baseUrl().toStdString() + "/fhir"; }
    // The seeded patient as the own record store keeps it (FhirPatient's reader).
    Json storedPatient() const { return relay.documentOf(seed.patient); }

    FhirTestServer* server = nullptr;
    std::unique_ptr<FhirClient> fhir;
    RecordStoreRelay relay;
    ExchangeSeed seed;
    StubServer other;
};

} // namespace his::test
