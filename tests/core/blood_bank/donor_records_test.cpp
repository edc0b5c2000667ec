// The donor, examination, donation and bag records: their maps in key order and the replies
// they refuse.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/base/record.h"
#include "core/blood_bank/donor_records.h"

using namespace his;

namespace donor_records_test {
namespace {

// Collects the keys in the order the map iterates, so one comparison against a list catches a
// missing key, an extra key and a wrong order together.
std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items()) keys.push_back(key);
    return keys;
}

// The ten keys that the donor, examination, donation and bag maps all begin with. The order
// matters as much as the names, because the lists are compared element by element.
const std::vector<std::string> kAuditKeys{"id",         "dateCreated",       "creatorUserId", "dateChanged", "modifierUserId",
                                          "uuid",       "dateVoided",        "invalidatorUserId", "voidReason", "voided"};

// Works on a copy, so the shared list stays at ten keys for the next caller. For example,
// auditThen({"code"}) gives eleven keys with "code" last.
std::vector<std::string> auditThen(std::vector<std::string> own) {
    std::vector<std::string> keys = kAuditKeys;
    keys.insert(keys.end(), own.begin(), own.end());
    return keys;
}

TEST(BloodDonor, ReadsItsOwnKeysAndWritesTheRowViewInKeyOrder) {
    // The two raw literals join into one JSON text. It carries uuid and voided on purpose, to show
    // below that the donor reader passes over them although the reply has values for both.
    const auto donor = BloodDonor::fromJson(Json::parse(
        R"({"id":"d1","dateCreated":"2026-03-05T08:30:00","uuid":"u-1","voided":true,"patientId":112,)"
        R"("donorStatus":"REGISTERED","patient":{"id":"p1","contact":[{"use":"mobile","phone":"99112233"},{"phone":"1"}]}})"));
    EXPECT_EQ(donor.id, "d1");
    EXPECT_FALSE(donor.uuid);     // the other base keys stay empty
    EXPECT_FALSE(donor.voided);
    // The reply sends patientId as the number 112 and the record holds it as text. An id that is
    // already text, such as "pat-001" in the next test, is kept as it is.
    EXPECT_EQ(donor.patientId, "112");
    EXPECT_EQ(donor.status(), BloodDonorStatus::Registered);
    // Two contacts are given, and the first one's phone wins; "1" from the second must not appear.
    EXPECT_EQ(donor.firstContactNumber(), "99112233");
    const Json map = donor.toJson();
    EXPECT_EQ(keysOf(map), auditThen({"patientId", "donorStatus", "firstContactNumber", "patient"}));
    // Dates are written with milliseconds even when the reply had none, so 08:30:00 comes back as
    // 08:30:00.000.
    EXPECT_EQ(map["dateCreated"], "2026-03-05T08:30:00.000");
    EXPECT_EQ(map["firstContactNumber"], "99112233");
    EXPECT_EQ(map["patient"]["id"], "p1");
    // Reading the written map and writing it again must change nothing. This holds although the
    // map has the derived firstContactNumber key and the longer date form, neither of which was in
    // the reply.
    EXPECT_EQ(BloodDonor::fromJson(map).toJson(), map);
}

TEST(BloodDonor, WithoutAPatientOrItsContactTheNumberIsEmptyAndNoPatientIsWritten) {
    // A null patient counts as no patient: its key is left out of the map, while
    // firstContactNumber is still written as an empty string.
    const auto alone = BloodDonor::fromJson(Json::parse(R"({"id":"d1","patientId":"pat-001","patient":null})"));
    EXPECT_EQ(alone.patientId, "pat-001");
    EXPECT_EQ(alone.firstContactNumber(), "");
    EXPECT_EQ(keysOf(alone.toJson()), auditThen({"patientId", "donorStatus", "firstContactNumber"}));
    // Here the patient exists but has no contact list, which also has to end in an empty number
    // and not in a refusal.
    const auto noContact = BloodDonor::fromJson(Json::parse(R"({"id":"d1","patient":{"id":"p1"}})"));
    EXPECT_EQ(noContact.toJson()["firstContactNumber"], "");
}

TEST(BloodDonorExamination, WritesTheAuditKeysThenItsOwnInOrderAsTheBody) {
    BloodDonorExamination exam;
    exam.id = "e1";
    exam.bloodDonorId = "d1";
    exam.weight = 61;
    exam.donor = BloodDonor::fromJson(Json::parse(R"({"id":"d1","patientId":7})"));
    const Json map = exam.toJson();
    // Only the id, bloodDonorId, weight and donor were set, yet every key is expected. Unset
    // fields are written as null, as doctor and status show, unlike the donor's patient key, which
    // disappears.
    EXPECT_EQ(keysOf(map), auditThen({"bloodDonorId", "visitType", "hemoglobin", "bodyTemperature", "weight", "bpMax",
                                      "bpMin", "donationQty", "units", "cancelReason", "note", "doctorSign", "nurseSign",
                                      "donor", "doctorId", "nurseId", "doctor", "nurse", "status"}));
    EXPECT_TRUE(map["doctor"].is_null());
    EXPECT_TRUE(map["status"].is_null());
    EXPECT_EQ(map["donor"]["patientId"], "7");
    EXPECT_EQ(BloodDonorExamination::fromJson(map).toJson(), map);
    EXPECT_FALSE(exam.isCancelled());
    // The examination keeps its status as wire text and not as the enum, so the value goes through
    // toWire before it is assigned.
    exam.status = toWire(BloodDonorStatus::Cancelled);
    EXPECT_TRUE(exam.isCancelled());
}

TEST(BloodDonation, HoldsOneBagAndWritesItsKeysInOrder) {
    // Despite its plural name, bloodBags is a single object here and not an array.
    const auto donation = BloodDonation::fromJson(Json::parse(
        R"({"id":"n1","voided":false,"bloodDonorId":4,"bagId":9,"bloodBags":{"id":"b1","voided":false,"code":"BB-1","volume":450}})"));
    // Stops the test when no bag was read, since the next line dereferences it.
    ASSERT_TRUE(donation.bloodBags);
    EXPECT_EQ(donation.bloodBags->code, "BB-1");
    const Json map = donation.toJson();
    EXPECT_EQ(keysOf(map), auditThen({"bloodDonorId", "donationStatus", "bagId", "segmentNo", "phlebotomy", "storage",
                                      "expiryDate", "details", "barCode", "nurseId", "doctorId", "bloodDonor", "bloodBags",
                                      "bloodDonorExamination", "bloodExaminationId"}));
    EXPECT_EQ(keysOf(map["bloodBags"]), auditThen({"code", "volume", "type", "status", "description"}));
    // The bag's volume arrives as the number 450 and is written as the text "450".
    EXPECT_EQ(map["bloodBags"]["volume"], "450");
}

// The replies of the four records, read or refused.
TEST(DonorRecords, RepliesReadOrRefused) {
    struct Case {
        const char* name;
        // Reading is put off until the loop calls it, so a refusal is thrown inside EXPECT_THROW
        // and not while the table is being built.
        std::function<Json()> read;  // the map read back; throws when refused
        const char* key;             // checked in the map ("" for a refusal)
        Json expected;
    };
    // Each helper takes a JSON text and returns a closure that reads and rewrites it. The closure
    // copies only the pointer, which is enough because every text in the table is a string literal
    // and lives as long as the program.
    const auto donor = [](const char* t) { return [t] { return BloodDonor::fromJson(Json::parse(t)).toJson(); }; };
    const auto exam = [](const char* t) { return [t] { return BloodDonorExamination::fromJson(Json::parse(t)).toJson(); }; };
    const auto donation = [](const char* t) { return [t] { return BloodDonation::fromJson(Json::parse(t)).toJson(); }; };
    const auto bag = [](const char* t) { return [t] { return BloodBag::fromJson(Json::parse(t)).toJson(); }; };
    // Rows with an empty key expect a refusal, and their nullptr is never compared. The rows also
    // fix where types are strict: a donor id must be text, a weight and a donation's bloodDonorId
    // must be numbers, while a bag's volume may be either. 450.5 has to keep its fraction as
    // "450.5".
    const std::vector<Case> cases{
        {"donor without id", donor(R"({"patientId":1})"), "", nullptr},
        {"donor with a numeric id", donor(R"({"id":5})"), "", nullptr},
        {"examination without voided", exam(R"({"id":"e1"})"), "", nullptr},
        {"examination without id", exam(R"({"voided":false})"), "", nullptr},
        {"examination with a text weight", exam(R"({"id":"e1","voided":false,"weight":"61"})"), "", nullptr},
        {"donation without id", donation(R"({"voided":false})"), "", nullptr},
        {"donation with a text donor id", donation(R"({"id":"n1","voided":false,"bloodDonorId":"4"})"), "", nullptr},
        {"donation without bag", donation(R"({"id":"n1","voided":false})"), "bloodBags", nullptr},
        {"bag volume as a number", bag(R"({"id":"b1","voided":false,"volume":450.5})"), "volume", "450.5"},
        {"bag volume as text", bag(R"({"id":"b1","voided":false,"volume":"450"})"), "volume", "450"},
        {"bag volume absent", bag(R"({"id":"b1","voided":false})"), "volume", nullptr},
    };
    for (const Case& c : cases) {
        // Wrapping the key in std::string compares its characters; comparing the bare pointer with
        // "" would not.
        if (std::string(c.key).empty()) {
            EXPECT_THROW(c.read(), RecordReadError) << c.name;
            continue;
        }
        const Json map = c.read();
        EXPECT_EQ(map[c.key], c.expected) << c.name;
    }
}

TEST(BloodDonorStatus, MovesOnlyForward) {
    using S = BloodDonorStatus;
    // Unknown counts as earlier than Examined, so a donor without a known status can still move
    // on. Staying on the same status is not a forward move, and Cancelled leads nowhere, not even
    // to Examined.
    EXPECT_TRUE(donorStatusMovesForward(S::Registered, S::Examined));
    EXPECT_TRUE(donorStatusMovesForward(S::Unknown, S::Examined));
    EXPECT_TRUE(donorStatusMovesForward(S::Examined, S::Donated));
    EXPECT_FALSE(donorStatusMovesForward(S::Examined, S::Examined));
    EXPECT_FALSE(donorStatusMovesForward(S::Donated, S::Examined));
    EXPECT_FALSE(donorStatusMovesForward(S::Cancelled, S::Examined));
    EXPECT_EQ(toWire(S::Examined), "EXAMINED");
}

} // namespace
} // namespace donor_records_test
