// The blood request as the server keeps it: its lenient numbers and flags, its joined records and
// the map given back as it came.
#include <functional>

#include <gtest/gtest.h>

#include "core/blood_bank/blood_request.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

// Reads one reply of mixed kinds into a blood request and expects the same text back, then checks
// which kinds make the read throw. Reading is lenient about digits given as text and about flags,
// and strict about the rest.
TEST(BloodRequest, ReadsItsNumbersFlagsPeopleAndHospitalsAndGivesTheMapBack) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const char* reply =
        R"({"id":"12","voided":false,"dateChanged":"ignored","requestedDate":"2024-03-05T01:00:00Z","patientId":"10452",)"
        R"("status":"REQUESTED","emrNo":"E-1","orderedVolume":450,"unit":"ml","bloodTransfusion":true,"reaction":0,)"
        R"("antiBody":false,"undeliveredVolumeUnit":"ml","patient":{"id":"p1"},"orderedPractitionerId":77,)"
        R"("orderedPractitioner":{"id":"d77"},"requestToOrganization":{"id":"org-2","name":"NCH"},)"
        R"("requestFromOrganization":{"id":"org-1"}})";
    const auto request = BloodRequest::fromJson(Json::parse(reply));
    EXPECT_EQ(request.id, "12");
    EXPECT_FALSE(request.dateChanged);  // not read
    // The server's time is in UTC and Ulaanbaatar is eight hours ahead, so 01:00Z is read as 09:00
    // local; hence the fixed zone.
    EXPECT_EQ(request.requestedDate, DateTime::local(2024, 3, 5, 9, 0));
    EXPECT_EQ(request.patientId, 10452);  // a text of digits
    EXPECT_FALSE(request.emrNo);         // a text of anything else
    EXPECT_EQ(request.orderedVolume, 450);
    // Flags come as true, false or a number and are kept as 1 or 0.
    EXPECT_EQ(request.bloodTransfusion, 1);
    EXPECT_EQ(request.reaction, 0);
    EXPECT_EQ(request.antiBody, 0);
    EXPECT_EQ(request.undeliveredVolumeUnit, "ml");
    EXPECT_EQ(request.patient->id, "p1");
    EXPECT_EQ(request.orderedPractitioner->id, "d77");
    EXPECT_EQ(request.requestToOrganization->name, "NCH");
    EXPECT_EQ(request.requestFromOrganization->id, "org-1");
    // Compares the text itself, so key order and original spelling count. Even dateChanged, which
    // was not read, and the text id "10452" come back unchanged.
    EXPECT_EQ(request.toJson().dump(), Json::parse(reply).dump());
}

TEST(BloodRequest, WrongKindsFailTheRead) {
    // Unlike an emrNo of other text, which is just left empty, these values throw: a fraction for
    // an id, a list for a flag, a plain text where a hospital record belongs, or a reply that is
    // no object.
    const char* cases[] = {R"({"id":12})",           R"({"patientId":1.5})",         R"({"reaction":[1]})",
                           R"({"bloodGroup":1})",    R"({"requiredDate":"tomorrow"})", R"({"requestToOrganization":"org-2"})",
                           R"({"patient":[]})",      R"([])"};
    for (const char* text : cases) EXPECT_THROW(BloodRequest::fromJson(Json::parse(text)), RecordReadError) << text;
}

} // namespace
