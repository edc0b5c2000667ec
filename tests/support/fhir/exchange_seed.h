#pragma once

// Another hospital's records, written to the FHIR test server as its own client would write
// them: valid R4 resources with narratives, extensions, contained resources and profiles in
// their meta, references relative, contained ("#...") and absolute, times with and without an
// offset. Each seed has its own national register number and names, so that seeds of several
// tests share one server without meeting.

#include <map>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "support/fhir/fhir_client.h"

namespace his::test {

inline constexpr const char* kExchangeNationalIdSystem = "urn:oid:2.16.496.1.1.1";

struct ExchangeSeed {
    std::string tag;         // what makes this seed's names its own
    std::string nationalId;  // the patient's national register number
    std::string day;         // the day of the slots, "yyyy-MM-dd"
    Json patient;
    std::vector<Json> practitioners;  // the first works in both services, the second in the first
    std::vector<Json> services;       // "<tag> Cardiology clinic", "<tag> Cardiac rehabilitation"
    std::vector<Json> daySlots;       // the first practitioner's, that day: free, busy, free
    std::vector<Json> encounters;     // the first with the vital signs and service requests
    std::vector<Json> serviceRequests;
    std::vector<Json> appointments;
    // The records of each of the FHIR tab's types, by the tab's key ("Condition", "encounter").
    std::map<std::string, std::vector<Json>> records;
    // The vital signs of the first encounter by collection ("blood_pressure").
    std::map<std::string, Json> vitals;
};

// Writes one hospital's records of one patient; throws FhirRefused when the server refuses one.
ExchangeSeed seedExchange(const FhirClient& fhir);

} // namespace his::test
