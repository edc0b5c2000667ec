// The scheduling records: slots, slots with their bookings, queue tickets, queues and notes read
// from the server and written back as the grid's row maps, and the audit rows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/clock.h"
#include "core/base/schema.h"
#include "core/store/translator.h"
#include "support/record_keys.h"
#include "support/record_round_trip.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

using Keys = std::vector<std::string>;
// Keys are compared as vectors, so the tests that use this list check the order of the keys as
// well as their presence.
const Keys kVoidKeys = {"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid",
                        "dateVoided", "invalidatorUserId", "voidReason", "voided"};

// Works on a copy, so kVoidKeys stays unchanged from test to test. The base keys come first and
// the record's own keys follow, which is the order toJson must write them in.
Keys withBase(const Keys& base, const Keys& own) {
    Keys out = base;
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

// Three details here matter below: the top-level key extra is one the record does not write back,
// reason is an empty string and not null, and the equipment object has an id while no equipmentId
// is sent next to it.
const char* kSlot = R"({"id":"s1","voided":false,"creatorUser":{"id":"u1"},"startDateTime":"2025-03-03T06:05:00.000Z",
  "endDateTime":"2025-03-03T06:35:00.000Z","slotCount":3,"activeSlotCount":2,"status":"ACTIVE","practitionerId":"d1",
  "locationId":"l1","serviceId":"sv1","service":{"id":"sv1","code":"X1","name":"Consultation","price":15000},
  "practitioner":{"id":"d1","name":[{"firstName":"Ef","lastName":"Abcd"}]},"equipment":{"id":"e1","voided":false,"name":"CT"},
  "specialityId":"sp1","reason":"","extra":1})";

TEST(SchedulingRecords, ASlotIsWrittenWithItsDisplayKeysInPlace) {
    // Local hours are asserted below, so the zone is pinned. Ulaanbaatar is eight hours ahead of
    // UTC, so 06:05Z is read as 14:05 whatever zone the machine runs in.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto s = AppointmentSlot::fromJson(Json::parse(kSlot));
    // These members are dereferenced further down, so the test stops here if one of them was not
    // read.
    ASSERT_TRUE(s.startDateTime && s.practitioner && s.service && s.equipment);
    EXPECT_FALSE(s.startDateTime->isUtc());
    EXPECT_EQ(s.startDateTime->hour(), 14);
    const Json j = s.toJson();
    // The whole list has to match, so a new, missing or moved key in AppointmentSlot::toJson fails
    // here. The key extra is absent, which shows that unknown input is dropped and not passed
    // through.
    EXPECT_EQ(keysOf(j), withBase(kVoidKeys, {"creatorUser", "modifierUser", "startDateTime", "endDateTime", "slotCount",
                                              "status", "practitionerId", "locationId", "equipmentId", "activeSlotCount",
                                              "practitioner", "serviceId", "service", "serviceFull", "fullPractitioner",
                                              "equipment", "slotFullTime", "slotFullDate", "pracNameSm", "specialityId",
                                              "speciality", "reason", "location"}));
    // The time goes out as local time with milliseconds and no zone suffix.
    EXPECT_EQ(j["startDateTime"], "2025-03-03T14:05:00.000");
    EXPECT_EQ(j["slotCount"], 3);
    // The id is not filled in from the nested equipment object: e1 was sent there, yet the flat
    // key stays null.
    EXPECT_EQ(j["equipmentId"], nullptr);
    // An empty string survives as an empty string and does not turn into null.
    EXPECT_EQ(j["reason"], "");
    // The price was sent as the integer 15000 and is shown with one decimal, so the text ends in
    // 15000.0 and the currency sign.
    EXPECT_EQ(j["serviceFull"], "Service code - Consultation \nBase price: 15000.0₮");
    EXPECT_EQ(j["fullPractitioner"], s.practitioner->fullName() + " \n");
    EXPECT_EQ(j["slotFullTime"], "14:05 - 14:35");
    EXPECT_EQ(j["slotFullDate"], "2025-03-03 14:05");
    // The short form is the first two letters of the last name, a dot, a space and the first name:
    // Abcd and Ef give Ab. Ef.
    EXPECT_EQ(j["pracNameSm"], "Ab. Ef");
    EXPECT_EQ(j["equipment"]["name"], "CT");
    // Reading the written map again must give the same map. That holds only if 14:05 without a
    // suffix is taken as local time, since another shift by eight hours would change it, and if
    // the display keys are worked out again to the same text.
    EXPECT_EQ(AppointmentSlot::fromJson(j).toJson(), j);

    // An empty object is a readable slot. The display texts then differ: the service text and the
    // date are empty, the practitioner and time texts keep their separators, and the short name is
    // null.
    const Json bare = AppointmentSlot::fromJson(Json::object()).toJson();
    EXPECT_EQ(bare["serviceFull"], "");
    EXPECT_EQ(bare["fullPractitioner"], " \n");
    EXPECT_EQ(bare["slotFullTime"], " - ");
    EXPECT_EQ(bare["slotFullDate"], "");
    EXPECT_EQ(bare["pracNameSm"], nullptr);
}

TEST(SchedulingRecords, OnlyAnActiveSlotThatHasNotStartedCanBeBooked) {
    // Both checks depend on the current time, so the clock is set to 10:00 local and the start
    // times below lie half an hour either side of it or exactly on it.
    const ScopedClock clock(DateTime::local(2025, 3, 3, 10, 0));
    struct Case {
        const char* json;
        bool passed, bookable;
    };
    // The edges are the last four rows. A slot starting exactly at 10:00 has not passed and can
    // still be booked, the status must match ACTIVE in capitals, a disabled slot is refused
    // although it lies ahead, and a slot with no start time counts as not passed and stays
    // bookable.
    const Case cases[] = {
        {R"({"status":"ACTIVE","startDateTime":"2025-03-03T10:30:00"})", false, true},
        {R"({"status":"ACTIVE","startDateTime":"2025-03-03T09:30:00"})", true, false},
        {R"({"status":"ACTIVE","startDateTime":"2025-03-03T10:00:00"})", false, true},
        {R"({"status":"active","startDateTime":"2025-03-03T10:30:00"})", false, false},
        {R"({"status":"DISABLED","startDateTime":"2025-03-03T10:30:00"})", false, false},
        {R"({"status":"ACTIVE"})", false, true},
    };
    for (const Case& c : cases) {
        const auto s = AppointmentSlot::fromJson(Json::parse(c.json));
        EXPECT_EQ(s.hasPassed(), c.passed) << c.json;
        EXPECT_EQ(s.canBook(), c.bookable) << c.json;
    }
}

// Slots, queue entries and appointments each write pracNameSm, and the appointment's form differs
// from the other two in one case, so each row has two expected values.
TEST(SchedulingRecords, PractitionerShortNames) {
    struct Case {
        const char* practitioner;
        Json slot;        // slots and queue entries
        Json appointment; // the appointment's own form
    };
    // The Cyrillic row shows that the cut counts letters and not bytes: two letters of Батсүх take
    // four bytes in UTF-8. A one-letter last name is used whole. Without a last name the slot form
    // is just Ef, while the appointment form keeps the dot and gives . Ef. With no name list, the
    // full name is used as it is.
    const Case cases[] = {
        {R"({"id":"d","name":[{"firstName":"Ef","lastName":"Abcd"}]})", "Ab. Ef", "Ab. Ef"},
        {R"({"id":"d","name":[{"firstName":"Ef","lastName":"Ab"}]})", "Ab. Ef", "Ab. Ef"},
        {R"({"id":"d","name":[{"firstName":"Ef","lastName":"A"}]})", "A. Ef", "A. Ef"},
        {R"({"id":"d","name":[{"firstName":"Болд","lastName":"Батсүх"}]})", "Ба. Болд", "Ба. Болд"},
        {R"({"id":"d","name":[{"firstName":"Ef"}]})", "Ef", ". Ef"},
        {R"({"id":"d","fullName":"Saraa Bat"})", "Saraa Bat", "Saraa Bat"},
    };
    for (const Case& c : cases) {
        // The wrapper has an id because the same text is also read as an Appointment, which cannot
        // be read without one.
        const std::string practitioner = std::string(R"({"id":"a","practitioner":)") + c.practitioner + "}";
        EXPECT_EQ(AppointmentSlot::fromJson(Json::parse(practitioner)).toJson()["pracNameSm"], c.slot) << c.practitioner;
        EXPECT_EQ(QueueEntry::fromJson(Json::parse(practitioner)).toJson()["pracNameSm"], c.slot) << c.practitioner;
        EXPECT_EQ(Appointment::fromJson(Json::parse(practitioner)).toJson()["pracNameSm"], c.appointment) << c.practitioner;
    }
    // Without a practitioner the key is still written, with null as its value.
    EXPECT_EQ(QueueEntry::fromJson(Json::object()).toJson()["pracNameSm"], nullptr);
}

TEST(SchedulingRecords, ASlotWithoutAServiceTakesItsBookingsService) {
    // The three services have different ids so that the test can tell which one was used: sv2
    // belongs to the appointment, sv3 to the row itself, and the slot has one only when a case
    // inserts it at the placeholder.
    const char* booked = R"({"appointmentSlot":{"id":"s1"%s},"appointment":{"id":"a1","service":{"id":"sv2","name":"X-ray"}},
      "status":"BOOKED","patientId":"p1","service":{"id":"sv3","code":"A01","name":"Dental","price":12000.5},
      "patient":{"id":"p1","nationalityId":"УБ99","contact":[{"phone":"99112233"}]},"id":"x","dateCreated":"2025-01-01"})";
    // The placeholder is replaced as plain text, not by a printf call. An empty argument leaves
    // the slot without a service, and any other argument must begin with a comma to keep the JSON
    // valid.
    const auto read = [&](const char* slotService) {
        std::string text = booked;
        text.replace(text.find("%s"), 2, slotService);
        return SlotWithAppointment::fromJson(Json::parse(text));
    };
    const auto taken = read("");
    ASSERT_TRUE(taken.appointmentSlot && taken.appointmentSlot->service);
    // The slot takes the service of the appointment, sv2, and not the row's own sv3.
    EXPECT_EQ(taken.appointmentSlot->service->id, "sv2");
    // The slot's text starts with the fixed words Service code, as it also does for a service that
    // has a code. The missing price leaves nothing between the label and the currency sign.
    EXPECT_EQ(taken.toJson()["appointmentSlot"]["serviceFull"], "Service code - X-ray \nBase price: ₮");
    const auto own = read(R"(,"service":{"id":"sv1","name":"Own"})");
    // A service that came with the slot is kept. The appointment's service only fills a gap.
    EXPECT_EQ(own.appointmentSlot->service->id, "sv1");

    const Json j = taken.toJson();
    // The id and dateCreated in the input do not appear here: this row has no base keys of its
    // own, so kVoidKeys is not part of the expected list.
    EXPECT_EQ(keysOf(j), (Keys{"appointmentSlot", "appointment", "status", "locationId", "practitionerId", "serviceId",
                               "patientId", "practitioner", "patient", "service", "serviceFull", "patientFull", "location"}));
    // The row's text starts with the code's value, A01, where the slot's text has fixed words.
    EXPECT_EQ(j["serviceFull"], "A01 - Dental \nBase price: 12000.5₮");
    // Name, national id and phone number are joined in that order, each of the first two followed
    // by a space and a line break.
    EXPECT_EQ(j["patientFull"], taken.patient->fullName() + " \nУБ99 \n" + taken.patient->getPhoneNumber());
    const Json none = SlotWithAppointment::fromJson(Json::object()).toJson();
    EXPECT_EQ(none["serviceFull"], "");
    // The separators stay even when there is no patient, while the service text is empty without a
    // service.
    EXPECT_EQ(none["patientFull"], " \n \n");
}

TEST(SchedulingRecords, AQueueTicketWritesItsBaseKeysAndKeepsItsCheckOutAsSent) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // checkOutAt is deliberately an object here and not a date text, so that the test can see
    // whether its shape is kept.
    const Json sent = Json::parse(R"({"id":"q1","voided":false,"creatorUser":{"id":"u"},"priority":3,"status":"WAITING",)"
                                  R"("checkInAt":"2025-03-03T06:05:00.000Z","checkOutAt":{"at":1},"queueId":"r1",)"
                                  R"("queue":{"id":"r1","name":"Room 3","voided":false},"visit":{"id":"v1"},"basedOnId":"q0",)"
                                  R"("organization":{"id":"o1","name":"Surgery"},"lastNote":{"note":"Late"}})");
    const auto q = QueueEntry::fromJson(sent);
    ASSERT_TRUE(q.queue && q.visit && q.organization && q.lastNote && q.creatorUser);
    EXPECT_EQ(q.queue->name, "Room 3");
    EXPECT_EQ(q.lastNote->note, "Late");
    const Json j = q.toJson();
    // The creator, organization and lastNote are read, as the assertions above show, but have no
    // key in the written map.
    EXPECT_EQ(keysOf(j), withBase(kVoidKeys, {"priority", "priorityComment", "checkInAt", "checkOutAt", "status", "queueId",
                                              "patientId", "serviceId", "practitionerId", "locationId", "location",
                                              "practitioner", "paymentStatus", "patient", "pracNameSm", "visitId",
                                              "orderDetailId", "specialityId", "emd", "speciality", "service", "visit",
                                              "queue", "basedOnId"}));
    // Check-in is parsed as a date and moved to local time, unlike check-out on the next line,
    // which comes back exactly as sent.
    EXPECT_EQ(j["checkInAt"], "2025-03-03T14:05:00.000");
    EXPECT_EQ(j["checkOutAt"], Json::parse(R"({"at":1})"));
    EXPECT_EQ(j["queue"], q.queue->toJson());
    // A number, a text that is no date and a list all pass through unchanged, so nothing may parse
    // or check this value on the way.
    for (const char* checkOut : {"17", R"("soon")", "[1,2]"}) {
        const Json value = Json::parse(checkOut);
        EXPECT_EQ(QueueEntry::fromJson(Json{{"checkOutAt", value}}).toJson()["checkOutAt"], value) << checkOut;
    }
    // Text that is not a date gives null for check-in and does not stop the read. A number does
    // stop it, as the table of wrong kinds below shows.
    for (const char* checkIn : {"", "garbage"})
        EXPECT_EQ(QueueEntry::fromJson(Json{{"checkInAt", checkIn}}).toJson()["checkInAt"], nullptr) << checkIn;
}

TEST(SchedulingRecords, TheQueueLineHasSixPiecesWithAnEmptyDate) {
    const auto q = QueueEntry::fromJson(Json::parse(R"({"status":"WAITING","priority":3,"checkInAt":"",)"
                                                    R"("service":{"code":"X1","name":"Consultation"},)"
                                                    R"("practitioner":{"id":"d1","fullName":"Cd Ab"}})"));
    // The pieces are service code, service name, translated status, check-in, practitioner and
    // priority. The empty date still takes its place, which leaves two separators with only a
    // space between them. The status goes through translate here too, so the check holds in
    // whatever language is active.
    EXPECT_EQ(q.toStringLine(), "X1#SPACE# Consultation#SPACE# " + translate("Waiting").toStdString() + "#SPACE# #SPACE# " +
                                    q.practitioner->fullName() + "#SPACE# 3");
}

TEST(SchedulingRecords, QueuesAndNotesReadTheirOwnBaseKeys) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    // In the queue case an unreadable dateChanged becomes null, dateCreated keeps its UTC form
    // despite the local zone, and the creator object does not fill creatorUserId. In the note case
    // a date without a zone only gains its milliseconds.
    test::expectRoundTrips({
        {"queue", test::roundTrip<QueueRoom>,
         R"({"name":"Room 3","dateCreated":"2025-03-03T06:05:00.000Z","dateChanged":"not a date","creatorUser":{"id":"u"},)"
         R"("totalPriority":4,"status":"ACTIVE","baseType":"OUTPATIENT","locationId":"l1"})",
         R"({"id":null,"dateCreated":"2025-03-03T06:05:00.000Z","creatorUserId":null,"dateChanged":null,"modifierUserId":null,)"
         R"("uuid":null,"dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,"name":"Room 3",)"
         R"("locationId":"l1","organizationId":null,"totalPriority":4,"status":"ACTIVE","location":null,"organization":null,)"
         R"("baseType":"OUTPATIENT"})"},
        {"note", test::roundTrip<AppointmentNote>,
         R"({"id":"n1","voided":false,"dateCreated":"2025-03-03T14:05:00","appointmentId":"a1","note":"Өлөн ирнэ","practitionerId":"p1"})",
         R"({"id":"n1","dateCreated":"2025-03-03T14:05:00.000","creatorUserId":null,"dateChanged":null,"modifierUserId":null,)"
         R"("uuid":null,"dateVoided":null,"invalidatorUserId":null,"voidReason":null,"voided":false,"appointmentId":"a1",)"
         R"("note":"Өлөн ирнэ","practitionerId":"p1","practitioner":null})"},
    });
}

TEST(SchedulingRecords, AValueOfTheWrongKindNamesItsKey) {
    using test::roundTrip;
    // Each row gives a label, the reader, the input, then the record, key, expected kind and found
    // value that the error must name. A text that fails to parse as a date is quoted as sent,
    // while a value of the wrong JSON type is named by its kind, such as text or decimal.
    test::expectReadErrors({
        {"slot start", roundTrip<AppointmentSlot>, R"({"startDateTime":"soon"})", "AppointmentSlot", "startDateTime", "date-time", "\"soon\""},
        {"slot voided at", roundTrip<AppointmentSlot>, R"({"dateVoided":"x"})", "AppointmentSlot", "dateVoided", "date-time", "\"x\""},
        {"slot count", roundTrip<AppointmentSlot>, R"({"slotCount":"3"})", "AppointmentSlot", "slotCount", "integer", "text"},
        {"slot service", roundTrip<AppointmentSlot>, R"({"service":"sv1"})", "AppointmentSlot", "service", "object", "text"},
        {"ticket priority", roundTrip<QueueEntry>, R"({"priority":1.5})", "QueueEntry", "priority", "integer", "decimal"},
        {"ticket check-in", roundTrip<QueueEntry>, R"({"checkInAt":5})", "QueueEntry", "checkInAt", "date-time text", "integer"},
        {"queue total", roundTrip<QueueRoom>, R"({"totalPriority":"4"})", "QueueRoom", "totalPriority", "integer", "text"},
        {"note text", roundTrip<AppointmentNote>, R"({"note":1})", "AppointmentNote", "note", "text", "integer"},
        {"row status", roundTrip<SlotWithAppointment>, R"({"status":[]})", "SlotWithAppointment", "status", "text", "list"},
    });
}

TEST(SchedulingRecords, SlotAuditRows) {
    // The array holds the record, then the revision with its id and timestamp, then the action.
    // Both have an id here, and r1 must win over s1 because the row's id is that of the revision.
    const auto row = AppointmentSlotAudit::fromArray(
        Json::parse(R"([{"id":"s1"},{"id":"r1","timestamp":1740981900000},"UPDATE"])"));
    EXPECT_EQ(row.action, "UPDATE");
    EXPECT_EQ(row.id, "r1");
    // The server sends milliseconds and the clock type counts microseconds, hence the factor of
    // 1000.
    EXPECT_EQ(row.timestamp.toEpochMicros(), 1740981900000LL * 1000);
    // In order: no action, an object in place of the array, a timestamp sent as text, a list where
    // the slot belongs, and an action that is a number. An empty slot object is readable by
    // itself, so in the last case the 7 is what fails.
    for (const char* bad : {R"([{"id":"s1"},{"id":"r1","timestamp":1}])", R"({"id":"s1"})",
                            R"([{"id":"s1"},{"timestamp":"1"},"X"])", R"([[],{"timestamp":1},"X"])",
                            R"([{},{"timestamp":1},7])"})
        EXPECT_THROW(AppointmentSlotAudit::fromArray(Json::parse(bad)), RecordReadError) << bad;
}

TEST(SchedulingRecords, AuditRowsOfBothKindsGiveTheirHistoryRowMaps) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const auto slot = AppointmentSlotAudit::fromArray(
        Json::parse(R"([{"id":"s1","status":"DISABLED"},{"id":"r1","timestamp":1740981900000},"MOD"])"));
    const Json slotRow = slot.toJson();
    EXPECT_EQ(keysOf(slotRow), (Keys{"slot", "timeStamp", "action"}));
    // The slot in the history row is the full row map that the slot would write by itself, not the
    // short object that was sent.
    EXPECT_EQ(slotRow["slot"], AppointmentSlot::fromJson(Json::parse(R"({"id":"s1","status":"DISABLED"})")).toJson());
    // Comparing the dumped text also fixes the key order and keeps the timestamp a plain integer.
    // 1740981900000 is 06:05 UTC on 3 March 2025, which is 14:05 in the pinned zone.
    EXPECT_EQ(slotRow["timeStamp"].dump(),
              R"({"id":"r1","timestamp":1740981900000,"convertedTimestamp":"2025-03-03T14:05:00.000"})");
    EXPECT_EQ(slotRow["action"], "MOD");

    const auto booking =
        AppointmentAudit::fromArray(Json::parse(R"([{"id":"a1","status":"BOOKED"},{"timestamp":1700000000000},"ADD"])"));
    const Json bookingRow = booking.toJson();
    // The layout is the same as for slots, except that the record sits under appointment and not
    // under slot.
    EXPECT_EQ(keysOf(bookingRow), (Keys{"appointment", "timeStamp", "action"}));
    EXPECT_EQ(bookingRow["appointment"]["status"], "BOOKED");
    // A revision without an id is accepted and written with null. The timestamp is 22:13:20 UTC on
    // 14 November 2023, so the local date is already the 15th.
    EXPECT_EQ(bookingRow["timeStamp"].dump(),
              R"({"id":null,"timestamp":1700000000000,"convertedTimestamp":"2023-11-15T06:13:20.000"})");
    EXPECT_EQ(bookingRow["action"], "ADD");
}

} // namespace
