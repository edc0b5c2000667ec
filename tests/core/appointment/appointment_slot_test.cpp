#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/appointment/appointment_slot.h"
#include "core/reception/visit.h"
#include "support/time_zone.h"

using namespace his;
using his::test::ScopedTimeZone;

namespace {

TEST(NeighbourRecords, KeepTheirObjectWhole) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Json slot = Json::parse(R"({"id":"s1","startDateTime":"2025-03-03T06:05:00.000Z","status":"FREE","x":[1]})");
    const auto s = AppointmentSlot::fromJson(slot);
    ASSERT_TRUE(s.startDateTime);
    EXPECT_FALSE(s.startDateTime->isUtc());
    EXPECT_EQ(s.startDateTime->hour(), 14);
    EXPECT_EQ(s.toJson().dump(), slot.dump());
    EXPECT_FALSE(AppointmentSlot::fromJson(Json::object()).startDateTime);
    EXPECT_THROW(AppointmentSlot::fromJson(Json::parse(R"({"startDateTime":"soon"})")), RecordReadError);

    const Json note = Json::parse(R"({"id":"n1","appointmentId":"a1","note":"Өлөн ирнэ","practitionerId":"p1"})");
    EXPECT_EQ(AppointmentNote::fromJson(note).note, "Өлөн ирнэ");
    EXPECT_EQ(AppointmentNote::fromJson(note).toJson().dump(), note.dump());
    EXPECT_THROW(AppointmentNote::fromJson(Json::parse(R"({"note":1})")), RecordReadError);

    const Json visit = Json::parse(R"({"id":"v1","status":"IN_PROGRESS"})");
    EXPECT_EQ(QueueEntry::fromJson(visit).toJson().dump(), visit.dump());
}

TEST(NeighbourRecords, SlotsAndQueueEntriesReadTheKeysTheScreensUse) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    const Json slot = Json::parse(R"({"id":"s1","startDateTime":"2025-03-03T06:05:00.000Z",)"
                                  R"("endDateTime":"2025-03-03T06:35:00.000Z","slotCount":3,"status":"ACTIVE",)"
                                  R"("practitionerId":"d1","locationId":"l1","equipmentId":null,"activeSlotCount":2,)"
                                  R"("serviceId":"sv1","specialityId":"sp1","reason":"","service":{"id":"sv1"}})");
    const auto s = AppointmentSlot::fromJson(slot);
    EXPECT_EQ(s.id, "s1");
    ASSERT_TRUE(s.endDateTime);
    EXPECT_EQ(s.endDateTime->minute(), 35);
    EXPECT_EQ(s.slotCount, 3);
    EXPECT_EQ(s.activeSlotCount, 2);
    EXPECT_EQ(s.status, "ACTIVE");
    EXPECT_EQ(s.practitionerId, "d1");
    EXPECT_FALSE(s.equipmentId);
    EXPECT_EQ(s.serviceId, "sv1");
    EXPECT_EQ(s.toJson().dump(), slot.dump());

    const Json entry = Json::parse(R"({"id":"q1","status":"WAITING","service":{"id":"sv1","code":"S1","name":"Dental"},)"
                                   R"("practitioner":{"id":"d1","name":[{"firstName":"Bat","lastName":"Dorj"}]},"x":1})");
    const auto q = QueueEntry::fromJson(entry);
    ASSERT_TRUE(q.service && q.practitioner);
    EXPECT_EQ(q.service->code, "S1");
    EXPECT_EQ(q.practitioner->id, "d1");
    EXPECT_EQ(q.toJson().dump(), entry.dump());

    for (const char* json : {R"({"id":1})", R"({"endDateTime":"soon"})", R"({"slotCount":"3"})",
                             R"({"status":false})", R"({"reason":[]})"})
        EXPECT_THROW(AppointmentSlot::fromJson(Json::parse(json)), RecordReadError) << json;
    for (const char* json : {R"({"service":"sv1"})", R"({"service":{"code":1}})", R"({"practitioner":[]})"})
        EXPECT_THROW(QueueEntry::fromJson(Json::parse(json)), RecordReadError) << json;
}

TEST(NeighbourRecords, SlotAuditRows) {
    const auto row = AppointmentSlotAudit::fromArray(
        Json::parse(R"([{"id":"s1"},{"id":"r1","timestamp":1740981900000},"UPDATE"])"));
    EXPECT_EQ(row.action, "UPDATE");
    EXPECT_EQ(row.id, "r1");
    EXPECT_EQ(row.timestamp.toEpochMicros(), 1740981900000LL * 1000);
    for (const char* bad : {R"([{"id":"s1"},{"id":"r1","timestamp":1}])", R"({"id":"s1"})",
                            R"([{"id":"s1"},{"timestamp":"1"},"X"])", R"([[],{"timestamp":1},"X"])",
                            R"([{},{"timestamp":1},7])"})
        EXPECT_THROW(AppointmentSlotAudit::fromArray(Json::parse(bad)), RecordReadError) << bad;
}

} // namespace
