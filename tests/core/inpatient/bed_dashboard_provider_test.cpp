// The bed dashboard's holder: the counters and indicators of a period on the wire, the admitted
// and discharged lists with the admitted patients' age groups, and the sample weekly figures.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/directory/location.h"
#include "core/inpatient/bed_dashboard_provider.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

namespace bed_dashboard_provider_test {

using namespace his;
using his::test::StubReply;

constexpr const char* kCounts = "/ipd/bed/bedSlotCountById";
constexpr const char* kAdmissions = "/ipd/admission/search";
constexpr const char* kRate = "/ipd/dashboard/bed-turnover-rate";
constexpr const char* kInterval = "/ipd/dashboard/bed-turnover-interval";
constexpr const char* kStay = "/ipd/dashboard/average-length-of-stay";
constexpr const char* kOccupancy = "/ipd/dashboard/bed-occupancy-rate";

// The id is what the requests must carry as "locationId".
Location ward() {
    Location w;
    w.id = "w1";
    w.name = "Ward 1";
    return w;
}

// The age sits on the optional patient, so a patient has to be created before the age can be set;
// an age of nullopt still leaves a patient there.
Admission aged(std::optional<std::int64_t> age) {
    Admission a;
    a.patient = Patient();
    a.patient->age = age;
    return a;
}

// SetUp() registers a good reply for each address the holder asks. A test that needs another one
// registers it over the default and then calls open(), because building the holder already sends
// the requests.
class BedDashboardProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // The base set-up goes first, since the replies below are registered on the stub that
        // comes from the base.
        test::ServerFixture::SetUp();
        // "totalCount" is the number of statuses listed, not of beds: the beds are 3 + 2 + 1 = 6,
        // which is what "Total" must show.
        stub->on("POST", kCounts, StubReply::json(R"({"data":[{"count":3,"status":"AVAILABLE"},{"count":2,"status":"OCCUPIED"},
            {"count":1,"status":"RESERVED"}],"totalCount":3})"));
        // The indicators answer in two shapes, a bare number and an object with "data", and both
        // must be read.
        stub->on("POST", kRate, StubReply::json("7"));
        stub->on("POST", kInterval, StubReply::json("1.5"));
        stub->on("POST", kStay, StubReply::json(R"({"data":4})"));
        stub->on("POST", kOccupancy, StubReply::json("42.5"));
        // The admitted and the discharged search share this address and therefore get the same
        // patient.
        stub->on("POST", kAdmissions, StubReply::json(R"({"data":[{"id":"a1","voided":false,
            "patient":{"id":"p1","age":45}}],"totalCount":1})"));
    }
    // On return the first load is over, so the tests can read figures and requests directly. The
    // reference time is the fixed clock of the fixture.
    void open(std::optional<Location> chosen = ward()) {
        holder = std::make_unique<BedDashboardProvider>(BedListType::Emergency, std::move(chosen));
        ASSERT_TRUE(test::ServerFixture::waitForReplies());
    }
    // Gives a null Json when nothing was sent to the path.
    Json lastBody(const std::string& path) const {
        const auto sent = stub->requestsTo("POST", path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
    std::vector<Json> bodies(const std::string& path) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(Json::parse(r.body));
        return out;
    }

    // The zone is set before the clock's local time is worked out. The holder is declared last, so
    // it is destroyed first, while zone and clock still stand.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 5, 2, 11, 0)};
    std::unique_ptr<BedDashboardProvider> holder;
};

TEST_F(BedDashboardProviderTest, AsksForThirtyDaysOfCountersAndIndicatorsOfTheWard) {
    open();
    // Thirty days from 2 May end on 1 June, as May has 31. The counters are asked with date and
    // time, the four indicators with plain dates and the kind of list.
    EXPECT_EQ(lastBody(kCounts), Json::parse(R"({"locationId":"w1","startDate":"2025-05-02T11:00:00.000",
        "endDate":"2025-06-01T11:00:00.000"})"));
    const Json indicator = Json::parse(R"({"startDate":"2025-05-02","endDate":"2025-06-01","baseType":"EMERGENCY","locationId":"w1"})");
    for (const char* path : {kRate, kInterval, kStay, kOccupancy}) EXPECT_EQ(lastBody(path), indicator) << path;
    EXPECT_EQ(holder->statusCount("Total"), 6);
    EXPECT_EQ(holder->statusCount("AVAILABLE"), 3);
    EXPECT_EQ(holder->statusCount("OCCUPIED"), 2);
    // A status missing from a successful reply counts 0; after a failed request the count is
    // unknown instead.
    EXPECT_EQ(holder->statusCount("CLEANING"), 0);
    EXPECT_EQ(holder->indicator(BedIndicator::TurnoverRate), 7.0);
    EXPECT_EQ(holder->indicator(BedIndicator::TurnoverInterval), 1.5);
    EXPECT_EQ(holder->indicator(BedIndicator::AverageLengthOfStay), 4.0);
    EXPECT_EQ(holder->indicator(BedIndicator::OccupancyRate), 42.5);
}

// Without a ward the request road leaves the empty "locationId" out of the counter body.
TEST_F(BedDashboardProviderTest, WithoutAWardTheCounterBodyHasNoLocation) {
    open(std::nullopt);
    const Json counts = lastBody(kCounts);
    EXPECT_FALSE(counts.contains("locationId")) << counts.dump();
    EXPECT_TRUE(counts.contains("startDate"));
    EXPECT_FALSE(lastBody(kRate).contains("locationId"));
    // The admitted and discharged lists are still loaded without a ward.
    EXPECT_EQ(bodies(kAdmissions).size(), 2u);
}

TEST_F(BedDashboardProviderTest, LoadsTheAdmittedAndDischargedPatientsOfTheKind) {
    open();
    // The two loads overlap: they may reach the server in either order.
    std::vector<Json> sent = bodies(kAdmissions);
    ASSERT_EQ(sent.size(), 2u);
    // The second condition of the filter holds the status. Putting the admitted search first makes
    // the checks below independent of the order of arrival.
    if (sent[0]["filter"][0][1]["value"] != "ADMITTED") std::swap(sent[0], sent[1]);
    EXPECT_EQ(sent[0], Json::parse(R"({"filter":[[{"key":"baseType","operation":"EQ","value":"EMERGENCY","obj":null},
        {"key":"status","operation":"EQ","value":"ADMITTED","obj":null}]],"range":{"count":10,"page":0},"sort":[]})"));
    EXPECT_EQ(sent[1]["filter"][0][1]["value"], "DISCHARGED");
    EXPECT_EQ(holder->admittedPatients().size(), 1u);
    EXPECT_EQ(holder->dischargedPatients().size(), 1u);
    ASSERT_EQ(holder->ageGroups().size(), 1u);
    // The patient of 45 falls in the group from 40 to 50.
    EXPECT_EQ(holder->ageGroups()[0].stringValue, QStringLiteral("40-50"));
}

// A failed indicator shows nothing (a dash), never a 0; a new period asks again.
TEST_F(BedDashboardProviderTest, AFailedIndicatorHasNoFigure) {
    stub->on("POST", kOccupancy, StubReply::json(R"({"message":"down"})", 500));
    // This reply succeeds but holds text in place of a number, so it tests the reading, while the
    // 500 above tests the request.
    stub->on("POST", kRate, StubReply::json("\"not a number\""));
    open();
    EXPECT_EQ(holder->indicator(BedIndicator::OccupancyRate), std::nullopt);
    EXPECT_EQ(holder->indicator(BedIndicator::TurnoverRate), std::nullopt);
    // The indicators are independent: two without a figure do not take away the third.
    EXPECT_EQ(holder->indicator(BedIndicator::TurnoverInterval), 1.5);

    holder->onChangeDateRange(DateTime::local(2025, 4, 28), DateTime::local(2025, 5, 4));
    // The old figure is dropped as soon as the period changes, before a reply has come in, so a
    // figure of the former period is not shown under the new one.
    EXPECT_EQ(holder->indicator(BedIndicator::TurnoverInterval), std::nullopt);  // loading
    ASSERT_TRUE(test::ServerFixture::waitForReplies());
    EXPECT_EQ(lastBody(kInterval)["startDate"], "2025-04-28");
    // The given end is sent as it is, at midnight, and is not moved to the end of the day.
    EXPECT_EQ(lastBody(kCounts)["endDate"], "2025-05-04T00:00:00.000");
    EXPECT_EQ(holder->indicator(BedIndicator::TurnoverInterval), 1.5);
}

TEST_F(BedDashboardProviderTest, AFailedCountKeepsTheCountersUnknown) {
    stub->on("POST", kCounts, StubReply::json("{}", 500));
    open();
    EXPECT_TRUE(holder->statusCounts().empty());
    // Unknown, not 0: a ward must not look empty of beds because the request failed.
    EXPECT_EQ(holder->statusCount("Total"), std::nullopt);
}

TEST(BedDashboardAgeGroups, PointsFollowTheOrderTheGroupsFirstOccur) {
    // The first patient's group comes first although it is not the youngest. The second 45 raises
    // the count of the existing point to 2 instead of adding another, so four patients give three
    // points.
    const auto points = ageGroupPoints({aged(45), aged(17), aged(45), aged(70)});
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].stringValue, QStringLiteral("40-50"));
    EXPECT_EQ(points[0].y, 2);
    EXPECT_EQ(points[1].stringValue, QStringLiteral("<18"));
    EXPECT_EQ(points[1].y, 1);
    EXPECT_EQ(points[2].stringValue, QStringLiteral(">70"));
    EXPECT_EQ(points[2].y, 1);
    EXPECT_EQ(points[2].x, 0);
}

TEST(BedDashboardAgeGroups, BoundariesAndUnknownAges) {
    struct Case {
        std::optional<std::int64_t> age;
        std::optional<QString> group;
    };
    // A group includes its lower age and excludes its upper one: 29 is in "18-30", 30 in "30-40".
    // The last group is labelled ">70" but begins at 70 itself. An unknown age belongs to no
    // group, so it is not taken for 0.
    const Case cases[] = {{0, "<18"},     {17, "<18"},    {18, "18-30"}, {29, "18-30"}, {30, "30-40"},
                          {60, "60-70"},  {69, "60-70"},  {70, ">70"},   {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        const auto points = ageGroupPoints({aged(c.age)});
        if (!c.group) {
            EXPECT_TRUE(points.empty());
            // Without a group there is no point to look at below.
            continue;
        }
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].stringValue, c.group) << (c.age ? *c.age : -1);
    }
    // An admission with no patient at all is passed over like one of unknown age.
    Admission withoutPatient;
    EXPECT_TRUE(ageGroupPoints({withoutPatient}).empty());
}

TEST(BedDashboardFigures, TheWeeklyChartHoldsItsFiveSamplePoints) {
    // The points carry local dates, so the zone is fixed before they are built and compared.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    const auto points = weeklySamplePoints();
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[2].y, 15);
    EXPECT_EQ(points[4].dateValue, DateTime::local(2024, 1, 29));
}

TEST(BedDashboardFigures, IndicatorRepliesAndKeys) {
    EXPECT_EQ(readBedIndicator("12"), 12.0);
    EXPECT_EQ(readBedIndicator(R"({"data":3.5})"), 3.5);
    // A number in quotes is not converted, and an empty reply gives no figure instead of an error.
    EXPECT_EQ(readBedIndicator(R"({"data":"3"})"), std::nullopt);
    EXPECT_EQ(readBedIndicator(""), std::nullopt);
    EXPECT_EQ(bedIndicatorOf("avgLOS"), BedIndicator::AverageLengthOfStay);
    EXPECT_EQ(bedIndicatorOf("other"), std::nullopt);
}

} // namespace bed_dashboard_provider_test
