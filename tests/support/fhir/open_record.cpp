/*
 * Serves one patient and visit from the stub and builds a loaded record on them; both routes are
 * registered first, since building the record is what starts its requests.
 */
#include "support/fhir/open_record.h"

#include <gtest/gtest.h>

#include "support/wait_for.h"

namespace his::test {

std::unique_ptr<EmrProvider> openRecordOf(StubServer& stub, const std::string& nationalId) {
    stub.on("GET", "/main/visit/v1", StubReply::json(R"({"id":"v1"})"));
    Json patient = Json::object();
    patient["id"] = "p1";
    patient["nationalityId"] = nationalId;
    stub.on("GET", "/main/patient/p1", StubReply::json(patient.dump()));
    auto state = std::make_unique<EmrProvider>(EmrRecordArgs{.patientId = "p1", .visitId = "v1"});
    EXPECT_TRUE(waitFor([&] { return !state->isLoading(); }, 5000));
    return state;
}

} // namespace his::test
