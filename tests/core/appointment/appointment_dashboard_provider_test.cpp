// The appointment dashboard's holder: the four loads of a day as they cross the wire, a step of
// the day while the old day's answers are still coming, and the countings over the answers.
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/appointment/appointment_dashboard_provider.h"
#include "core/base/clock.h"
#include "support/filter_line.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::StubReply;

namespace {

// Ends in a slash because the day is part of the path; the tests append the date to it.
constexpr const char* kDashboardCounts = "/appointment/dashboard/daily-appointment-patient-count/";
constexpr const char* kDashboardAppointments = "/appointment/appointment/search";
constexpr const char* kDashboardSlots = "/appointment/appointment-slot/search";
constexpr const char* kDashboardQueue = "/queue/queue-entry/search";

// Takes the rows already joined by commas, without brackets. An empty string gives a page with no
// rows, not an error.
std::string dashboardPage(const std::string& rows) { return R"({"data":[)" + rows + "]}"; }

class AppointmentDashboardProviderTest : public test::ServerFixture {
protected:
    // The provider opens on the clock's day, so the answers for 2024-05-01 are the ones its first
    // loads meet.
    ScopedClock clock{DateTime::local(2024, 5, 1, 8, 0)};

    // Has to run before open(), since building the provider already sends its loads. Calling it
    // again replaces the answers for the next provider.
    void answerAll(const std::string& appointments, const std::string& slotRows, const std::string& queue) {
        stub->on("GET", std::string(kDashboardCounts) + "2024-05-01",
                 StubReply::json(R"({"appointments":7,"totalPatients":5,"newPatients":2,"confirmed":3,"cancelled":1})"));
        stub->on("POST", kDashboardAppointments, StubReply::json(dashboardPage(appointments)));
        stub->on("POST", kDashboardSlots, StubReply::json(dashboardPage(slotRows)));
        stub->on("POST", kDashboardQueue, StubReply::json(dashboardPage(queue)));
    }
    // Building the provider starts the loads, and the wait lets them finish, so the caller gets a
    // settled provider. The check is an EXPECT because a fatal assertion cannot stand in a
    // function that returns a value.
    std::unique_ptr<AppointmentDashboardProvider> open() {
        auto provider = std::make_unique<AppointmentDashboardProvider>();
        EXPECT_TRUE(waitForReplies());
        return provider;
    }
    std::string line(const char* path, std::size_t index = 0) {
        const auto sent = stub->requestsTo("POST", path);
        return index < sent.size() ? test::filterLine(Json::parse(sent[index].body)) : "none";
    }
};

TEST_F(AppointmentDashboardProviderTest, TheLoadsOfTheDayCrossTheWire) {
    answerAll(R"({"id":"a1","status":"BOOKED"})", "", "");
    auto provider = open();
    ASSERT_EQ(stub->requestsTo("GET", std::string(kDashboardCounts) + "2024-05-01").size(), 1u);
    EXPECT_EQ(line(kDashboardAppointments), "dateTime DATE 2024-05-01 #100000");
    EXPECT_EQ(line(kDashboardSlots), "startDateTime DATE 2024-05-01 #100000");
    // The queue search is limited to 1000, unlike the 100000 of the two searches above.
    EXPECT_EQ(line(kDashboardQueue), "checkInAt DATE 2024-05-01 #1000");
    // The slot search goes out once the appointments have answered.
    const auto all = stub->requests();
    // The size of the list stands for "not found". The first appointment search is compared with
    // the last slot search, so no slot search may come before the appointments were asked for.
    std::size_t appointmentAt = all.size(), slotAt = all.size();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].path == kDashboardAppointments && appointmentAt == all.size()) appointmentAt = i;
        if (all[i].path == kDashboardSlots) slotAt = i;
    }
    EXPECT_LT(appointmentAt, slotAt);
    EXPECT_FALSE(provider->loading());
    // The counts are optional, so they are checked for presence before they are read.
    ASSERT_TRUE(provider->counts());
    EXPECT_EQ(provider->counts()->appointments, 7);
    EXPECT_EQ(provider->counts()->cancelled, 1);
    EXPECT_EQ(provider->appointments().size(), 1u);
}

TEST_F(AppointmentDashboardProviderTest, FailedLoadsLeaveTheirPartEmptyAndTheSlotsUnasked) {
    // No answer is registered for the slot search, because a failed appointment load must end that
    // chain before the slots are asked for.
    stub->on("GET", std::string(kDashboardCounts) + "2024-05-01", StubReply::json(R"({"message":"no"})", 500));
    stub->on("POST", kDashboardAppointments, StubReply::json(R"({"message":"no"})", 500));
    stub->on("POST", kDashboardQueue, StubReply::json(R"({"message":"no"})", 500));
    auto provider = open();
    EXPECT_FALSE(provider->loading()) << "the placeholder goes whether or not the counts came";
    EXPECT_FALSE(provider->counts());
    EXPECT_TRUE(stub->requestsTo("POST", kDashboardSlots).empty());
    EXPECT_TRUE(provider->practitionerCounts().empty());
}

TEST_F(AppointmentDashboardProviderTest, AStepWhileTheOldDayIsInFlightCountsOnlyTheNewDay) {
    // The day stands in the path for the counts and in the body for the searches, so both places
    // are looked at.
    const auto dayOf = [](const test::RecordedRequest& r) {
        return r.body.find("2024-05-01") != std::string::npos || r.path.find("2024-05-01") != std::string::npos;
    };
    // Builds an answer that depends on the day asked for: the old day's rows come 300 ms late, the
    // other day's at once. The texts are captured by value because the handler runs long after
    // this call has returned.
    const auto reply = [dayOf](std::string oldDay, std::string newDay) {
        return [dayOf, oldDay, newDay](const test::RecordedRequest& r) {
            if (!dayOf(r)) return StubReply::json(newDay);
            StubReply late = StubReply::json(oldDay);
            late.delay = std::chrono::milliseconds(300);
            return late;
        };
    };
    // The old day's rows are chosen to leave traces: two cancellations with the reason "old" and a
    // practitioner with a slot and a queue entry. Any late answer that was counted would add a row
    // below.
    const std::string cancelled = R"({"id":"x","status":"CANCELLED","cancellationReason":"old"})";
    const std::string doctor = R"("practitioner":{"id":"p1","voided":false})";
    stub->on("GET", std::string(kDashboardCounts) + "2024-05-01", reply(R"({"appointments":9})", "{}"));
    stub->on("GET", std::string(kDashboardCounts) + "2024-05-02", StubReply::json(R"({"appointments":2})"));
    stub->on("POST", kDashboardAppointments,
             reply(dashboardPage(cancelled + "," + cancelled), dashboardPage(R"({"id":"y","status":"CANCELLED","cancellationReason":"new"})")));
    stub->on("POST", kDashboardSlots, reply(dashboardPage("{\"id\":\"s\"," + doctor + "}"), dashboardPage("")));
    stub->on("POST", kDashboardQueue,
             reply(dashboardPage(R"({"id":"q","practitionerId":"p1",)" + doctor + R"(,"queueId":"r","queue":{"id":"r","totalPriority":5}})"),
                   dashboardPage("")));
    // addDate() follows directly, with no waiting in between, so the loads begun by the
    // constructor are still open when the day changes.
    AppointmentDashboardProvider provider;
    provider.addDate();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(provider.currentDate().toDateString(), "2024-05-02");
    ASSERT_TRUE(provider.counts());
    EXPECT_EQ(provider.counts()->appointments, 2);
    // Exactly one row, with the new day's reason: the late rows were neither added to the new ones
    // nor put in their place.
    ASSERT_EQ(provider.cancelledCounts().size(), 1u);
    EXPECT_EQ(provider.cancelledCounts()[0].reason, "new");
    EXPECT_TRUE(provider.practitionerCounts().empty()) << "the old day's queue entries are not counted";
    // Two connections: the requests may reach the server in either order.
    const std::set<std::string> sent{line(kDashboardAppointments, 0), line(kDashboardAppointments, 1)};
    EXPECT_TRUE(sent.contains("dateTime DATE 2024-05-02 #100000"));
    provider.subtractDate();
    EXPECT_EQ(provider.currentDate().toDateString(), "2024-05-01");
    // Checked before waiting: the step itself drops the old counts, so they are never shown under
    // the new date.
    EXPECT_FALSE(provider.counts()) << "a step clears the numbers";
    // Lets the loads begun by the last step finish before the provider goes out of scope.
    ASSERT_TRUE(waitForReplies());
}

TEST_F(AppointmentDashboardProviderTest, TheCountingsOverTheAnswers) {
    struct Case {
        const char* name;
        std::string appointments, slotRows, queue;
        // Returns void, so a check may use ASSERT; a failure ends that check only, and the loop
        // goes on with the next case.
        std::function<void(const AppointmentDashboardProvider&)> check;
    };
    const std::string p1 = R"({"id":"p1","voided":false})";
    const std::vector<Case> cases = {
        {"two cancelled without reason and one with",
         R"({"id":"1","status":"CANCELLED"},{"id":"2","status":"CANCELLED","cancellationReason":"Late"},)"
         R"({"id":"3","status":"CANCELLED"},{"id":"4","status":"BOOKED"})",
         "", "",
         [](const AppointmentDashboardProvider& p) {
             // Cancellations are grouped by reason, and a missing reason counts as the empty one:
             // rows 1 and 3 make two, row 2 makes one "Late". The booked row is not counted.
             ASSERT_EQ(p.cancelledCounts().size(), 2u);
             EXPECT_EQ(p.cancelledCounts()[0].toJson().dump(), R"({"reason":"","count":2})");
             EXPECT_EQ(p.cancelledCounts()[1].toJson().dump(), R"({"reason":"Late","count":1})");
         }},
        {"a practitioner with slots only", "",
         R"({"id":"s1","practitioner":)" + p1 + R"(},{"id":"s2","practitioner":)" + p1 + "}", "",
         [](const AppointmentDashboardProvider& p) {
             ASSERT_EQ(p.practitionerCounts().size(), 1u);
             const auto& row = p.practitionerCounts()[0];
             EXPECT_EQ(row.slotCount, 2);
             // With no appointments the totals are unset, not zero, although the slots alone
             // already make a row for the practitioner.
             EXPECT_FALSE(row.total);
             EXPECT_FALSE(row.fulfilled);
             EXPECT_EQ(row.total.value_or(0), 0) << "shown as 0";
         }},
        {"two rooms with 20 and 30 places", "", "",
         R"({"id":"q1","practitionerId":"p1","practitioner":)" + p1 + R"(,"queueId":"r1","queue":{"id":"r1","totalPriority":20}},)"
         R"({"id":"q2","practitionerId":"p1","queueId":"r1","queue":{"id":"r1","totalPriority":20}},)"
         R"({"id":"q3","practitionerId":"p1","queueId":"r2","queue":{"id":"r2","totalPriority":30}},)"
         R"({"id":"q4","queueId":"r3","queue":{"id":"r3","totalPriority":99}},)"
         R"({"id":"q5","practitionerId":"p2","queueId":"r3","queue":{"id":"r3","totalPriority":99}})",
         [](const AppointmentDashboardProvider& p) {
             // q1 brings the record of p1, and q2 and q3 join it by id alone. q4 names nobody, and
             // q5 names p2 without a record, so neither makes a row.
             ASSERT_EQ(p.practitionerCounts().size(), 1u) << "entries without a practitioner record make no row";
             EXPECT_EQ(p.practitionerCounts()[0].queueCount, 3);
             // Each room counts once, however many entries it has: r1 is named twice but adds 20
             // once, and r2 adds 30, which makes 50. The 99 of r3 belongs to the entries without a
             // row.
             EXPECT_EQ(p.practitionerCounts()[0].queueCapacity, 50);
         }},
        {"locations without a parent are left out of the wards",
         R"({"id":"1","status":"FULFILLED","practitioner":)" + p1 +
             R"(,"location":{"id":"l1","parentId":"w1","parentLocation":{"id":"w1","name":"Ward A"}}},)"
             R"({"id":"2","status":"BOOKED","practitioner":)" + p1 +
             R"(,"location":{"id":"l2","parentId":"w1","parentLocation":{"id":"w1","name":"Ward A"}}},)"
             R"({"id":"3","status":"BOOKED","location":{"id":"l3"}})",
         "", "",
         [](const AppointmentDashboardProvider& p) {
             ASSERT_EQ(p.wardCounts().size(), 1u);
             // Counted by parent location: l1 and l2 are different rooms, but both lie in w1, so
             // the ward has 2.
             EXPECT_EQ(p.wardCounts()[0].count, 2);
             ASSERT_TRUE(p.wardCounts()[0].ward);
             EXPECT_EQ(p.wardCounts()[0].ward->name, "Ward A");
             ASSERT_EQ(p.practitionerCounts().size(), 1u);
             // The third appointment has no practitioner, so it adds nothing here: two in total,
             // one of them fulfilled.
             EXPECT_EQ(p.practitionerCounts()[0].total, 2);
             EXPECT_EQ(p.practitionerCounts()[0].fulfilled, 1);
             EXPECT_TRUE(p.cancelledCounts().empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answers must be in place before open() builds the provider. A new provider for each
        // case keeps the countings of one from reaching the next.
        answerAll(c.appointments, c.slotRows, c.queue);
        auto provider = open();
        c.check(*provider);
    }
}

} // namespace
