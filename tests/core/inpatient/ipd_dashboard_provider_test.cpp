// The inpatient dashboard's holder on the stub: the cards it makes of the counters, the searches
// it sends for today's admissions and the week's discharges, and the day tiles it builds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/inpatient/ipd_dashboard_provider.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace ipd_dashboard_test {

// Both searches the holder makes post to this one path, so the stub and sentFilter tell them apart
// by the key of the first term in the body's filter.
constexpr const char* kSearch = "/ipd/admission/search";

// An empty discharge leaves the dischargeDate key out of the record altogether instead of sending
// an empty text, which is how a stay without a planned date is made.
std::string stay(const std::string& id, const std::string& discharge) {
    Json s = {{"id", id}, {"voided", false}, {"patient", {{"id", "p-" + id}, {"voided", false}, {"firstName", id}}}};
    if (!discharge.empty()) s["dischargeDate"] = discharge;
    return s.dump();
}

// The stays arrive already serialized and are joined as text. No comma is added while data is
// still empty, so two stays give [a,b] with totalCount 2, and an empty list gives [] with 0.
std::string page(const std::vector<std::string>& stays) {
    std::string data;
    for (const std::string& s : stays) data += (data.empty() ? "" : ",") + s;
    return R"({"data":[)" + data + R"(],"totalCount":)" + std::to_string(stays.size()) + "}";
}

class IPDDashboardProviderTest : public test::ServerFixture {
protected:
    // Members are built in the order they are declared, so the zone is in place before
    // DateTime::local works out the clock's instant on the next member. Swapping the two would let
    // the machine's own zone decide which day is today.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    // A Saturday.
    ScopedClock clock{DateTime::local(2025, 3, 1, 10, 30)};
    std::vector<std::string> todays{stay("t1", "")};
    // One stay falls on the first day, two share the third, one sits on the first instant of the
    // eighth, and one has no date. The stub returns all five whatever range is asked, so the
    // grouping in the holder has to sort them out.
    std::vector<std::string> discharges{stay("d0", "2025-03-01T12:00:00"), stay("d2", "2025-03-03T09:00:00"),
                                        stay("d2b", "2025-03-03T15:00:00"), stay("d7", "2025-03-08T00:00:00"),
                                        stay("none", "")};

    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("GET", "/ipd/dashboard/get-counts",
                 StubReply::json(R"({"patients":12,"discharged":3,"totalAdmissions":4,"totalTransfer":2,"availableBeds":7})"));
        // The handler reads todays and discharges when a request comes in, not when it is
        // registered, so a test may still change the lists before it builds a holder.
        stub->on("POST", kSearch, [this](const test::RecordedRequest& r) {
            const Json body = Json::parse(r.body);
            if (body["filter"][0][0]["key"] == "dischargeDate") return StubReply::json(page(discharges));
            return StubReply::json(page(todays));
        });
    }

    // Gives the first search whose leading term has this key. When none was sent it returns a null
    // Json, which fails the comparison in the test without reading a missing element.
    Json sentFilter(const char* key) const {
        for (const auto& r : stub->requestsTo("POST", kSearch)) {
            const Json body = Json::parse(r.body);
            if (body["filter"][0][0]["key"] == key) return body["filter"][0][0];
        }
        return Json();
    }

    // A part counts as done once it is no longer loading, whether it succeeded or failed, so a
    // test that waits on this must still check the part's state.
    static bool done(const IPDDashboardProvider& holder) {
        for (auto part : {IPDDashboardProvider::Part::counts, IPDDashboardProvider::Part::todayAdmissions,
                          IPDDashboardProvider::Part::discharges})
            if (holder.state(part) == IPDDashboardProvider::PartState::loading) return false;
        return true;
    }
};

TEST_F(IPDDashboardProviderTest, CountersBecomeTheSevenCardsWithoutFiguresTheReplyLacks) {
    IPDDashboardProvider holder;
    ASSERT_TRUE(test::waitFor([&] { return done(holder); }));
    // The reply has no counter for Transferred_from or Total_beds, so those cards carry no value,
    // not a zero. The single totalTransfer figure, 2, belongs to Transferred_to.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> expected = {
        {"Admitted_patients", 12}, {"New_admitted_patients", 4}, {"Discharged_patients", 3},
        {"Transferred_from", std::nullopt}, {"Transferred_to", 2}, {"Available_beds", 7}, {"Total_beds", std::nullopt}};
    ASSERT_EQ(holder.cards().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(holder.cards()[i].title, expected[i].first);
        EXPECT_EQ(holder.cards()[i].value, expected[i].second) << expected[i].first;
        EXPECT_EQ(holder.cards()[i].icon, "assets/svg/appointments/patients.svg");
    }
    // The fixed sample rows.
    ASSERT_EQ(holder.codeRows().size(), 10u);
    EXPECT_EQ(holder.codeRows()[9].toJson(), Json::parse(R"({"code":"J","count":100})"));
    EXPECT_EQ(holder.doctorRows()[0].toJson(), Json::parse(R"({"doctor":"Dr. A","count":10,"diagnoseCode":"A"})"));
    EXPECT_EQ(holder.dischargedRows()[1].toJson(), Json::parse(R"({"doctor":"Dr. B","count":20,"patientAdmitted":20})"));
}

TEST_F(IPDDashboardProviderTest, AFailedCounterCallLeavesNoCardsAndTheOtherPartsStillLoad) {
    // This replaces the fixture's reply and has to come before the holder is built, because
    // building it is all these tests do to start the loading.
    stub->on("GET", "/ipd/dashboard/get-counts", StubReply::json(R"({"message":"down"})", 500));
    IPDDashboardProvider holder;
    ASSERT_TRUE(test::waitFor([&] { return done(holder); }));
    EXPECT_EQ(holder.state(IPDDashboardProvider::Part::counts), IPDDashboardProvider::PartState::failed);
    EXPECT_TRUE(holder.cards().empty());
    EXPECT_EQ(holder.todayAdmissions().size(), 1u);
    EXPECT_EQ(holder.days().size(), 7u);
}

TEST_F(IPDDashboardProviderTest, TheWeekOfDischargesIsSearchedAndGroupedByDaySoTheEighthDayStaysOut) {
    IPDDashboardProvider holder;
    ASSERT_TRUE(test::waitFor([&] { return done(holder); }));
    EXPECT_EQ(sentFilter("dateCreated"),
              Json::parse(R"({"key":"dateCreated","operation":"BET","value":"2025-03-01 00:00:00 - 2025-03-01 23:59:59","obj":null})"));
    // The range counts today as its first day: 1 March plus six more ends on 7 March at the last
    // second.
    EXPECT_EQ(sentFilter("dischargeDate"),
              Json::parse(R"({"key":"dischargeDate","operation":"BET","value":"2025-03-01 00:00:00 - 2025-03-07 23:59:59","obj":null})"));

    ASSERT_EQ(holder.days().size(), 7u);
    const char* titles[] = {"Saturday, 1", "Sunday, 2", "Monday, 3", "Tuesday, 4", "Wednesday, 5", "Thursday, 6", "Friday, 7"};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(holder.days()[i].title(), QString::fromLatin1(titles[i]));
    // Today's tile holds today's discharge only, not the one seven days ahead.
    ASSERT_EQ(holder.days()[0].admissions.size(), 1u);
    EXPECT_EQ(holder.days()[0].admissions[0].id, "d0");
    EXPECT_EQ(holder.days()[2].admissions.size(), 2u);
    for (int i : {1, 3, 4, 5, 6}) EXPECT_TRUE(holder.days()[std::size_t(i)].admissions.empty()) << i;
    // d7 is still kept under its own date although no tile shows it. It also falls on a Saturday,
    // so grouping by weekday would have put it in today's tile.
    EXPECT_EQ(holder.upcomingDischarges().count("2025-03-08"), 1u);
}

TEST_F(IPDDashboardProviderTest, TodaysAdmissionsKeepTheFirstHundredAndAFailedStripHasNoTiles) {
    todays.clear();
    for (int i = 0; i < 105; ++i) todays.push_back(stay("t" + std::to_string(i), ""));
    stub->on("POST", kSearch, [this](const test::RecordedRequest& r) {
        const Json body = Json::parse(r.body);
        if (body["filter"][0][0]["key"] == "dischargeDate") return StubReply::json("{}", 500);
        return StubReply::json(page(todays));
    });
    IPDDashboardProvider holder;
    ASSERT_TRUE(test::waitFor([&] { return done(holder); }));
    // The stub sends all 105 stays, t0 to t104, so the cut to t0 to t99 is made by the holder.
    ASSERT_EQ(holder.todayAdmissions().size(), 100u);
    EXPECT_EQ(holder.todayAdmissions().back().id, "t99");
    EXPECT_EQ(holder.state(IPDDashboardProvider::Part::discharges), IPDDashboardProvider::PartState::failed);
    // A failed search gives no tiles at all, unlike a day without discharges, which keeps an empty
    // tile.
    EXPECT_TRUE(holder.days().empty());
}

TEST(IpdDashboardCountsTest, ReadsAndWritesTheFiveCounters) {
    // Five different figures make a counter that is dropped or written under another's key show up
    // when the whole objects are compared.
    const Json json = Json::parse(R"({"patients":1,"discharged":2,"totalAdmissions":3,"totalTransfer":4,"availableBeds":5})");
    EXPECT_EQ(IpdDashboardCounts::fromJson(json).toJson(), json);
    EXPECT_FALSE(IpdDashboardCounts::fromJson(Json::object()).patients);
}

} // namespace ipd_dashboard_test
