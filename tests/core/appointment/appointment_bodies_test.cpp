/*
 * Checks the JSON written for appointments and queue entries, and the reading of the daily patient
 * counts. Bodies are built by constructor or by setting members, written with toJson, and then
 * compared by key order, by number of nulls or as the whole text. Key order counts in these
 * comparisons, so moving a key in a body breaks them even when its values stay right. The cases
 * that write times pin the zone first, so their expected texts do not depend on the machine.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/schema.h"
#include "core/appointment/appointment_bodies.h"
#include "support/record_keys.h"
#include "support/time_zone.h"

using namespace his;
using his::test::keysOf;
using his::test::ScopedTimeZone;

namespace {

// Iterating a JSON object visits its values, and each null adds 1 because a bool converts to 0 or
// 1. Nested values are not looked into.
int nullCount(const Json& j) {
    int n = 0;
    for (const auto& v : j) n += v.is_null();
    return n;
}

TEST(AppointmentBodies, CreateBodyAppointmentWritesTwentyOneKeys) {
    // Pinned for as long as tz lives, so it has to stand before the first DateTime::local.
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    CreateBodyAppointment b("slot-1", DateTime::local(2025, 3, 3, 14, 5), true, "loc-1", nullptr, "p1", "s1",
                            "CONSULTATION", "sp1");
    // Of the 21 keys, 8 carry a value here: the patient, slot, time, service, service type,
    // speciality, emd and location.
    const Json j = b.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"patientId", "appointmentSlotId", "dateTime", "practitionerId",
                                                   "checkInTime", "duration", "purpose", "description", "comments",
                                                   "orderId", "serviceId", "equipmentId", "isOnline", "serviceType",
                                                   "status", "specialityId", "emd", "parentVisitId", "basedOnId",
                                                   "externalHospitalId", "locationId"}));
    EXPECT_EQ(j["dateTime"], "2025-03-03T14:05:00.000");
    EXPECT_EQ(j["emd"], true);
    EXPECT_EQ(nullCount(j), 13);  // ten always-null keys and three optional ones left empty
    // The three trailing arguments fill the description, the outside hospital and isOnline, so the
    // nulls drop from 13 to 10. The last one is false, which is still written as a value and not
    // counted as null.
    CreateBodyAppointment full("slot-1", DateTime::local(2025, 3, 3), false, "loc-1", nullptr, "p1", "s1", "LAB",
                               "sp1", "first visit", "h9", false);
    EXPECT_EQ(nullCount(full.toJson()), 10);
}

TEST(AppointmentBodies, QueueBody) {
    ScopedTimeZone tz("Asia/Ulaanbaatar");
    CreateBodyAppointmentQueue q(DateTime::local(2025, 3, 3, 9), false, "loc", nullptr, "p1", "pr1", "q1", "s1", "sp");
    // Comparing the dumped text checks key order, values and nulls at once. The empty
    // priorityComment is written as an empty string, while the missing parent visit is null.
    EXPECT_EQ(q.toJson().dump(),
              R"({"queueId":"q1","patientId":"p1","practitionerId":"pr1","serviceId":"s1","priorityComment":"",)"
              R"("checkInAt":"2025-03-03T09:00:00.000","specialityId":"sp","parentVisitId":null,"emd":false,)"
              R"("basedOnId":null,"locationId":"loc"})");
}

TEST(AppointmentBodies, SmallBodiesKeysInOrder) {
    UpdateBodyAppointment u;
    u.status = "ARRIVED";
    UpdateBodyQueueEntry e;
    e.status = "BOOKED";
    struct Case {
        const char* name;
        Json written;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"update", u.toJson(),
         {"patientId", "practitionerId", "status", "description", "dateTime", "serviceId", "comments", "purpose",
          "orderId", "appointmentSlotId", "checkInTime", "duration", "equipmentId"}},
        {"note", CreateBodyAppointmentNote("a1", "late", "pr1").toJson(), {"appointmentId", "note", "practitionerId"}},
        {"cancel", CreateBodyCancelAppointment("a1", "ill").toJson(), {"appointmentId", "cancellationReason"}},
        {"transfer", CreateBodyAppointmentTransfer("a1", "s2", "moved").toJson(),
         {"appointmentId", "transferToSlotId", "description"}},
        {"slot disable", CreateBodySlotDisable("holiday").toJson(), {"reason"}},
        {"queue entry", e.toJson(),
         {"queueId", "patientId", "priority", "priorityComment", "status", "practitionerId", "locationId",
          "checkInAt"}},
    };
    for (const auto& c : cases) EXPECT_EQ(keysOf(c.written), c.keys) << c.name;
    EXPECT_EQ(u.toJson()["status"], "ARRIVED");
    // With one of the 13 members set, the other 12 keys are still written, as nulls, and not left
    // out.
    EXPECT_EQ(nullCount(u.toJson()), 12);
}

TEST(DailyAppointmentPatientCount, Defaults) {
    const auto only = DailyAppointmentPatientCount::fromJson(Json::parse(R"({"appointments":12})"));
    EXPECT_EQ(only.appointments, 12);
    // The two patient totals stay unset when the reply lacks them, so a missing total can be told
    // from 0; confirmed and cancelled fall back to 0 instead.
    EXPECT_FALSE(only.totalPatients);
    EXPECT_FALSE(only.newPatients);
    EXPECT_EQ(only.confirmed, 0);
    EXPECT_EQ(only.cancelled, 0);
    const auto full = DailyAppointmentPatientCount::fromJson(Json::parse(
        R"({"appointments":12,"totalPatients":10,"newPatients":3,"confirmed":8,"cancelled":null})"));
    EXPECT_EQ(full.confirmed, 8);
    // An explicit null reads the same as a missing key.
    EXPECT_EQ(full.cancelled, 0);
    // A fraction is refused and not cut down to 1.
    EXPECT_THROW(DailyAppointmentPatientCount::fromJson(Json::parse(R"({"appointments":1.5})")), RecordReadError);
}

} // namespace
