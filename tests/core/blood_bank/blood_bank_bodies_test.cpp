/*
 * Checks the JSON bodies sent to the blood-bank service and the enum lists read from it. Bodies
 * are filled field by field, or copied from a stored request, and then compared as dumped text, so
 * key order, nulls and number types count as well as the values. Small static helpers that turn
 * form texts and practitioner records into numbers are run through tables of cases. The enum test
 * goes the other way, from reply text through the record and back.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/blood_request.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

TEST(CreateBodyBloodRequest, WritesEveryKeyEmptyCodesAsNull) {
    // Fields that are not assigned here, such as requestedDate and bloodProductId, still appear in
    // the body as null instead of being left out.
    CreateBodyBloodRequest b;
    b.patientId = 10452;
    b.status = "REQUESTED";
    b.orderedPractitionerId = 77;
    b.requiredDate = DateTime::local(2024, 3, 6, 9, 0);
    b.emrNo = std::nullopt;  // typed text was no number
    b.diagnosisCode = "";
    b.bloodGroup = "";
    b.orderedVolume = 450;
    b.unit = "";
    b.bloodTransfusion = 1;
    b.reaction = 0;
    b.antiBody = 0;
    b.undeliveredVolume = 0;
    b.requestToOrganization = "org-2";
    b.requestFromOrganization = "org-1";
    // An empty diagnosisCode or bloodGroup is written as null, but an empty unit stays "". The
    // date goes out as local wall time with milliseconds and no offset.
    EXPECT_EQ(b.toJson().dump(),
              R"({"requestedDate":null,"patientId":10452,"requestTo":null,"requestFrom":null,"status":"REQUESTED",)"
              R"("orderedPractitionerId":77,"requiredDate":"2024-03-06T09:00:00.000","emrNo":null,"diagnosisCode":null,)"
              R"("bloodProductId":null,"bloodGroup":null,"orderedVolume":450,"unit":"","shippingTemperature":null,)"
              R"("bloodTransfusion":1,"reaction":0,"antiBody":0,"undeliveredVolume":0,"loadProduct":null,)"
              R"("shippingDate":null,"requestToOrganization":"org-2","requestFromOrganization":"org-1"})");
}

TEST(CreateBodyBloodRequest, InStockCopyOfTheStoredRequest) {
    // The stored date is in UTC and the body carries local time without an offset, so 01:00Z has
    // to become 09:00 in this UTC+8 zone. Without a fixed zone the expected text would depend on
    // the machine.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // The reply's types differ from those of the body: emrNo is text, two flags are booleans while
    // antiBody is a number, and the organizations are nested objects.
    const auto stored = BloodRequest::fromJson(Json::parse(
        R"({"id":"12","patientId":10452,"status":"REQUESTED","orderedPractitionerId":77,)"
        R"("requiredDate":"2024-03-06T01:00:00.000Z","emrNo":"5521","diagnosisCode":"D62","bloodGroup":"A_POSITIVE",)"
        R"("orderedVolume":450,"unit":"ml","bloodTransfusion":true,"reaction":false,"antiBody":0,)"
        R"("undeliveredVolume":150,"requestToOrganization":{"id":"org-2","name":"NCH"},)"
        R"("requestFromOrganization":{"id":"org-1"}})"));
    // Only the status is replaced, REQUESTED by IN_STOCK. The rest is carried over in the body's
    // own types: "5521" becomes 5521, true becomes 1, false becomes 0, and each organization
    // shrinks to its id. The undelivered 150 is kept beside the ordered 450.
    EXPECT_EQ(CreateBodyBloodRequest::inStockFrom(stored).toJson().dump(),
              R"({"requestedDate":null,"patientId":10452,"requestTo":null,"requestFrom":null,"status":"IN_STOCK",)"
              R"("orderedPractitionerId":77,"requiredDate":"2024-03-06T09:00:00.000","emrNo":5521,"diagnosisCode":"D62",)"
              R"("bloodProductId":null,"bloodGroup":"A_POSITIVE","orderedVolume":450,"unit":"ml",)"
              R"("shippingTemperature":null,"bloodTransfusion":1,"reaction":0,"antiBody":0,"undeliveredVolume":150,)"
              R"("loadProduct":null,"shippingDate":null,"requestToOrganization":"org-2","requestFromOrganization":"org-1"})");
}

TEST(CreateBodyBloodRequest, OrderingPractitionerIsTheLoggedInPractitioner) {
    // The first value wins when present, so 31 beats the logged id 77. Otherwise the logged
    // record's id is used, whether it is text or a number. No record, or an id such as "pr-x" that
    // is not a number, gives 0.
    const std::tuple<std::optional<std::int64_t>, std::optional<Json>, std::int64_t> cases[] = {
        {31, Json::parse(R"({"id":"77"})"), 31},
        {std::nullopt, Json::parse(R"({"id":"77","name":"Bat"})"), 77},
        {std::nullopt, Json::parse(R"({"id":78})"), 78},
        {std::nullopt, std::nullopt, 0},
        {std::nullopt, Json::parse(R"({"id":"pr-x"})"), 0},
    };
    for (const auto& [reserve, logged, expected] : cases)
        EXPECT_EQ(CreateBodyBloodRequest::orderingPractitionerId(reserve, logged), expected);
}

TEST(CreateBodyBloodDonation, BagFormNumbers) {
    // Absent text and unusable text differ: absent gives 0, while "" and "12a" give no value. The
    // whole text must be a number, so the leading 12 of "12a" is not taken.
    const std::pair<std::optional<std::string>, std::optional<std::int64_t>> cases[] = {
        {std::nullopt, 0}, {"", std::nullopt}, {"12a", std::nullopt}, {"12", 12}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(CreateBodyBloodDonation::formNumber(text), expected);

    CreateBodyBloodDonation d;
    d.bloodDonorId = "dn-1";
    d.donationStatus = "REGISTERED";
    d.bagType = "SINGLE";
    // An absent text puts 0 in the body, whereas the unassigned phlebotomy and bagVolume are
    // written as null.
    d.segmentNo = CreateBodyBloodDonation::formNumber(std::nullopt);
    d.expiryDate = "2024-04-10";
    d.barCode = "B0001";
    d.bloodExaminationId = "ex-1";
    d.bagId = CreateBodyBloodDonation::formNumber("3");
    EXPECT_EQ(d.toJson().dump(),
              R"({"bloodDonorId":"dn-1","donationStatus":"REGISTERED","bagType":"SINGLE","segmentNo":0,)"
              R"("phlebotomy":null,"bagVolume":null,"storage":null,"expiryDate":"2024-04-10","details":null,)"
              R"("barCode":"B0001","bloodExaminationId":"ex-1","bagId":3,"practitionerId":null})");
    CreateBodyDonor donor;
    donor.patientId = "pat-1";
    donor.donorStatus = "EXAMINED";
    EXPECT_EQ(donor.toJson().dump(), R"({"patientId":"pat-1","donorStatus":"EXAMINED"})");
    BloodComponentSearchBody search;
    search.componentType = "WHOLE";
    EXPECT_EQ(search.toJson().dump(), R"({"componentType":"WHOLE"})");
}

TEST(Enums, ReadsAndWritesTheTwentyOneLists) {
    // The keys stand in the order in which toJson writes them. That lets the round trip be
    // compared as plain text, so a reordered key in either place breaks the test.
    const char* reply =
        R"({"bloodComponentType":["WHOLE","PLASMA"],"bloodRequestStatus":["REQUESTED","IN_STOCK"],)"
        R"("bloodDonor":["REGISTERED"],"bloodBag":["SINGLE"],"bloodAdverse":["FEVER"],"appointmentStatus":["BOOKED"],)"
        R"("locationType":["WARD"],"genders":["MALE","FEMALE"],"bloodStockAddType":["DONATION"],)"
        R"("bloodDonationStatus":["REGISTERED"],"bloodStockStatus":["IN_STOCK"],"bloodGroup":["A_POSITIVE"],)"
        R"("locationPurpose":["IPD"],"bloodDonorExaminationVisitType":["FIRST"],"bloodStockKellGroup":["K_POSITIVE"],)"
        R"("paymentMethods":["CASH"],"bedStatus":["AVAILABLE"],"EBloodAdverseObservationTime":["MIN_15"],)"
        R"("patientStatus":["ACTIVE"],"paymentStatus":["PAID"],"bloodOrderStatus":["ORDERED"]})";
    EXPECT_EQ(Enums::fromJson(Json::parse(reply)).toJson().dump(), reply);

    // A reply with one list still writes all 21 keys. The component types and request statuses
    // fall back to empty arrays when missing, while a missing bloodGroup stays null.
    const Json sparse = Enums::fromJson(Json::parse(R"({"EBloodAdverseObservationTime":["MIN_15"]})")).toJson();
    EXPECT_EQ(sparse.size(), 21u);
    EXPECT_EQ(sparse["bloodComponentType"], Json::array());
    EXPECT_EQ(sparse["bloodRequestStatus"], Json::array());
    EXPECT_TRUE(sparse["bloodGroup"].is_null());
    EXPECT_EQ(sparse["EBloodAdverseObservationTime"][0], "MIN_15");

    // A default-constructed record holds null in every key, so the two empty arrays above come
    // from reading a reply and not from the members' initial values.
    const Json fresh = Enums().toJson();
    for (const auto& v : fresh) EXPECT_TRUE(v.is_null());

    // A list must be an array of texts. A bare text, or one number among the texts, rejects the
    // whole reply instead of being skipped.
    for (const char* bad : {R"({"bloodGroup":"A_POSITIVE"})", R"({"genders":["MALE",1]})"})
        EXPECT_THROW(Enums::fromJson(Json::parse(bad)), RecordReadError) << bad;
}

} // namespace
