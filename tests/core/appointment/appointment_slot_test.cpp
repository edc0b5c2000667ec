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
    EXPECT_EQ(Visit::fromJson(visit).id, "v1");
    EXPECT_EQ(Visit::fromJson(visit).toJson().dump(), visit.dump());
    EXPECT_THROW(Visit::fromJson(Json::array()), RecordReadError);
    EXPECT_EQ(QueueEntry::fromJson(visit).toJson().dump(), visit.dump());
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
