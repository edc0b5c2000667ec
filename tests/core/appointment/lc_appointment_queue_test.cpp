// The work-list row: which statuses can be called, and the map the table reads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/appointment/lc_appointment_queue.h"
#include "support/time_zone.h"

namespace his {
namespace {

// The JSON passes through two steps, the record's own fromJson and then LcAppointmentQueue::of, so
// a row in these tests shows what survives both. queueRow does the same from a QueueEntry.
LcAppointmentQueue appointmentRow(const char* json) { return LcAppointmentQueue::of(Appointment::fromJson(Json::parse(json))); }
LcAppointmentQueue queueRow(const char* json) { return LcAppointmentQueue::of(QueueEntry::fromJson(Json::parse(json))); }

// canCall works by refusal: the eight statuses marked false block a call, and whatever else
// arrives is callable, including no status, empty text and the unknown "ARCHIVED". The match is on
// exact case, so "CALLING" is refused while "calling" passes.
TEST(LcAppointmentQueue, CanCallOverEveryStatus) {
    struct Case {
        std::optional<std::string> status;
        bool callable;
    } cases[] = {
        {"BOOKED", true},      {"ARRIVED", true},     {std::nullopt, true},      {"BOOKING", false},
        {"CALLING", false},    {"IN_SERVICE", false}, {"FULFILLED", false},      {"CANCELLED", false},
        {"POSTPONED", false},  {"COMPLETED", false},  {"ENTERED_IN_ERROR", false}, {"calling", true},
        {"ARCHIVED", true},    {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.value_or("(none)"));
        LcAppointmentQueue row = queueRow(R"({"id":"q1"})");
        // Set on the finished row rather than in the JSON, so that canCall is tested apart from
        // the reading of statuses.
        row.status = c.status;
        EXPECT_EQ(row.canCall(), c.callable);
    }
}

// An appointment shows its slot's start as local date and time and ignores its priority; 01:30 UTC
// becomes 09:30 at the zone's +8 hours. Without a start it shows empty text. A queue entry shows
// its check-in day and priority around " / ", and the separator stays when either half is missing.
TEST(LcAppointmentQueue, DateOrPriorityOfSlotsAndQueueEntries) {
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    struct Case {
        LcAppointmentQueue row;
        const char* shown;
    } cases[] = {
        {appointmentRow(R"({"id":"a1","appointmentSlot":{"startDateTime":"2025-05-02T01:30:00.000Z"},"priority":7})"),
         "2025-05-02 09:30"},
        {appointmentRow(R"({"id":"a2","priority":7})"), ""},
        {appointmentRow(R"({"id":"a3","appointmentSlot":{"id":"s1"}})"), ""},
        {queueRow(R"({"id":"q1","checkInAt":"2025-05-02T01:30:00.000Z","priority":3})"), "2025-05-02 / 3"},
        {queueRow(R"({"id":"q2","priority":3})"), " / 3"},
        {queueRow(R"({"id":"q3","checkInAt":"2025-05-02T01:30:00.000Z"})"), "2025-05-02 / "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.id);
        EXPECT_EQ(c.row.toJson()["dateOrPriority"], c.shown);
    }
}

TEST(LcAppointmentQueue, TheRowKeysAreSetOverTheSourceMap) {
    const auto appointment = appointmentRow(
        R"({"id":"a1","status":"BOOKED","visitId":"v1","emd":true,"patient":{"id":"p1"},"service":{"id":"s1","name":"Heart"}})");
    EXPECT_EQ(appointment.itemType, "Appointment");
    EXPECT_TRUE(appointment.emd);
    const Json map = appointment.toJson();
    EXPECT_EQ(map["id"], "a1");
    EXPECT_EQ(map["visitId"], "v1");
    EXPECT_EQ(map["itemType"], "Appointment");
    EXPECT_EQ(map["emd"], true);
    EXPECT_EQ(map["status"], "BOOKED");
    EXPECT_EQ(map["service"]["name"], "Heart");
    EXPECT_EQ(map["patient"]["id"], "p1");

    // A queue entry writes its own keys; what it lacks is written plainly.
    const auto entry = queueRow(R"({"room":"R2","priority":1})");
    const Json queue = entry.toJson();
    EXPECT_EQ(queue["priority"], 1);
    EXPECT_FALSE(queue.contains("room"));
    EXPECT_EQ(queue["id"], "");
    EXPECT_TRUE(queue["visitId"].is_null());
    EXPECT_TRUE(queue["status"].is_null());
    EXPECT_EQ(queue["emd"], false);
    EXPECT_EQ(queue["itemType"], "Queue");
    // The two fields fail differently: a priority of the wrong kind rejects the whole entry, while
    // an unreadable check-in time only leaves checkInAt empty.
    EXPECT_THROW(QueueEntry::fromJson(Json::parse(R"({"priority":"high"})")), RecordReadError);
    EXPECT_FALSE(QueueEntry::fromJson(Json::parse(R"({"checkInAt":"soon"})")).checkInAt);
}

} // namespace
} // namespace his
