// The insurance statistics against the loopback stub: the three calls of an opening, the figures
// and per-day lines of the claims, the claims read page by page up to the reply's total, a later
// period overtaking an earlier load, and failures that keep or empty what they must.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/lookup/insurance_stats_model.h"
#include "support/delayed_replies.h"
#include "support/insurance_claims.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using test::RecordedRequest;
using test::StubReply;
using namespace test::insurance_stats;

// Each claim carries the same amounts, 10 of discount out of a total of 100, so sums over many
// claims can be worked out from their number alone. The id only has to differ between claims.
std::string claim(int id, const std::string& day) {
    return R"({"id":")" + std::to_string(id) + R"(","voided":false,"dateCreated":")" + day +
           R"(T10:00:00","parentServiceNumber":"S","discountAmount":10,"totalAmount":100,"icdCode":"A00"})";
}

// "day=count" of a line's points.
std::vector<std::string> daysOf(const std::vector<ChartData>* points) {
    std::vector<std::string> out;
    // A key without a line arrives as a null pointer and reads as an empty list, so a missing line
    // fails the comparison instead of crashing the test.
    if (!points) return out;
    for (const ChartData& point : *points)
        out.push_back((point.dateValue ? point.dateValue->toDateString() : std::string("none")) + "=" +
                      std::to_string(int(point.y)));
    return out;
}

// The keys are kept in the order the lines come in, so comparing with a vector also checks the
// order of the lines.
std::vector<std::string> keysOf(const InsuranceStatsModel::Lines& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.first);
    return out;
}

// The time zone is declared before the clock because members are built in that order and the
// clock's local time has to be read in the zone. With the clock held at 15 March 2026, the period
// of an opening is a fixed day that can be compared as text.
class InsuranceStatsModelTest : public test::ServerFixture {
protected:
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2026, 3, 15, 10, 30)};

    void answerAll(const std::string& claims) {
        stub->on("GET", kSubTypes, StubReply::json(kSubTypeReply));
        stub->on("POST", kLocations, StubReply::json(kWardReply));
        stub->on("POST", kClaims, StubReply::json(claims));
    }
    // An ended load is not enough: a reply that was overtaken may still be on its way. The helper
    // therefore also waits for the stub's replies and runs the event loop once more, so that a
    // late reply has its chance to do harm before the figures are checked. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void settleModel(InsuranceStatsModel& model) {
        ASSERT_TRUE(test::waitFor([&] { return !model.loading(); }, 3000));
        ASSERT_TRUE(waitForReplies());
        QCoreApplication::processEvents();
    }
    // Bodies are counted from 0 in the order of arrival; at() throws when fewer claim searches
    // were sent than the test expects.
    Json claimsBody(std::size_t n) const { return parseJsonOrThrow(stub->requestsTo("POST", kClaims).at(n).body); }
};

TEST_F(InsuranceStatsModelTest, AnOpeningSendsTheThreeCallsAndCountsTheClaims) {
    answerAll(kThreeClaims);
    InsuranceStatsModel model;
    model.init();
    // The flag has to be up as soon as init returns, before the event loop runs; settleModel would
    // otherwise see an idle model and return too early.
    EXPECT_TRUE(model.loading());
    settleModel(model);

    const auto subTypeCalls = stub->requestsTo("GET", kSubTypes);
    ASSERT_EQ(subTypeCalls.size(), 1u);
    // The whole parameter map is compared, so an extra or repeated parameter fails as well as a
    // missing one.
    const std::multimap<std::string, std::string> query{
        {"indent", "true"}, {"q.op", "OR"}, {"q", "HsTypeSubTypeCode:*"}, {"start", "0"}, {"rows", "100"}};
    EXPECT_EQ(subTypeCalls[0].params, query);
    EXPECT_EQ(parseJsonOrThrow(stub->requestsTo("POST", kLocations).at(0).body).dump(),
              R"({"filter":[[{"key":"type","operation":"EQ","value":"WARD","obj":null}]],)"
              R"("range":{"count":100,"page":0},"sort":[]})");
    // Comparing the dumped text fixes the order of the members too. With no period chosen yet, the
    // search covers the clock's current day from 00:00:00 to 23:59:59.
    EXPECT_EQ(claimsBody(0).dump(),
              R"({"filter":[[{"key":"dateCreated","operation":"BET","value":"2026-03-15 00:00:00 - 2026-03-15 23:59:59","obj":null}]],)"
              R"("range":{"count":100,"page":0},"sort":[{"ascending":true,"name":"dateCreated"}]})");

    const auto& f = model.figures();
    // Cancelled claims stay out of total but not out of the lines: the J06 points below add up to
    // 3, which is the 2 of total and the 1 cancelled. The amounts agree with each other: 1,500 and
    // 1,204,500 make 1,206,000.
    EXPECT_EQ(f.total, 2);
    EXPECT_EQ(f.cancelled, 1);
    EXPECT_EQ(f.completed, 1);
    EXPECT_EQ(f.insurance.format(), "1,500₮");
    EXPECT_EQ(f.citizen.format(), "1,204,500₮");
    EXPECT_EQ(f.totalAmount.format(), "1,206,000₮");
    // Claims without a value for the grouping gather under the key "null" instead of being
    // dropped.
    EXPECT_EQ(keysOf(model.lines(InsuranceStatsModel::kByDrg)), (std::vector<std::string>{"D1", "null"}));
    // The stub does not apply the date filter, so claims of the 14th reach the tally though only
    // the 15th was asked for. A point is a count of its own day, not a running sum.
    EXPECT_EQ(daysOf(model.points(InsuranceStatsModel::kByIcd, "J06")),
              (std::vector<std::string>{"2026-03-14=2", "2026-03-15=1"}));
    EXPECT_EQ(daysOf(model.points(InsuranceStatsModel::kBySubType, "11")), (std::vector<std::string>{"2026-03-14=2"}));

    ASSERT_EQ(model.subTypes().size(), 2u);
    EXPECT_EQ(model.subTypes()[0].hsTypeSubTypeCode, "11");
    EXPECT_EQ(InsuranceStatsModel::subTypeLegend(model.subTypes()[0]), QString::fromUtf8("Хэвтэн Эмчлүүлэх"));
    ASSERT_EQ(model.wards().size(), 1u);
    EXPECT_EQ(model.wards()[0].name, "Ward 1");
}

TEST_F(InsuranceStatsModelTest, AllClaimsOfThePeriodAreReadPageByPage) {
    stub->on("GET", kSubTypes, StubReply::json(kSubTypeReply));
    stub->on("POST", kLocations, StubReply::json(kWardReply));
    stub->on("POST", kClaims, [](const RecordedRequest& request) {
        // The reply depends on the page in the request: 100 claims, then 50, then none, each with
        // a totalCount of 150. A page asked for twice or skipped would show in the counts.
        const int page = parseJsonOrThrow(request.body)["range"]["page"].get<int>();
        const int first = page * 100;
        const int count = page == 0 ? 100 : page == 1 ? 50 : 0;
        std::string items;
        // The index i starts again on each page, so 20 claims of both pages fall on the 14th. That
        // gives 40 there and 80 + 30 = 110 on the 15th, a result that needs both pages in the
        // tally.
        for (int i = 0; i < count; ++i) items += (i ? "," : "") + claim(first + i, i < 20 ? "2026-03-14" : "2026-03-15");
        return StubReply::json(R"({"data":[)" + items + R"(],"totalCount":150})");
    });
    InsuranceStatsModel model;
    model.init();
    settleModel(model);
    // Reading stops once 150 claims are in. A third request would mean that the reply's total was
    // ignored and the model read on to an empty page.
    ASSERT_EQ(stub->requestsTo("POST", kClaims).size(), 2u);
    EXPECT_EQ(claimsBody(1)["range"], parseJsonOrThrow(R"({"count":100,"page":1})"));
    EXPECT_EQ(claimsBody(1)["filter"], claimsBody(0)["filter"]);
    EXPECT_EQ(model.claims().size(), 150u);
    EXPECT_EQ(model.figures().total, 150);
    // 150 claims with a discount of 10 each.
    EXPECT_EQ(model.figures().insurance.format(), "1,500₮");
    EXPECT_EQ(daysOf(model.points(InsuranceStatsModel::kByIcd, "A00")),
              (std::vector<std::string>{"2026-03-14=40", "2026-03-15=110"}));
}

TEST_F(InsuranceStatsModelTest, APeriodChosenWhileTheFirstLoadsWins) {
    stub->on("GET", kSubTypes, StubReply::json(kSubTypeReply));
    stub->on("POST", kLocations, StubReply::json(kWardReply));
    // The counter is shared between the test and the stub's handler, and is atomic so that the
    // test can poll it while replies are being served.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kClaims,
             test::slowFirstReply(kThreeClaims, R"({"data":[)" + claim(9, "2026-03-02") + R"(],"totalCount":1})", calls));
    InsuranceStatsModel model;
    model.init();
    // The first search must have reached the stub before the period changes; otherwise the new
    // period's search could be the one that gets the slow reply, and nothing would be overtaken.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }, 3000));
    model.onChangeDateRange(DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 7));
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 2; }, 3000));
    settleModel(model);
    // The end of the period was given as midnight of 7 March and is sent as the last second of
    // that day, so the closing day counts in full.
    EXPECT_EQ(claimsBody(1)["filter"][0][0]["value"], "2026-03-01 00:00:00 - 2026-03-07 23:59:59");
    // The slow reply would have given a total of 2 with 1 cancelled. One claim and none cancelled
    // shows that it was neither shown nor added to the newer one.
    EXPECT_EQ(model.figures().total, 1);
    EXPECT_EQ(model.figures().cancelled, 0);
    EXPECT_EQ(keysOf(model.lines(InsuranceStatsModel::kByIcd)), (std::vector<std::string>{"A00"}));
    // A period of seven days is drawn by day; the one-day period of the next test keeps the hourly
    // axis.
    EXPECT_FALSE(model.hourlyAxis());
    // The sub-types and wards are not asked again.
    EXPECT_EQ(stub->requestsTo("GET", kSubTypes).size(), 1u);
    EXPECT_EQ(stub->requestsTo("POST", kLocations).size(), 1u);
}

TEST_F(InsuranceStatsModelTest, FailedCallsEmptyTheFiguresAndKeepTheLists) {
    answerAll(kThreeClaims);
    InsuranceStatsModel model;
    model.init();
    settleModel(model);
    // Figures must be there first, or finding them empty after the failure would prove nothing.
    ASSERT_EQ(model.figures().total, 2);
    // Registering a path again replaces its earlier answer, so only calls made from here on fail.
    stub->on("POST", kClaims, StubReply::json(R"({"message":"down"})", 500));
    stub->on("GET", kSubTypes, StubReply::json(R"({"message":"down"})", 500));
    model.onChangeDateRange(DateTime::local(2026, 3, 14), DateTime::local(2026, 3, 14));
    (void)model.getType();
    settleModel(model);
    // A failed claim search clears figures, lines and claims together, so numbers of the former
    // period cannot stand under the new dates. The sub-types do not depend on the period and
    // outlive their own failed call.
    EXPECT_EQ(model.figures(), InsuranceStatsModel::Figures());
    EXPECT_TRUE(model.lines(InsuranceStatsModel::kByIcd).empty());
    EXPECT_TRUE(model.claims().empty());
    EXPECT_FALSE(model.loading());
    EXPECT_EQ(model.subTypes().size(), 2u);
    EXPECT_TRUE(model.hourlyAxis());
}

TEST(InsuranceStatsTally, AClaimsAmountsAndDateCountAsTheyCan) {
    // These tests run without the server fixture, so the zone has to be set here for the claim
    // dates.
    const test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    const std::vector<EmdDiagnosis> claims = {
        // No total: the discount counts for the fund, nothing for the citizen.
        EmdDiagnosis::fromJson(parseJsonOrThrow(R"({"id":"1","voided":false,"discountAmount":500,)"
                                                R"("dateCreated":"2026-03-14T10:00:00","icdCode":"B01"})")),
        // No creation date: in the figures, not on the time axis.
        EmdDiagnosis::fromJson(parseJsonOrThrow(R"({"id":"2","voided":false,"totalAmount":1000,"isComplete":true})")),
    };
    // The citizen's part is the total less the discount. The first claim gives 500 and nothing,
    // the second nothing and 1,000, and totalAmount adds the parts to 1,500, though the only total
    // sent was 1,000.
    const InsuranceStatsModel::Tally tally = InsuranceStatsModel::tally(claims);
    EXPECT_EQ(tally.figures.insurance.format(), "500₮");
    EXPECT_EQ(tally.figures.citizen.format(), "1,000₮");
    EXPECT_EQ(tally.figures.totalAmount.format(), "1,500₮");
    EXPECT_EQ(tally.figures.total, 2);
    EXPECT_EQ(tally.figures.completed, 1);
    // The second claim has no date and so adds no line, not even one under "null". The "null"
    // sub-type below comes from the first claim, which is dated but has no sub-type.
    EXPECT_EQ(keysOf(tally.byIcd), (std::vector<std::string>{"B01"}));
    EXPECT_EQ(keysOf(tally.bySubType), (std::vector<std::string>{"null"}));
}

TEST(InsuranceStatsTally, SubTypesSortByTheirFirstNamePartCodeUnitByCodeUnit) {
    std::vector<HsSubType> subTypes(4);
    subTypes[0].hsSubTypeNameL = {"b"};
    subTypes[1].hsSubTypeNameL = {"B"};
    subTypes[2].hsSubTypeNameL = {};
    subTypes[3].hsSubTypeNameL = {"a", "Z"};
    InsuranceStatsModel::sortSubTypes(subTypes);
    std::vector<std::string> firsts;
    for (const HsSubType& s : subTypes) firsts.push_back(s.hsSubTypeNameL.empty() ? "" : s.hsSubTypeNameL[0]);
    // An empty name list sorts as an empty string. Capitals come before small letters by their
    // code, so "B" precedes "a", and the "Z" in the second part of {"a","Z"} has no say.
    EXPECT_EQ(firsts, (std::vector<std::string>{"", "B", "a", "b"}));
    HsSubType spaced;
    spaced.hsSubTypeNameL = {"амбулаторийн ", "ТУСЛАМЖ  үйлчилгээ"};
    // The trailing space of the first part does not double the gap between the parts, while the
    // double space inside the second part is kept. Each word gets one capital and the rest in
    // small letters, in Cyrillic as well.
    EXPECT_EQ(InsuranceStatsModel::subTypeLegend(spaced), QString::fromUtf8("Амбулаторийн Тусламж  Үйлчилгээ"));
}

} // namespace HIS_LOCAL
} // namespace
} // namespace his
