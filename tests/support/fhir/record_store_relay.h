#pragma once

// The exchange's record stores over the FHIR test server, served by loopback stubs:
// - the own hospital server's record store, where a batch job copied another hospital's records:
//   the record lists "GET /report/{profile}/patient/{id}" and the query interface
//   "POST /report/api/query/execute/{collection}";
// - another hospital: its FHIR address "/fhir/..." handed on to the FHIR server as it came, the
//   same query interface, and its public patient registration and appointment.
//
// The documents are the resources as the FHIR server holds them (meta, narrative, extensions,
// contained resources and all). The record store adds only what the network's documents carry
// beyond FHIR: a patient's "nationalityId" (the value of its national register identifier), a
// health-care service's catalogue "price" (from its price extension) and a slot's status in the
// network's words ("free" is "ACTIVE", "busy" is "BUSY").
//
// A query is answered from every page of the FHIR search (read along its "next" links), cut to
// the asked page with the true totals. A filter key or collection the store does not know is
// answered 400 with a message naming it, so a test sees what it asked.

#include <string>

#include "core/base/json.h"
#include "support/fhir/fhir_client.h"
#include "support/stub_server.h"

namespace his::test {

struct RecordStoreRelay {
    int fhirPort = 0;
    // The identifier system of national register numbers (FHIR_NATIONAL_ID_SYSTEM).
    std::string nationalIdSystem;

    // Requests `stub` has no route for, as the own hospital's record store answers them.
    void serveOwnStore(StubServer& stub) const;
    // Requests `stub` has no route for, as another hospital answers them.
    void serveOtherHospital(StubServer& stub) const;

    // One query of the store: collection, the filter and the page asked.
    StubReply query(const std::string& collection, const Json& filter, int page, int count) const;
    // The records of one profile of a patient ("Condition", "BloodPressure", ...).
    StubReply profileRecords(const std::string& profile, const std::string& patientId) const;
    // The other hospital's public registration: a FHIR Patient made of the quick-create body.
    StubReply registerPatient(const Json& body) const;
    // The other hospital's public appointment: a booked FHIR Appointment in the body's slot,
    // which is then busy. What the FHIR server refuses is answered as it came.
    StubReply book(const Json& body) const;
    // The document the store keeps of a FHIR resource.
    Json documentOf(Json resource) const;
};

} // namespace his::test
