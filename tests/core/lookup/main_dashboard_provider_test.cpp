// The landing dashboard's holder: the four searches of an opening in their order and with their
// bodies, the points per speciality, the income rows, failed searches, pages the server holds
// more of, and a period change while the first load still answers.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/main_dashboard_provider.h"
#include "support/delayed_replies.h"
#include "support/main_dashboard_paths.h"
#include "support/record_keys.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using test::RecordedRequest;
using test::StubReply;

using namespace test::main_dashboard;

// Runs MainDashboardProvider against stubbed replies with the clock and time zone pinned, so that
// today is 5 March 2024. Constructing the provider already starts its loads: replies have to be
// registered first, usually through answer(), and waitForReplies() has to come before results are
// read. Helpers build the reply pages, flatten chart series into comparable texts and read back
// what was sent. Later steps swap replies and call onChangeDateValue(), which runs the searches of
// the period again.
std::string page(const std::string& items, int total = -1) {
    // A negative total leaves "totalCount" out of the reply altogether, which differs from sending
    // 0. With no items and 42 the result is {"data":[],"totalCount":42}.
    const std::string count = total < 0 ? "" : ",\"totalCount\":" + std::to_string(total);
    return R"({"data":[)" + items + "]" + count + "}";
}

// The points as "name=count" texts.
std::vector<std::string> pointsOf(const std::vector<ChartData>& series) {
    std::vector<std::string> out;
    // The value is cut to an int, so a count of 1.0 reads "Cardiology=1", and a point without a
    // label starts with the equals sign.
    for (const ChartData& point : series)
        out.push_back(point.stringValue.value_or(QString()).toStdString() + "=" + std::to_string(int(point.y)));
    return out;
}

// Holds the pinned surroundings of the provider and the helpers that register replies and inspect
// requests.
class MainDashboardProviderTest : public test::ServerFixture {
protected:
    // Declared before the clock because members are initialised in order of declaration: the zone
    // has to be set when the clock's local time is built.
    test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    ScopedClock clock{DateTime::local(2024, 3, 5, 10, 30)};

    // Has to run before a provider is constructed. The practitioner page has no rows and a total
    // of 42, and the compositions answer is an empty object, so no encounter types are counted.
    // Replies for the bed figures are left to the test that looks at them.
    void answer(const std::string& appointments, const std::string& admissions, const std::string& specialities) {
        stub->on("POST", kPractitioners, StubReply::json(page("", 42)));
        stub->on("POST", kAppointments, StubReply::json(appointments));
        stub->on("POST", kAdmissions, StubReply::json(admissions));
        stub->on("POST", kSpecialities, StubReply::json(specialities));
        stub->on("POST", kCompositions, StubReply::json("{}"));
    }
    // For a path that should have been asked exactly once. The check is an EXPECT because a fatal
    // assertion cannot be used in a function that returns a value. After several requests the
    // first body is still returned, and after none a null Json, so the comparison in the caller
    // fails as well.
    Json bodyOf(const char* path) const {
        const auto seen = stub->requestsTo("POST", path);
        EXPECT_EQ(seen.size(), 1u) << path;
        return seen.empty() ? Json() : parseJsonOrThrow(seen.front().body);
    }
    // The paths in the order in which the stub lists its requests, which is what the check on the
    // sequence needs.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const RecordedRequest& r : stub->requests()) out.push_back(r.path);
        return out;
    }
};

TEST_F(MainDashboardProviderTest, OpeningAsksTheCountThenTheDaysAppointmentsAdmissionsAndSpecialitiesInTurn) {
    // The first two appointments share visit v1 and the third has v2, so the visit ids sent later
    // show whether repeats were dropped.
    answer(page(R"({"id":"a1","visitId":"v1","practitionerId":"d1"},{"id":"a2","visitId":"v1","practitionerId":"d1"},{"id":"a3","visitId":"v2"})", 3),
           page("", 0), page("", 0));
    MainDashboardProvider provider;
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(provider.date(), "2024-03-05 00:00:00 - 2024-03-05 23:59:59");
    // Comes from "totalCount": the page itself has no rows.
    EXPECT_EQ(provider.practitionerCount(), 42);

    // One row is enough to ask for, since the number wanted is the total and not the page.
    EXPECT_EQ(bodyOf(kPractitioners), Json::parse(R"({"filter":[],"range":{"count":1,"page":0},"sort":[]})"));
    // The period goes out as one group with one condition. Appointments are asked for up to 10000
    // rows and admissions up to 100, the limits that decide later whether the data is partial.
    EXPECT_EQ(bodyOf(kAppointments), Json::parse(R"({"filter":[[{"key":"dateCreated","operation":"BET",
        "value":"2024-03-05 00:00:00 - 2024-03-05 23:59:59","obj":null}]],"range":{"count":10000,"page":0},"sort":[]})"));
    EXPECT_EQ(bodyOf(kAdmissions), Json::parse(R"({"filter":[[{"key":"dateCreated","operation":"BET",
        "value":"2024-03-05 00:00:00 - 2024-03-05 23:59:59","obj":null}]],"range":{"count":100,"page":0},"sort":[]})"));
    // Specialities do not depend on the period, hence the empty filter.
    EXPECT_EQ(bodyOf(kSpecialities), Json::parse(R"({"filter":[],"range":{"count":100,"page":0},"sort":[]})"));
    const Json compositions = bodyOf(kCompositions);
    EXPECT_EQ(compositions["templateIds"], Json::array({chiefComplaintTemplateId()}));
    EXPECT_EQ(compositions["encounterIds"], Json::parse(R"(["v1","v2"])")) << "each visit once";

    // The period's searches one after the other, each after the answer before it.
    std::vector<std::string> period;
    // Other requests may lie between these three, so the list is narrowed before the order is
    // compared.
    for (const std::string& path : paths())
        if (path == kAppointments || path == kAdmissions || path == kSpecialities) period.push_back(path);
    EXPECT_EQ(period, (std::vector<std::string>{kAppointments, kAdmissions, kSpecialities}));
    const auto order = stub->requests();
    // Gives the position of the first request to a path, or order.size() when there was none, so a
    // position below the size proves that the request was sent.
    const auto at = [&](const char* path) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i].path == path) return i;
        return order.size();
    };
    EXPECT_LT(at(kPractitioners), order.size());
    EXPECT_LT(at(kAppointments), at(kCompositions)) << "the income follows the appointments";
    // The totals of 3 and 0 lie within the 10000 and 100 rows asked for.
    EXPECT_FALSE(provider.partialData());
}

// The bed figures are the server's, for the inpatient beds of every ward over the period's whole
// days; one it does not give stays none.
TEST_F(MainDashboardProviderTest, TheBedFiguresAreTheServersForTheInpatientBedsOfEveryWardOverThePeriod) {
    answer(page(""), page(""), page(""));
    // The replies come in two shapes, a bare number and a number under "data", and both have to be
    // read. The average stay fails, to show that one missing figure leaves the others intact.
    stub->on("POST", kBedTurnoverRate, StubReply::json("4"));
    stub->on("POST", kBedTurnoverInterval, StubReply::json(R"({"data":2.5})"));
    stub->on("POST", kBedAverageStay, StubReply::json(R"({"message":"down"})", 500));
    stub->on("POST", kBedOccupancy, StubReply::json("62.5"));
    stub->on("POST", kBedCounts, StubReply::json(R"({"data":[{"status":"AVAILABLE","count":6},{"status":"OCCUPIED","count":2}]})"));
    MainDashboardProvider provider;
    ASSERT_TRUE(waitForReplies());
    // The four indicators take plain days and a bed type, while the bed counts below take the
    // first and last second of the period and no type.
    const Json indicator = Json::parse(R"({"startDate":"2024-03-05","endDate":"2024-03-05","baseType":"IPD"})");
    for (const char* path : {kBedTurnoverRate, kBedTurnoverInterval, kBedAverageStay, kBedOccupancy})
        EXPECT_EQ(bodyOf(path), indicator) << path;
    EXPECT_EQ(bodyOf(kBedCounts), Json::parse(R"({"startDate":"2024-03-05T00:00:00.000","endDate":"2024-03-05T23:59:59.000"})"));
    EXPECT_EQ(provider.bedIndicator(BedIndicator::TurnoverRate), 4.0);
    EXPECT_EQ(provider.bedIndicator(BedIndicator::TurnoverInterval), 2.5);
    EXPECT_EQ(provider.bedIndicator(BedIndicator::AverageLengthOfStay), std::nullopt);
    EXPECT_EQ(provider.bedIndicator(BedIndicator::OccupancyRate), 62.5);
    EXPECT_EQ(provider.bedCount("OCCUPIED"), 2);
    // The reply has no "Total" status: the figure is the sum of the statuses, 6 + 2 = 8.
    EXPECT_EQ(provider.bedCount("Total"), 8);

    // A new period asks again; a count that fails leaves the counters unknown.
    stub->clearRequests();
    stub->on("POST", kBedCounts, StubReply::json(R"({"message":"down"})", 500));
    // The times of day are dropped: 15:00 on the 1st to 08:00 on the 4th asks for the whole days
    // from the 1st to the 4th.
    provider.onChangeDateValue(DateTime::local(2024, 3, 1, 15, 0), DateTime::local(2024, 3, 4, 8, 0));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(bodyOf(kBedOccupancy)["startDate"], "2024-03-01");
    EXPECT_EQ(bodyOf(kBedOccupancy)["endDate"], "2024-03-04");
    // The 2 from the earlier period is not kept, because it would pass for a figure of the new
    // one.
    EXPECT_EQ(provider.bedCount("OCCUPIED"), std::nullopt);
    EXPECT_EQ(provider.bedIndicator(BedIndicator::TurnoverRate), 4.0);
}

TEST_F(MainDashboardProviderTest, EachSpecialityGetsOnePointOfEachKindInReplyOrder) {
    struct Case {
        const char* name;
        std::string appointments;
        std::string admissions;
        std::vector<std::string> inpatient;
        std::vector<std::string> outpatient;
    };
    // s2 and s3 are both called Surgery, so counts joined by name instead of id would show up in
    // the wrong point. The order s2, s1, s3 is neither by id nor by name, which shows that the
    // points follow the reply.
    const std::string specialities = page(R"({"id":"s2","name":"Surgery"},{"id":"s1","name":"Cardiology"},{"id":"s3","name":"Surgery"})");
    // In the first case a1 and a2 belong to s1 and a3 to s2, which gives Cardiology=2 and
    // Surgery=1 for outpatients; the one admission belongs to s2. Records without a speciality, or
    // with one not in the list, add to no point, and a speciality without records still gets its
    // point with 0.
    const std::vector<Case> cases = {
        {"both kinds", page(R"({"id":"a1","specialityId":"s1"},{"id":"a2","specialityId":"s1"},{"id":"a3","specialityId":"s2"})"),
         page(R"({"id":"i1","voided":false,"specialityId":"s2"})"), {"Surgery=1", "Cardiology=0", "Surgery=0"},
         {"Surgery=1", "Cardiology=2", "Surgery=0"}},
        {"without a speciality", page(R"({"id":"a1"},{"id":"a2","specialityId":"s3"})"), page(R"({"id":"i1","voided":false},{"id":"i2","voided":false})"),
         {"Surgery=0", "Cardiology=0", "Surgery=0"}, {"Surgery=0", "Cardiology=0", "Surgery=1"}},
        {"an unknown speciality", page(R"({"id":"a1","specialityId":"s9"})"), page(R"({"id":"i1","voided":false,"specialityId":"s9"})"),
         {"Surgery=0", "Cardiology=0", "Surgery=0"}, {"Surgery=0", "Cardiology=0", "Surgery=0"}},
        {"empty pages", page(""), page(""), {"Surgery=0", "Cardiology=0", "Surgery=0"},
         {"Surgery=0", "Cardiology=0", "Surgery=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearRequests();
        answer(c.appointments, c.admissions, specialities);
        MainDashboardProvider provider;
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(pointsOf(provider.inpatient()), c.inpatient);
        EXPECT_EQ(pointsOf(provider.outpatient()), c.outpatient);
        // The two specialities with the same name are not merged.
        EXPECT_EQ(provider.specialities().size(), 3u);
    }
}

TEST_F(MainDashboardProviderTest, FailedSearchesKeepWhatTheyHeldAndCountNothing) {
    answer(page(R"({"id":"a1","specialityId":"s1"})"), page(R"({"id":"i1","voided":false,"specialityId":"s1"})"),
           page(R"({"id":"s1","name":"Cardiology"})"));
    MainDashboardProvider provider;
    ASSERT_TRUE(waitForReplies());
    // Sets the starting value: the 0 expected further down has to be a change from 1.
    ASSERT_EQ(pointsOf(provider.outpatient()), std::vector<std::string>{"Cardiology=1"});

    // The searches of the next period fail: the lists stay, the counts are 0, the count stays.
    stub->on("POST", kAppointments, StubReply::json(R"({"message":"down"})", 500));
    stub->on("POST", kAdmissions, StubReply::json(R"({"message":"down"})", 500));
    stub->on("POST", kPractitioners, StubReply::json(R"({"message":"down"})", 500));
    // Connected after the first load has settled, so the notifications of the opening are not
    // counted.
    int notified = 0;
    QObject::connect(&provider, &MainDashboardProvider::changed, [&notified] { ++notified; });
    provider.onChangeDateValue(DateTime::local(2024, 3, 6), DateTime::local(2024, 3, 6));
    // The count is asked for with its own call here; its failure leaves the 42 from the opening.
    provider.getTotalPractitioner();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(pointsOf(provider.outpatient()), std::vector<std::string>{"Cardiology=0"});
    EXPECT_EQ(pointsOf(provider.inpatient()), std::vector<std::string>{"Cardiology=0"});
    // The list still holds the appointment of the earlier period although the points say 0, so the
    // list's size cannot stand in for the count of the period shown.
    ASSERT_EQ(provider.appointments().size(), 1u);
    EXPECT_EQ(provider.admissions().size(), 1u);
    EXPECT_EQ(provider.practitionerCount(), 42);
    EXPECT_EQ(notified, 3) << "the period, the bed figures and the count notify in every case";

    // A failed speciality search empties both series.
    stub->on("POST", kSpecialities, StubReply::json(R"({"message":"down"})", 500));
    // Without specialities there is nothing to draw points for, so the series become empty instead
    // of falling to 0.
    provider.onChangeDateValue(DateTime::local(2024, 3, 7), DateTime::local(2024, 3, 7));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(provider.inpatient().empty());
    EXPECT_TRUE(provider.outpatient().empty());
}

TEST_F(MainDashboardProviderTest, IncomeRowsGroupByPractitionerInFirstOccurrenceOrderWithExactSums) {
    // Five appointments make three groups: d1 with a1, a3 and a4, then d9 with a2, then the empty
    // id with a5. For d1 the prices are 0.1 and 0.2, and a4 has no service and adds nothing.
    answer(page(R"(
        {"id":"a1","visitId":"v1","practitionerId":"d1","practitioner":{"id":"d1","firstName":"Bat"},"service":{"id":"x","price":0.1}},
        {"id":"a2","visitId":"v2","practitionerId":"d9"},
        {"id":"a3","visitId":"v1","practitionerId":"d1","service":{"id":"y","price":0.2}},
        {"id":"a4","visitId":"v3","practitionerId":"d1"},
        {"id":"a5","visitId":"v4"})"),
           page(""), page(""));
    MainDashboardProvider provider;
    ASSERT_TRUE(waitForReplies());
    const auto& rows = provider.doctorIncomes();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].practitioner.id, "d1");
    EXPECT_EQ(rows[0].practitioner.firstName, "Bat");
    // Added as doubles, 0.1 and 0.2 give slightly more than 0.3, so this comparison needs decimal
    // sums.
    EXPECT_EQ(rows[0].totalAmount, Money::parse("0.3")) << "summed exactly";
    EXPECT_EQ(rows[1].practitioner.id, "d9") << "a bare practitioner holding the group's id";
    EXPECT_FALSE(rows[1].practitioner.firstName);
    EXPECT_TRUE(rows[1].practitioner.specialities.empty());
    EXPECT_TRUE(rows[1].totalAmount.isZero());
    EXPECT_EQ(rows[2].practitioner.id, "") << "the appointments without a practitioner";
    // The counts are 0 because the compositions reply was empty; the amounts do not depend on it.
    for (const auto& row : rows) {
        EXPECT_EQ(row.first, 0);
        EXPECT_EQ(row.followUp, 0);
        EXPECT_EQ(row.total, 0);
    }
    // v1 occurs in a1 and a3 but is sent once, and v4 is sent although its appointment has no
    // practitioner.
    EXPECT_EQ(bodyOf(kCompositions)["encounterIds"], Json::parse(R"(["v1","v2","v3","v4"])"));

    const Json written = rows[0].toJson();
    // Compared as a vector, so the order of the written keys counts too.
    EXPECT_EQ(test::keysOf(written), (std::vector<std::string>{"practitioner", "first", "followUp", "total", "totalAmount"}));
    EXPECT_EQ(written["practitioner"]["id"], "d1");
    EXPECT_TRUE(written["totalAmount"].is_number_float());
    // Exact equality holds here because the decimal 0.3 and the literal turn into the same double.
    EXPECT_EQ(written["totalAmount"].get<double>(), 0.3);
    EXPECT_TRUE(rows[1].toJson()["totalAmount"].is_number_float()) << "0.0, not 0";
}

TEST_F(MainDashboardProviderTest, CountedEncounterCodesFillFirstAndFollowUp) {
    const std::vector<Appointment> appointments = {
        Appointment::fromJson(Json::parse(R"({"id":"a1","practitionerId":"d1"})")),
        Appointment::fromJson(Json::parse(R"({"id":"a2","practitionerId":"d2"})")),
    };
    // Counts are keyed by practitioner id and then by code. For d1, at0010 gives first = 2 and
    // at0011 gives followUp = 1. The 5 under at0099 go into neither field nor the total, which is
    // 3 and not 8. d2 has no entry and gets zeros.
    const Helper::EncounterTypeCounts counts = {{"d1", {{"at0010", 2}, {"at0011", 1}, {"at0099", 5}}}};
    const auto rows = MainDashboardProvider::doctorIncomeRows(appointments, counts);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, 2);
    EXPECT_EQ(rows[0].followUp, 1);
    EXPECT_EQ(rows[0].total, 3);
    EXPECT_EQ(rows[1].total, 0);
}

TEST_F(MainDashboardProviderTest, APageTheServerHoldsMoreOfIsMarkedPartial) {
    struct Case {
        int appointmentsTotal;
        int admissionsTotal;
        bool partial;
    };
    // The limits themselves still count as complete: 10000 appointments and 100 admissions are
    // what was asked for, and one more of either marks the data partial. The pages carry no rows,
    // so the mark cannot come from comparing the total with the rows received.
    for (const Case& c : std::vector<Case>{{10000, 100, false}, {10001, 0, true}, {0, 101, true}}) {
        SCOPED_TRACE(std::to_string(c.appointmentsTotal) + " " + std::to_string(c.admissionsTotal));
        answer(page("", c.appointmentsTotal), page("", c.admissionsTotal), page(""));
        MainDashboardProvider provider;
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(provider.partialData(), c.partial);
    }
}

TEST_F(MainDashboardProviderTest, APeriodChangeWhileTheFirstLoadAnswersShowsOnlyTheNewerPeriod) {
    // The empty appointments reply is a placeholder, replaced below by a handler that looks at the
    // period in the body.
    answer("", page(R"({"id":"i1","voided":false,"specialityId":"s1"})"), page(R"({"id":"s1","name":"Cardiology"})"));
    // The opening's period (today) answers late, whichever request reaches the stub first.
    const auto today = [](const RecordedRequest& r) { return r.body.find("2024-03-05 00:00:00") != std::string::npos; };
    stub->on("POST", kAppointments, [today](const RecordedRequest& r) {
        if (!today(r)) return StubReply::json(page(R"({"id":"new1","specialityId":"s1"})", 1));
        // The old period has two rows and the new one has one, so a point of 2 would reveal that
        // the late answer got through.
        StubReply late = StubReply::json(page(R"({"id":"old1","specialityId":"s1"},{"id":"old2","specialityId":"s1"})", 2));
        late.delay = std::chrono::milliseconds(300);
        return late;
    });
    // The old period would also give two admissions, should the first load get as far as asking
    // for them.
    stub->on("POST", kAdmissions, [today](const RecordedRequest& r) {
        return StubReply::json(today(r) ? page(R"({"id":"old","voided":false,"specialityId":"s1"},{"id":"old","voided":false,"specialityId":"s1"})")
                                        : page(R"({"id":"new","voided":false,"specialityId":"s1"})"));
    });
    MainDashboardProvider provider;
    // Called straight after construction, before the test waits for replies, so the opening's load
    // is still under way.
    provider.onChangeDateValue(DateTime::local(2024, 3, 1), DateTime::local(2024, 3, 2));
    ASSERT_TRUE(waitForReplies());
    // Both periods sent their appointment search: the first load is overtaken, not held back.
    EXPECT_EQ(stub->requestsTo("POST", kAppointments).size(), 2u);
    EXPECT_EQ(pointsOf(provider.outpatient()), std::vector<std::string>{"Cardiology=1"});
    EXPECT_EQ(pointsOf(provider.inpatient()), std::vector<std::string>{"Cardiology=1"});
    ASSERT_EQ(provider.appointments().size(), 1u);
    EXPECT_EQ(provider.appointments()[0].id, "new1");
    EXPECT_EQ(stub->requestsTo("POST", kAdmissions).size(), 1u) << "the overtaken load goes no further";
    EXPECT_EQ(provider.date(), "2024-03-01 00:00:00 - 2024-03-02 23:59:59");
}

TEST_F(MainDashboardProviderTest, AClosedDashboardIgnoresLateAnswers) {
    answer(page(R"({"id":"a1"})"), page(""), page(""));
    const auto calls = std::make_shared<std::atomic<int>>(0);
    // The first practitioner reply is slow, so it is still on its way when the provider is
    // destroyed.
    stub->on("POST", kPractitioners, test::slowFirstReply(page("", 7), page("", 7), calls));
    auto provider = std::make_unique<MainDashboardProvider>();
    provider.reset();
    // No state is left to compare; what counts is that the outstanding replies arrive without a
    // provider to receive them.
    EXPECT_TRUE(waitForReplies());
}

} // namespace HIS_LOCAL
} // namespace
} // namespace his
