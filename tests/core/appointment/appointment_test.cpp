/*
 * Checks how an appointment is read from a server reply and written back as a row map, a line of
 * text or a list of cells. Reply text goes through fromJson into a record, and the assertions look
 * at what toJson and the line methods make of it, above all at keys that are worked out and not
 * copied. Replies of the wrong shape must throw RecordReadError. The tests share only constants
 * and a small reading helper, and those that expect local times pin the time zone first.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/appointment/appointment.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

// The full row in its written order. A key added to Appointment::toJson must be added here at the
// same position.
const std::vector<std::string> kWrittenKeys = {
    "id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid", "dateVoided",
    "invalidatorUserId", "voidReason", "voided", "creatorUser", "modifierUser", "locationId", "patientId",
    "paymentStatus", "patient", "practitionerId", "practitioner", "appointmentId", "appointmentNumber",
    "description", "dateTime", "appointmentKind", "cancellationReason", "service", "status", "startTime", "endTime",
    "lastModified", "created", "patientFull", "serviceFull", "comments", "age", "gender", "isOnline",
    "appointmentSlot", "serviceId", "equipmentId", "notes", "visitId", "lastNote", "primaryDiagnosis",
    "vitalSignData", "priority", "dateOrPriority", "location", "organizationId", "organization", "pracNameSm",
    "specialityId", "speciality", "emd", "visit", "parentVisitId", "primaryDiagnosisValue", "emdDiagnosis",
    "externalHospitalId", "basedOnId"};

Appointment read(const char* text) { return Appointment::fromJson(Json::parse(text)); }

TEST(Appointment, MinimalReplyWritesEveryKeyInOrder) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // Several values are bait: creatorUserId, voided, lastModified, created and patientFull are
    // sent with content that must not show up in the result.
    const auto a = read(R"({"id":"a1","dateCreated":"2025-03-03T01:00:00.000Z","dateChanged":"2025-03-03T09:00:00",)"
                        R"("creatorUserId":"ignored","voided":true,"totalAmount":15000.5,"appointmentSlotId":"s1",)"
                        R"("preAmount":0,"orderDetailId":"o1","lastModified":"x","created":"y","patientFull":"z",)"
                        R"("purpose":"p","checkInTime":"2025-03-03T09:10:00Z","dateTime":"2025-03-03 14:05",)"
                        R"("status":"BOOKED"})");
    // The amount is read from the key totalAmount.
    EXPECT_EQ(a.amount, 15000.5);
    EXPECT_FALSE(a.creatorUserId);
    // The reply says true, yet the record stays false: this flag is not taken from an
    // appointment's reply, and neither is creatorUserId.
    EXPECT_FALSE(a.voided);
    const Json j = a.toJson();
    EXPECT_EQ(keysOf(j), kWrittenKeys);
    // No slot is sent, and still both times are written, half an hour apart. They do not come from
    // dateTime, which says 14:05.
    EXPECT_EQ(j["startTime"], "09:00");
    EXPECT_EQ(j["endTime"], "09:30");
    EXPECT_EQ(j["dateCreated"], "2025-03-03T01:00:00.000Z");  // zone kept
    // created repeats dateCreated and lastModified repeats dateChanged, in place of the y and x
    // that were sent.
    EXPECT_EQ(j["created"], "2025-03-03T01:00:00.000Z");
    EXPECT_EQ(j["lastModified"], "2025-03-03T09:00:00.000");
    // dateTime passes through as text, with no T and no milliseconds added.
    EXPECT_EQ(j["dateTime"], "2025-03-03 14:05");
    EXPECT_EQ(j["patientFull"], " \n \n");
    // Without a service the separators remain here, whereas a slot without one writes an empty
    // text.
    EXPECT_EQ(j["serviceFull"], " -  \nBase price: ₮");
    EXPECT_TRUE(j["age"].is_null());
    EXPECT_TRUE(j["gender"].is_null());
    EXPECT_TRUE(j["pracNameSm"].is_null());
    EXPECT_TRUE(j["notes"].is_null());
    EXPECT_EQ(j["dateOrPriority"], "");
    EXPECT_EQ(a.getNotes(), "");
}

TEST(Appointment, ReadFailures) {
    // The first two cases show that an id is required and must be text. patientFull is checked for
    // its kind even though its value is replaced on writing, and a notes list must hold objects.
    for (const char* bad : {R"({"status":"BOOKED"})", R"({"id":7})", R"({"id":"a","dateCreated":"yesterday"})",
                            R"({"id":"a","checkInTime":"soon"})", R"({"id":"a","preAmount":"1"})",
                            R"({"id":"a","patientFull":1})", R"({"id":"a","priority":1.5})",
                            R"({"id":"a","notes":[1]})", R"({"id":"a","totalAmount":"1"})"})
        EXPECT_THROW(read(bad), RecordReadError) << bad;
}

TEST(Appointment, DerivedKeys) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto a = read(R"({"id":"a1","priority":2,"service":{"code":"A01","name":"X-ray","price":15000},)"
                        R"("patient":{"id":"p1","name":[{"firstName":"Bold","lastName":"Dorj"}],"nationalityId":"УБ99112233",)"
                        R"("gender":"MALE","age":34,"contact":[{"value":"99112233"}]},)"
                        R"("notes":[{"note":"one"},{"note":"two"}],"status":"BOOKED"})");
    const Json j = a.toJson();
    EXPECT_EQ(j["serviceFull"], "A01 - X-ray \nBase price: 15000.0₮");
    // With no slot there is no date to show, so the priority 2 is written, as text.
    EXPECT_EQ(j["dateOrPriority"], "2");
    // The age arrives as a number inside the patient and leaves as text at the top level.
    EXPECT_EQ(j["age"], "34");
    EXPECT_EQ(j["gender"], "MALE");
    EXPECT_EQ(j["notes"].size(), 2u);
    EXPECT_EQ(a.getNotes(), "one\ntwo");
    const std::string full = j["patientFull"];
    // Only the middle of the text is checked, the national id between its two separators.
    EXPECT_NE(full.find(" \nУБ99112233 \n"), std::string::npos) << full;

    const auto slotted = read(R"({"id":"a2","priority":2,"appointmentSlot":{"startDateTime":"2025-03-03T06:05:00Z"}})");
    // The slot's start wins over the priority, which is also 2 here. 06:05Z is shown as 14:05
    // local time.
    EXPECT_EQ(slotted.toJson()["dateOrPriority"], "2025-03-03 14:05");
    // Six pieces again: date and time are separate, and the missing ones leave just their
    // separators.
    EXPECT_EQ(slotted.toStringLine(), "#SPACE# #SPACE# #SPACE# Mar 03 2025#SPACE# #SPACE# 14:05");

    const auto bare = read(R"({"id":"a3","status":"BOOKED"})");
    const auto cells = bare.toStringLineList();
    ASSERT_EQ(cells.size(), 6u);
    // The first cell has no leading space, while the later ones keep the space that follows the
    // separator, so an empty last cell is a single space.
    EXPECT_EQ(cells[0].text, "");
    EXPECT_EQ(cells[2].text, " Booked");
    EXPECT_EQ(cells[5].text, " ");
}

TEST(Appointment, PractitionerShortName) {
    struct Case {
        const char* practitioner;
        const char* expected;
    };
    // A last name of exactly two letters is used whole, and a missing one leaves the dot in front.
    const Case cases[] = {
        {R"({"name":[{"firstName":"Bold","lastName":"Батсүхээ"}]})", "Ба. Bold"},
        {R"({"name":[{"firstName":"Bold","lastName":"Bo"}]})", "Bo. Bold"},
        {R"({"name":[{"firstName":"Bold"}]})", ". Bold"},
    };
    for (const auto& c : cases) {
        const Json j = Json::parse(std::string(R"({"id":"a","practitioner":)") + c.practitioner + "}");
        EXPECT_EQ(Appointment::fromJson(j).toJson()["pracNameSm"], c.expected) << c.practitioner;
    }
    // First and last name sit directly on the practitioner here, without a name list, so the short
    // form falls back to the full name.
    const auto noNames = read(R"({"id":"a","practitioner":{"firstName":"Saraa","lastName":"Bat"}})");
    EXPECT_EQ(noNames.toJson()["pracNameSm"], noNames.practitioner->fullName());
}

TEST(Appointment, AuditRows) {
    const auto row = AppointmentAudit::fromArray(Json::parse(R"([{"id":"a1"},{"id":"r","timestamp":1000},"CREATE"])"));
    EXPECT_EQ(row.record.id, "a1");
    EXPECT_EQ(row.action, "CREATE");
    // The record has no id, which an appointment cannot be read without, so the whole audit row
    // fails.
    EXPECT_THROW(AppointmentAudit::fromArray(Json::parse(R"([{},{"timestamp":1000},"CREATE"])")), RecordReadError);
}

} // namespace
