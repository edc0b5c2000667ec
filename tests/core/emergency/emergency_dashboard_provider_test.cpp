// The emergency dashboard's holder: what its searches send, the waiting figures and bed counts it
// derives, the 5-second recompute, and failed searches that empty only their own lists.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/delay_timer.h"
#include "core/base/json.h"
#include "core/emergency/emergency_dashboard_provider.h"
#include "support/server_fixture.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

namespace emergency_dashboard_provider_test {

using his::BedStats;
using his::DateTime;
using his::EmergencyDashboardProvider;
using his::Json;
using his::test::StubReply;
namespace dash = his::emergency_dashboard;

constexpr const char* kCaseSearch = "/emergency/emergency-case/search";
constexpr const char* kLocationSearch = "/main/location/search";
constexpr const char* kBedSearch = "/ipd/bed-patient/search";
constexpr const char* kSpecimenSearch = "/laboratory/specimen/search";
constexpr const char* kAppointmentSearch = "/appointment/appointment/search";
constexpr const char* kQueueSearch = "/queue/queue-entry/search";
constexpr const char* kRadiologySearch = "/radiology/order/search";

// The fixed present of these tests. Ages are counted back from it, so the expected hours do not
// depend on when the tests run.
const DateTime kNow = DateTime::utc(2024, 5, 1, 12, 0, 0);

// Wraps the rows as a search reply. The total equals the number of rows, so the reply describes a
// complete list.
std::string page(const Json& rows) {
    Json out = Json::object();
    out["data"] = rows;
    out["totalCount"] = rows.size();
    return out.dump();
}

// Builds a case that arrived the given number of minutes before kNow: 130 minutes gives 09:50.
// Without a visit id the key is left out altogether, not sent as null.
Json openCase(const std::string& id, std::optional<std::string> visitId, std::int64_t minutesAgo) {
    Json c = Json::object();
    c["id"] = id;
    c["voided"] = false;
    if (visitId) c["visitId"] = *visitId;
    c["status"] = "ARRIVED";
    c["arrivalTime"] = kNow.addSeconds(-minutesAgo * 60).toIsoString();
    return c;
}

class EmergencyDashboardProviderTest : public his::test::ServerFixture {
protected:
    // Gives empty replies to the searches that a test may not care about. The case search has none
    // here, so a test must stub it before it calls open(). A later stub for the same path takes
    // the place of the default.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        for (const char* path : {kSpecimenSearch, kAppointmentSearch, kQueueSearch, kRadiologySearch, kBedSearch})
            stub->on("POST", path, StubReply::json(R"({"data":[]})"));
        stub->on("POST", kLocationSearch, StubReply::json(R"({"data":[]})"));
    }

    // Opens the dashboard and waits until every search has answered.
    void open() {
        // Constructing the holder is enough to start the searches; nothing else is called.
        holder = std::make_unique<EmergencyDashboardProvider>();
        // The radiology search carries the visit ids of the case reply, so it goes out after that
        // reply. Waiting for it first keeps the wait for replies from ending before the visit
        // searches have begun. The count must be exactly 1, so requests of an earlier holder have
        // to be cleared before a wait like this is used again.
        ASSERT_TRUE(his::test::waitFor([this] { return stub->requestsTo("POST", kRadiologySearch).size() == 1; }));
        ASSERT_TRUE(waitForReplies());
    }
    std::vector<Json> bodiesTo(const char* path) const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", path)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }

    // Declared before the holder, so it is destroyed after it and the fixed time holds for the
    // holder's whole life.
    his::ScopedClock clock{kNow};
    std::unique_ptr<EmergencyDashboardProvider> holder;
};

TEST_F(EmergencyDashboardProviderTest, TheSearchesAskForTheOpenCasesThenTheirVisitsAndTheEmergencyBeds) {
    // Two cases share visit v1 and one has no visit, so the list of ids has to deal with both a
    // repeat and a gap.
    stub->on("POST", kCaseSearch,
             StubReply::json(page(Json::array({openCase("c1", "v1", 30), openCase("c2", std::nullopt, 30),
                                               openCase("c3", "v1", 30), openCase("c4", "v2", 30)}))));
    stub->on("POST", kLocationSearch,
             StubReply::json(page(Json::parse(R"([{"id":"L1","name":"Resus"},{"id":"L2","name":"Hall"}])"))));
    open();

    ASSERT_EQ(bodiesTo(kCaseSearch).size(), 1u);
    EXPECT_EQ(bodiesTo(kCaseSearch)[0], Json::parse(R"({
        "filter":[[{"key":"status","operation":"NEQ","value":"DISCHARGED","obj":null}]],
        "range":{"count":10000,"page":0},
        "sort":[{"ascending":false,"name":"dateCreated"}]})"));
    // Each id appears once, in the order first met. The case without a visit adds an empty string,
    // and the second v1 adds nothing.
    EXPECT_EQ(holder->visitIds(), (std::vector<std::string>{"v1", "", "v2"}));

    const Json ids = Json::parse(R"(["v1","","v2"])");
    // The filter term shared by the searches that depend on the cases. The whole id list is the
    // value of one EQ term, so one request serves all the visits.
    const Json visitTerm = {{"key", "visitId"}, {"operation", "EQ"}, {"value", ids}, {"obj", nullptr}};
    const Json listRange = Json::parse(R"({"count":10000,"page":0})");
    const Json newestFirst = Json::parse(R"([{"ascending":false,"name":"dateCreated"}])");

    ASSERT_EQ(bodiesTo(kSpecimenSearch).size(), 1u);
    const Json specimen = bodiesTo(kSpecimenSearch)[0];
    // Two terms with the same key stand in one group. Storing terms by key would let the second
    // replace the first and let confirmed specimens through.
    EXPECT_EQ(specimen["filter"], Json::parse(R"([[
        {"key":"visitId","operation":"EQ","value":["v1","","v2"],"obj":null},
        {"key":"statusId","operation":"NEQ","value":"$confirmed","obj":null},
        {"key":"statusId","operation":"NEQ","value":"$released","obj":null}]])"))
        << "both status terms are kept";
    EXPECT_EQ(specimen["range"], listRange);
    EXPECT_EQ(specimen["sort"], newestFirst);

    // Builds the body expected of both the appointment and the queue search. They differ only in
    // the finished status they exclude; the visit ids are sent twice, under visitId and basedOnId.
    const auto observation = [&](const char* status) {
        Json group = Json::array({visitTerm});
        group.push_back({{"key", "basedOnId"}, {"operation", "EQ"}, {"value", ids}, {"obj", nullptr}});
        group.push_back({{"key", "status"}, {"operation", "NEQ"}, {"value", status}, {"obj", nullptr}});
        Json body = Json::object();
        body["filter"] = Json::array({group});
        body["range"] = listRange;
        body["sort"] = newestFirst;
        return body;
    };
    ASSERT_EQ(bodiesTo(kAppointmentSearch).size(), 1u);
    EXPECT_EQ(bodiesTo(kAppointmentSearch)[0], observation("FULFILLED"));
    ASSERT_EQ(bodiesTo(kQueueSearch).size(), 1u);
    EXPECT_EQ(bodiesTo(kQueueSearch)[0], observation("COMPLETED"));

    ASSERT_EQ(bodiesTo(kRadiologySearch).size(), 1u);
    const Json radiology = bodiesTo(kRadiologySearch)[0];
    // Radiology orders are asked for by visit alone, with no status term, so orders in any state
    // can come back.
    EXPECT_EQ(radiology["filter"], Json::array({Json::array({visitTerm})}));
    EXPECT_EQ(radiology["range"], listRange);

    ASSERT_EQ(bodiesTo(kLocationSearch).size(), 1u);
    EXPECT_EQ(bodiesTo(kLocationSearch)[0]["filter"],
              Json::parse(R"([[{"key":"baseType","operation":"EQ","value":"EMERGENCY","obj":null}]])"));
    EXPECT_EQ(bodiesTo(kLocationSearch)[0]["range"], Json::parse(R"({"count":100,"page":0})"));
    ASSERT_EQ(bodiesTo(kBedSearch).size(), 1u) << "one bed search for the locations";
    // Both location ids go into one term. The beds are told apart afterwards by the locationId
    // each one carries.
    EXPECT_EQ(bodiesTo(kBedSearch)[0]["filter"],
              Json::parse(R"([[{"key":"locationId","operation":"EQ","value":["L1","L2"],"obj":null}]])"));
    EXPECT_EQ(bodiesTo(kBedSearch)[0]["range"], Json::parse(R"({"count":100,"page":0})"));
}

TEST_F(EmergencyDashboardProviderTest, WaitingFiguresFollowTheTableOfCases) {
    // Hours are cut down, not rounded: 59 minutes give 0 and 130 minutes give 2. A missing arrival
    // gives 0, and so does one three hours ahead of the clock, so no case can lower the total.
    EXPECT_EQ(dash::wholeHoursSince(kNow.addSeconds(-59 * 60), kNow), 0);
    EXPECT_EQ(dash::wholeHoursSince(kNow.addSeconds(-130 * 60), kNow), 2);
    EXPECT_EQ(dash::wholeHoursSince(std::nullopt, kNow), 0);
    EXPECT_EQ(dash::wholeHoursSince(kNow.addSeconds(3 * 3600), kNow), 0) << "an arrival ahead of the clock";
    // Minutes are cut the same way: 90 seconds are 1 minute.
    EXPECT_EQ(dash::wholeMinutesSince(kNow.addSeconds(-90), kNow), 1);
    EXPECT_EQ(dash::wholeMinutesSince(std::nullopt, kNow), 0);

    struct Case {
        std::int64_t records, hours;
        const char* perHour;
        const char* average;
    };
    // With no records or no hours both figures are a plain "0", which also covers division by
    // zero. Otherwise the results match rounding up: 3 cases in 7 hours give 3/7, about 0.43,
    // shown as "1.0", and 7/3, about 2.33, shown as "3.0". One-digit results carry ".0", while 12
    // and 150 are shown without a decimal.
    for (const Case& c : {Case{0, 0, "0", "0"}, Case{0, 5, "0", "0"}, Case{3, 7, "1.0", "3.0"},
                          Case{2, 0, "0", "0"}, Case{12, 1, "12", "1.0"}, Case{1, 1, "1.0", "1.0"},
                          Case{150, 1, "150", "1.0"}}) {
        EXPECT_EQ(dash::patientsPerHour(c.records, c.hours), c.perHour) << c.records << " in " << c.hours;
        EXPECT_EQ(dash::averageWait(c.records, c.hours), c.average) << c.records << " in " << c.hours;
    }
}

TEST_F(EmergencyDashboardProviderTest, BedsCountByTheirLocationAndStatus) {
    // The locations are set up first, since counting matches beds to existing entries by
    // locationId.
    std::vector<BedStats> stats(3);
    stats[0].locationId = "L1";
    stats[1].locationId = "L2";
    stats[2].locationId = "L3";
    // Bed b6 names no location and must not be counted anywhere. L3 has no bed and must keep its
    // zeros.
    const Json beds = Json::parse(R"([
        {"id":"b1","voided":false,"locationId":"L1","status":"AVAILABLE"},
        {"id":"b2","voided":false,"locationId":"L1","status":"OCCUPIED"},
        {"id":"b3","voided":false,"locationId":"L1","status":"TEMPORARY"},
        {"id":"b4","voided":false,"locationId":"L1","status":"CLEANING"},
        {"id":"b5","voided":false,"locationId":"L2","status":"OCCUPIED"},
        {"id":"b6","voided":false,"status":"AVAILABLE"}])");
    std::vector<his::BedPatient> read;
    for (const Json& b : beds) read.push_back(his::BedPatient::fromJson(b));
    dash::countBeds(stats, read);
    // The total is 4 while available, occupied and temporary add up to 3. The three figures are
    // therefore not expected to sum to the total.
    EXPECT_EQ(stats[0].total, 4) << "a cleaning bed counts in the total only";
    EXPECT_EQ(stats[0].available, 1);
    EXPECT_EQ(stats[0].occupied, 1);
    EXPECT_EQ(stats[0].temporary, 1);
    // The beds themselves are kept with the figures, including the one being cleaned.
    EXPECT_EQ(stats[0].beds.size(), 4u);
    EXPECT_EQ(stats[1].total, 1);
    EXPECT_EQ(stats[1].occupied, 1);
    EXPECT_EQ(stats[2].total, 0) << "a location without beds";
    EXPECT_EQ(stats[2].occupied, 0);
    EXPECT_EQ(stats[2].available, 0);
}

TEST_F(EmergencyDashboardProviderTest, TheRecomputeAddsTheOpenCasesWholeHoursEveryFiveSeconds) {
    // Set up before the holder is opened, so its recompute timer moves only when the test advances
    // it.
    his::ManualTimers timers;
    DateTime now = kNow;
    // Takes over from the fixture's fixed clock and reads the local variable at each call. Time
    // and timers move separately here: advancing the timers does not change the time, and setting
    // the time does not fire a timer.
    const his::ScopedClock stepping([&now] { return now; });
    // The ages are chosen near hour limits: 130 minutes count 2 hours, 59 count 0 and 300 count 5.
    // Whole hours are taken per case before adding; the summed 489 minutes would give 8.
    stub->on("POST", kCaseSearch, StubReply::json(page(Json::array(
                                      {openCase("c1", "v1", 130), openCase("c2", "v2", 59), openCase("c3", "v3", 300)}))));
    stub->on("POST", kLocationSearch, StubReply::json(page(Json::parse(R"([{"id":"L1","name":"Resus"}])"))));
    stub->on("POST", kBedSearch, StubReply::json(page(Json::parse(R"([{"id":"b1","voided":false,"locationId":"L1","status":"OCCUPIED"}])"))));
    open();

    EXPECT_EQ(holder->cases().size(), 3u);
    EXPECT_EQ(holder->totalWaitingHours(), 7) << "2 + 0 + 5";
    EXPECT_EQ(dash::patientsPerHour(3, holder->totalWaitingHours()), "1.0");
    EXPECT_EQ(dash::averageWait(3, holder->totalWaitingHours()), "3.0");
    EXPECT_TRUE(holder->isRecomputing());
    ASSERT_EQ(holder->bedStats().size(), 1u);
    EXPECT_EQ(holder->bedStats()[0].locationName, "Resus");
    EXPECT_EQ(holder->bedStats()[0].occupied, 1);

    // The slot driven directly, then by the timer.
    now = kNow.addSeconds(60);
    holder->timeCalculate();
    EXPECT_EQ(holder->totalWaitingHours(), 8) << "the 59-minute case passed its first hour";
    // Now the ages are 181, 110 and 351 minutes, which gives 3 + 1 + 5 = 9. The figure must not
    // show this until the timer fires.
    now = kNow.addSeconds(51 * 60);
    // After four seconds the old total still stands although the clock has moved. The fifth second
    // brings the recompute.
    timers.advance(std::chrono::seconds(4));
    EXPECT_EQ(holder->totalWaitingHours(), 8);
    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(holder->totalWaitingHours(), 9);

    // Destroying the holder must also take its timer away, or the timer would later fire for an
    // object that is gone.
    holder.reset();
    EXPECT_EQ(timers.active(), 0) << "the recompute stops with the screen";
}

TEST_F(EmergencyDashboardProviderTest, AFailedCaseSearchLeavesEmptyFiguresAndStartsNoTimer) {
    his::ManualTimers timers;
    // Only the case search fails. open() still succeeds, because the visit searches are sent even
    // when there are no cases.
    stub->on("POST", kCaseSearch, StubReply::json(R"({"message":"down"})", 500));
    open();
    EXPECT_TRUE(holder->cases().empty());
    EXPECT_TRUE(holder->visitIds().empty());
    EXPECT_EQ(holder->totalWaitingHours(), 0);
    EXPECT_FALSE(holder->isRecomputing());
    EXPECT_EQ(timers.active(), 0);
    // The id list is an empty array, not a missing term, so the specimen search stays limited to
    // visits.
    EXPECT_EQ(bodiesTo(kSpecimenSearch)[0]["filter"][0][0]["value"], Json::array()) << "the others ask for no visit";
    EXPECT_EQ(dash::patientsPerHour(0, 0), "0");
}

TEST_F(EmergencyDashboardProviderTest, EachFailedSearchEmptiesOnlyItsOwnList) {
    // One good case gives the visit searches an id. Failures then alternate with good replies, so
    // a failure that spread to another list would show.
    stub->on("POST", kCaseSearch, StubReply::json(page(Json::array({openCase("c1", "v1", 30)}))));
    stub->on("POST", kSpecimenSearch, StubReply::json(R"({"message":"down"})", 500));
    stub->on("POST", kAppointmentSearch, StubReply::json(page(Json::parse(R"([{"id":"a1","visitId":"v1"}])"))));
    stub->on("POST", kQueueSearch, StubReply::json(R"({"message":"down"})", 500));
    stub->on("POST", kRadiologySearch, StubReply::json(page(Json::parse(R"([{"id":"r1","visitId":"v1"}])"))));
    stub->on("POST", kLocationSearch, StubReply::json(page(Json::parse(R"([{"id":"L1","name":"Resus"}])"))));
    stub->on("POST", kBedSearch, StubReply::json(R"({"message":"down"})", 500));
    open();
    EXPECT_TRUE(holder->specimens().empty());
    ASSERT_EQ(holder->appointments().size(), 1u);
    EXPECT_TRUE(holder->queueEntries().empty());
    ASSERT_EQ(holder->radiologyOrders().size(), 1u);
    ASSERT_EQ(holder->bedStats().size(), 1u) << "the location stays with zero beds";
    EXPECT_EQ(holder->bedStats()[0].total, 0);

    // A failed location search sends no bed search.
    stub->clearRequests();
    stub->on("POST", kLocationSearch, StubReply::json(R"({"message":"down"})", 500));
    // The new holder is built before the assignment destroys the old one. Its searches run from
    // the start with the failing location reply in place.
    holder = std::make_unique<EmergencyDashboardProvider>();
    ASSERT_TRUE(his::test::waitFor([this] { return stub->requestsTo("POST", kRadiologySearch).size() == 1; }));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(holder->bedStats().empty());
    // Without location ids there is nothing to ask beds for. The radiology request awaited above
    // shows that the failure did not hold up the other searches.
    EXPECT_TRUE(stub->requestsTo("POST", kBedSearch).empty());
}

} // namespace emergency_dashboard_provider_test
