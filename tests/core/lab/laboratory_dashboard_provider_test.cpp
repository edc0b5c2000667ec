// The laboratory dashboard's holder: the three counts of a day in order with that day, the day
// steps, the pages and their pie points, a failed count keeping its earlier page, and answers of
// a day no longer shown; the count and report records' keys.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/record.h"
#include "core/lab/lab_records.h"
#include "core/lab/laboratory_dashboard_provider.h"
#include "support/record_keys.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {

// The paths stand in the order the holder must ask for them: type, then priority, then service.
// stepOf lists them the same way, so a change in the order of the requests fails the comparisons
// with sent().
constexpr const char* kType = "/laboratory/dashboard/specimenCountByType";
constexpr const char* kPriority = "/laboratory/dashboard/specimenCountByPriority";
constexpr const char* kService = "/laboratory/dashboard/countOrderCountByService";

// Parsing runs with exceptions off, so a broken body gives a discarded value that is no object.
// That, a missing date and a date that is no string all give "", which then shows as a path
// without a day in sent() instead of throwing inside a stub handler.
std::string dayOf(const RecordedRequest& r) {
    const Json body = Json::parse(r.body, nullptr, false);
    return body.is_object() && body.contains("date") && body["date"].is_string() ? body["date"].get<std::string>() : "";
}

// The zone is declared before the clock because members are built in order and DateTime::local
// needs the zone in force. The clock stands at 00:30 in Ulaanbaatar, which is 16:30 of 28 February
// in UTC, so a day taken from UTC would be sent as 2025-02-28 and fail the tests that expect
// 2025-03-01.
class LaboratoryDashboardProviderTest : public test::ServerFixture {
protected:
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2025, 3, 1, 0, 30)};

    // Every count answers `rows` for every day.
    void answerAll(const std::string& rows) {
        for (const char* path : {kType, kPriority, kService}) stub->on("POST", path, StubReply::json(rows));
    }
    // The counts sent, in the order they reached the server: "path day".
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const RecordedRequest& r : stub->requests()) out.push_back(r.path + " " + dayOf(r));
        return out;
    }
    // Gives the lines one complete load of a day must add to sent(), so a test can compare both
    // the order and the day in one step.
    static std::vector<std::string> stepOf(const std::string& day) {
        return {std::string(kType) + " " + day, std::string(kPriority) + " " + day, std::string(kService) + " " + day};
    }
};

// Follows one holder through its first load and three steps. It is already loading when its
// constructor returns, so the stub must have its answers before the holder is made.
TEST_F(LaboratoryDashboardProviderTest, TheThreeCountsGoInOrderWithTheDayAndTheStepsMoveItByOneDay) {
    answerAll("[]");
    LaboratoryDashboardProvider provider;
    EXPECT_TRUE(provider.isLoading());
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(provider.isLoading());
    EXPECT_EQ(provider.currentDate(), DateTime::local(2025, 3, 1, 0, 30));
    EXPECT_EQ(sent(), stepOf("2025-03-01"));
    const auto body = Json::parse(stub->requests().at(0).body);
    EXPECT_EQ(body, Json::parse(R"({"date":"2025-03-01"})"));

    std::vector<std::string> expected = stepOf("2025-03-01");
    // One step back from 1 March crosses the month's end to 28 February, since 2025 is no leap
    // year. Two steps forward then pass 1 March again and end on 2 March.
    for (const auto& [step, day] : std::vector<std::pair<int, std::string>>{
             {-1, "2025-02-28"}, {1, "2025-03-01"}, {1, "2025-03-02"}}) {
        if (step < 0) {
            provider.subtractDate();
        } else {
            provider.addDate();
        }
        // Each step waits for its own answers, because a step taken while a day is still loading
        // cuts that day's remaining requests short and the full list would not match.
        ASSERT_TRUE(waitForReplies());
        // The list grows across the steps, so 1 March is expected twice: coming back to a day asks
        // for all three counts again.
        for (const std::string& line : stepOf(day)) expected.push_back(line);
        EXPECT_EQ(provider.currentDate().toDateString(), day);
    }
    EXPECT_EQ(sent(), expected);
    // The time of day survives the steps. 00:30 moved by -1, +1 and +1 days is still 00:30, not
    // midnight.
    EXPECT_EQ(provider.currentDate(), DateTime::local(2025, 3, 2, 0, 30)) << "exactly one day a step";
}

// Feeds a bare array to one count and an object with a "data" array to another, so both shapes of
// page must be read alike.
TEST_F(LaboratoryDashboardProviderTest, EachPageBringsItsPointsAndAnEmptyPageEmptiesThem) {
    stub->on("POST", kType, StubReply::json(R"([{"id":"1","type":"Blood","count":5},{"id":"2","type":"Urine","count":3}])"));
    stub->on("POST", kPriority, StubReply::json(R"({"data":[{"id":"1","priority":"urgent"}]})"));
    stub->on("POST", kService, StubReply::json("[]"));
    LaboratoryDashboardProvider provider;
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(provider.typeCounts().data.size(), 2u);
    ASSERT_EQ(provider.typeChart().size(), 2u);
    // The first point carries the count 5 on both axes, and its label comes from the row's type.
    EXPECT_EQ(provider.typeChart()[0].x, 5);
    EXPECT_EQ(provider.typeChart()[0].y, 5);
    EXPECT_EQ(provider.typeChart()[0].stringValue, QStringLiteral("Blood"));
    EXPECT_EQ(provider.typeChart()[1].y, 3);
    EXPECT_EQ(provider.typeChart()[1].stringValue, QStringLiteral("Urine"));
    ASSERT_EQ(provider.priorityChart().size(), 1u);
    EXPECT_EQ(provider.priorityChart()[0].y, 0) << "a row without a count counts 0";
    EXPECT_TRUE(provider.serviceCounts().data.empty());
    EXPECT_TRUE(provider.serviceChart().empty());

    // Registering the path again replaces its answer for the next day only on this path. The type
    // chart had two points before, so an empty chart shows that the points are rebuilt from the
    // new page and not added to the old ones.
    stub->on("POST", kType, StubReply::json("[]"));
    provider.addDate();
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(provider.typeCounts().data.empty());
    EXPECT_TRUE(provider.typeChart().empty());
}

// The second day fails for priority alone. Afterwards the type and service pages belong to 2 March
// while the priority page and its chart still belong to 1 March.
TEST_F(LaboratoryDashboardProviderTest, AFailedCountKeepsItsEarlierPageAndTheOthersAreStillAsked) {
    // Builds a handler that answers 1 March with the first body and other days with the second
    // body and its status. The inner lambda copies its values because the handler is called after
    // byDay has returned.
    const auto byDay = [](std::string first, std::string second, int secondStatus) {
        return [first, second, secondStatus](const RecordedRequest& r) {
            return dayOf(r) == "2025-03-01" ? StubReply::json(first) : StubReply::json(second, secondStatus);
        };
    };
    stub->on("POST", kType, byDay(R"([{"id":"1","type":"Blood","count":5}])", R"([{"id":"2","type":"Urine","count":1}])", 200));
    stub->on("POST", kPriority, byDay(R"([{"id":"1","priority":"urgent","count":4}])", R"({"message":"down"})", 500));
    stub->on("POST", kService, byDay("[]", R"([{"id":"3","service":"CBC","count":2}])", 200));
    LaboratoryDashboardProvider provider;
    ASSERT_TRUE(waitForReplies());
    provider.addDate();
    ASSERT_TRUE(waitForReplies());
    // Three requests for each of two days make 6. A chain that stopped at the failed priority
    // count would leave 5.
    EXPECT_EQ(sent().size(), 6u) << "the service count is asked after the failed priority count";
    ASSERT_EQ(provider.priorityCounts().data.size(), 1u);
    EXPECT_EQ(provider.priorityCounts().data[0].priority, "urgent");
    ASSERT_EQ(provider.priorityChart().size(), 1u);
    EXPECT_EQ(provider.priorityChart()[0].y, 4);
    ASSERT_EQ(provider.typeCounts().data.size(), 1u);
    EXPECT_EQ(provider.typeCounts().data[0].type, "Urine");
    ASSERT_EQ(provider.serviceCounts().data.size(), 1u);
    EXPECT_EQ(provider.serviceCounts().data[0].service, "CBC");
}

// The old day's type answer takes 300 ms while the new day's answers come at once, so the late one
// arrives when the holder already shows the next day.
TEST_F(LaboratoryDashboardProviderTest, ASlowAnswerOfTheDayBeforeChangesNothing) {
    stub->on("POST", kType, [](const RecordedRequest& r) {
        if (dayOf(r) != "2025-03-01") return StubReply::json(R"([{"id":"2","type":"New","count":1}])");
        StubReply late = StubReply::json(R"([{"id":"1","type":"Old","count":9}])");
        late.delay = std::chrono::milliseconds(300);
        return late;
    });
    stub->on("POST", kPriority, StubReply::json("[]"));
    stub->on("POST", kService, StubReply::json("[]"));
    LaboratoryDashboardProvider provider;
    const DateTime shown = provider.currentDate();
    int notices = 0;
    // The connection is made after the constructor, so the count covers only what follows: the
    // step to the new day and the late answer, which must add nothing to the 4.
    QObject::connect(&provider, &LaboratoryDashboardProvider::changed, [&notices] { ++notices; });
    provider.addDate();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(provider.currentDate(), shown.addSeconds(LaboratoryDashboardProvider::kSecondsPerDay));
    ASSERT_EQ(provider.typeCounts().data.size(), 1u);
    EXPECT_EQ(provider.typeCounts().data[0].type, "New");
    EXPECT_EQ(notices, 4) << "three answers and the end of the new day's step";
    // The counts are asked one after another, so priority for the old day would only follow its
    // type answer. One request in total means the old chain ended there; had it gone on there
    // would be two.
    EXPECT_TRUE(stub->requestsTo("POST", kPriority).size() == 1u) << "the old day asks no further";
}

// The holder is destroyed while its first request is still open. A chain that outlived it would go
// on to ask for the priority count when the delayed type answer came, so that path must stay
// without requests.
TEST_F(LaboratoryDashboardProviderTest, AnAnswerAfterTheHolderWentIsDropped) {
    StubReply late = StubReply::json("[]");
    late.delay = std::chrono::milliseconds(100);
    stub->on("POST", kType, late);
    auto provider = std::make_unique<LaboratoryDashboardProvider>();
    provider.reset();
    EXPECT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requestsTo("POST", kPriority).empty());
}

// The input keys are shuffled on purpose, so the order seen in the output must come from the
// records and not from the JSON that was read. The extra dateCreated is dropped.
TEST_F(LaboratoryDashboardProviderTest, TheCountRecordsAndTheReportRowWriteTheirKeysInOrder) {
    const auto type = LabDashboardType::fromJson(Json::parse(R"({"count":2,"type":"Blood","id":"t","dateCreated":"2025-01-01"})"));
    EXPECT_EQ(test::keysOf(type.toJson()), (std::vector<std::string>{"id", "type", "count"}));
    EXPECT_EQ(type.toJson()["count"], 2);
    // Only the priority is given, yet id and count are still written as keys, while the count in
    // the record itself stays empty and is not turned into 0.
    const auto priority = LabDashboardPriority::fromJson(Json::parse(R"({"priority":"urgent"})"));
    EXPECT_EQ(test::keysOf(priority.toJson()), (std::vector<std::string>{"id", "priority", "count"}));
    EXPECT_FALSE(priority.count);
    const auto service = LabDashboardService::fromJson(Json::parse(R"({"id":"s","service":"CBC","count":7})"));
    EXPECT_EQ(test::keysOf(service.toJson()), (std::vector<std::string>{"id", "service", "count"}));
    // A count of the wrong kind is refused with an exception and not read as empty.
    EXPECT_THROW((void)LabDashboardType::fromJson(Json::parse(R"({"count":"many"})")), RecordReadError);

    // Just two fields are set, so the rest shows the defaults on writing: an id never given
    // becomes "" and an untouched discount becomes 0, with no key left out.
    LabReport row;
    row.medrecName = "Ca";
    row.amount = 28;
    const Json written = row.toJson();
    EXPECT_EQ(test::keysOf(written),
              (std::vector<std::string>{"id", "dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "reportId",
                                        "date", "subsidiaryName", "contractId", "referralName", "typeId", "typeName",
                                        "medrecName", "amount", "total", "discount", "toPay"}));
    EXPECT_EQ(written["id"], "");
    EXPECT_EQ(written["amount"], 28);
    EXPECT_EQ(written["discount"], 0);
}

} // namespace
