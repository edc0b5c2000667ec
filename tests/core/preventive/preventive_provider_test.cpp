// The preventive dashboard's count against the loopback stub: the day's whole-day term, one
// record asked for, the total shown, a failure keeping it, a later period overtaking an earlier
// one; and the built-in chart figures as they stand.
#include <atomic>
#include <memory>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/preventive/preventive_provider.h"
#include "support/delayed_replies.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using his::test::StubReply;

namespace {
namespace preventive_dashboard_test {

// Checks how the dashboard's card figures follow the care plan searches, and what its chart lists
// hold. Creating the holder sends a search for the current day, and a date change sends another
// for the chosen period. The total count in the reply, not the rows, becomes the text of the
// enrolled patients card. The tests read the request body through the helper, which also lets the
// reply be handled, and then read the card. The chart lists are compared with fixed values and do
// not depend on the reply.
constexpr const char* kPath = "/main/careplan/search";

class PreventiveProviderTest : public his::test::ServerFixture {
protected:
    his::Json search(std::size_t n) {
        // More than n requests are needed because n is a zero-based index into those recorded.
        EXPECT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kPath).size() > n; }, 3000));
        EXPECT_TRUE(waitForReplies());
        QCoreApplication::processEvents();
        return his::parseJsonOrThrow(stub->requestsTo("POST", kPath).at(n).body);
    }
};

TEST_F(PreventiveProviderTest, CountsTheDaysPreventivePlansAndKeepsTheCountOnAFailure) {
    // Must stand before the holder is created, since the first period is taken from the clock at
    // that point. 10:30 on 14 March is widened to 00:00:00 through 23:59:59 of that day.
    const his::ScopedClock clock(his::DateTime::local(2026, 3, 14, 10, 30));
    stub->on("POST", kPath, StubReply::json(R"({"data":[],"totalCount":37})"));
    his::PreventiveProvider holder;
    // Read before the helper has let the reply be handled, so the card still shows its starting
    // "0".
    EXPECT_EQ(holder.stat("enrolledPatients"), "0");
    EXPECT_EQ(search(0).dump(),
              R"({"filter":[[{"key":"dateCreated","operation":"BET","value":"2026-03-14 00:00:00 - 2026-03-14 23:59:59","obj":null},)"
              R"({"key":"episodeType","operation":"EQ","value":"PREVENTIVE","obj":null}]],)"
              R"("range":{"count":1,"page":0},"sort":[]})");
    EXPECT_EQ(holder.stat("enrolledPatients"), "37");
    // The other cards are never written.
    EXPECT_EQ(holder.stat("appointments"), "0");
    // One entry, even after "appointments" was asked for: an absent card reads as "0" and the
    // reading adds nothing to the map.
    EXPECT_EQ(holder.stats().size(), 1u);

    stub->on("POST", kPath, StubReply::json(R"({"message":"down"})", 500));
    // Both dates are given as midnight, yet the term must reach 23:59:59 on 31 March, or the plans
    // of the last day would be left out.
    holder.onChangeDate(his::DateTime::local(2026, 3, 1), his::DateTime::local(2026, 3, 31));
    EXPECT_EQ(search(1)["filter"][0][0]["value"], "2026-03-01 00:00:00 - 2026-03-31 23:59:59");
    // The earlier 37 stays: a failed request must not look like a day without patients.
    EXPECT_EQ(holder.stat("enrolledPatients"), "37");
}

TEST_F(PreventiveProviderTest, ASuccessWithoutAResultWritesZero) {
    stub->on("POST", kPath, StubReply::json(R"({"data":[],"totalCount":5})"));
    his::PreventiveProvider holder;
    (void)search(0);  // the first count, 5
    // The count has to be 5 first, because a card never written also reads "0" and the last check
    // could not tell the two apart.
    ASSERT_EQ(holder.stat("enrolledPatients"), "5");
    // An empty object with a success status is not a failure: the missing count is written as
    // zero, where a 500 would leave the 5 standing.
    stub->on("POST", kPath, StubReply::json(R"({})"));
    holder.onChangeDate(his::Clock::now(), his::Clock::now());
    (void)search(1);  // a reply without a list or a count
    EXPECT_EQ(holder.stat("enrolledPatients"), "0");
}

TEST_F(PreventiveProviderTest, ALaterPeriodsCountWinsOverAnEarlierOneStillRunning) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kPath,
             his::test::slowFirstReply(R"({"data":[],"totalCount":11})", R"({"data":[],"totalCount":22})", calls));
    his::PreventiveProvider holder;
    // Makes sure the slow reply, 11, belongs to the first period before the second search is sent.
    ASSERT_TRUE(his::test::waitFor([&] { return calls->load() == 1; }, 3000));
    holder.onChangeDate(his::DateTime::local(2026, 1, 1), his::DateTime::local(2026, 12, 31));
    ASSERT_TRUE(his::test::waitFor([&] { return calls->load() == 2; }, 3000));
    // Waits for the replies before looking at the card. Checking as soon as 22 appeared would miss
    // a late 11 written over it.
    ASSERT_TRUE(waitForReplies());
    QCoreApplication::processEvents();
    EXPECT_EQ(holder.stat("enrolledPatients"), "22");
}

TEST_F(PreventiveProviderTest, TheBuiltInChartPointsStandAsTheProgrammeGivesThem) {
    stub->on("POST", kPath, StubReply::json(R"({"data":[],"totalCount":0})"));
    his::PreventiveProvider holder;
    (void)search(0);  // the count is not what this test looks at
    const auto& packages = holder.packageCounts();
    ASSERT_EQ(packages.size(), 6u);
    // In the order of the packages, so a value moved to another package fails even if the set of
    // values is the same.
    const double ys[] = {10, 20, 4, 33, 25, 14};
    for (std::size_t i = 0; i < packages.size(); ++i) {
        // The label number is the index plus one, giving "Багц 1" to "Багц 6".
        EXPECT_EQ(packages[i].stringValue, QStringLiteral("Багц %1").arg(i + 1));
        EXPECT_EQ(packages[i].y, ys[i]);
        EXPECT_EQ(packages[i].x, 0);
        EXPECT_FALSE(packages[i].color);
    }
    EXPECT_EQ(packages[3].seriesLabel,
              QString::fromUtf8("31-45 насны  даатгуулагчийн урьдчилан сэргийлэх, эрт илрүүлгийн багц"));
    EXPECT_EQ(packages[5].seriesLabel,
              QString::fromUtf8("61-ээс дээш насны  даатгуулагчийн урьдчилан сэргийлэх, эрт илрүүлгийн багц"));
    ASSERT_EQ(holder.riskLevels().size(), 4u);
    EXPECT_EQ(holder.riskLevels()[2].y, 7.7);
    EXPECT_EQ(holder.riskLevels()[3].color, 0xFFB71C1Cu);
    ASSERT_EQ(holder.metabolicSyndromeRisk().size(), 2u);
    // The leading space belongs to the expected text; trimming it on either side breaks the match.
    EXPECT_EQ(holder.metabolicSyndromeRisk()[1].stringValue, QString::fromUtf8(" Эрсдэлтэй /2-оос дээш шинж/"));
    EXPECT_EQ(holder.atherosclerosisRisk()[2].stringValue, QString::fromUtf8("Батлагдсан"));
    EXPECT_EQ(holder.diabetesRisk()[2].stringValue, QString::fromUtf8("Чихрийн шижинтэй"));
    EXPECT_TRUE(holder.organizations().empty());
    EXPECT_TRUE(holder.packageStats().empty());
}

} // namespace preventive_dashboard_test
} // namespace
