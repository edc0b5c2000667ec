// The outpatient report's holder on the stub: the two list bodies and the claim search on the
// wire, the totals, paging and filter changes, failed and overtaken requests.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/lookup/report_ambulatory_provider.h"
#include "support/delayed_replies.h"
#include "support/filter_line.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace report_ambulatory_provider_test {

using test::StubReply;

// The tests drive the outpatient report against a stubbed server. Each reload asks for a page of
// appointments and a page of queue entries, joins them into one list of rows, and then looks up
// the claims of the visits on those rows. The constructor starts the first reload, so replies have
// to be registered before open(). After each change settle() has to run before rows, totals or
// recorded bodies are read.
constexpr const char* kAppointmentSearch = "/appointment/appointment/search";
constexpr const char* kQueueSearch = "/queue/queue-entry/search";
constexpr const char* kClaimSearch = "/emd/emdDiagnosis/search";
constexpr const char* kFormResults = "/encounter/encounter/composition/results-many";
// The full day of the fixed clock below; change the two together.
constexpr const char* kDay = "2025-05-02 00:00:00 - 2025-05-02 23:59:59";
constexpr const char* kOneAppointment = R"({"data":[{"id":"a1","visitId":"v1","status":"BOOKED"}],"totalCount":1})";
// The entry has a priority but no date, which is what the combined date and priority text is
// checked with.
constexpr const char* kOneEntry = R"({"data":[{"id":"q1","visitId":"v2","status":"ARRIVED","priority":3}],"totalCount":1})";
constexpr const char* kNone = R"({"data":[],"totalCount":0})";

// Holds the report and the default replies: one appointment, one queue entry and no claims, so
// each list gives one row with a visit of its own.
class ReportAmbulatoryTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", kAppointmentSearch, StubReply::json(kOneAppointment));
        stub->on("POST", kQueueSearch, StubReply::json(kOneEntry));
        stub->on("POST", kClaimSearch, StubReply::json(kNone));
        stub->on("POST", kFormResults, StubReply::json("{}"));
    }
    // The report is destroyed while the server still exists, so it can't outlive the server it
    // sends requests to.
    void TearDown() override {
        report.reset();
        ServerFixture::TearDown();
    }
    void open() {
        report = std::make_unique<ReportAmbulatoryProvider>();
        settle();
    }
    // Loading may end while an overtaken request is still open, so the outstanding replies are
    // waited for as well.
    void settle() {
        ASSERT_TRUE(test::waitFor([&] { return !report->loading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
    }
    std::vector<Json> bodies(const char* path) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(parseJsonOrThrow(r.body));
        return out;
    }
    std::vector<std::string> rowIds() const {
        std::vector<std::string> ids;
        for (const auto& row : report->rows()) ids.push_back(row.id);
        return ids;
    }

    ScopedClock clock{DateTime::local(2025, 5, 2, 10, 30)};
    std::unique_ptr<ReportAmbulatoryProvider> report;
};

// The number of requests is checked along with their text, so a list asked for twice on opening
// would fail.
TEST_F(ReportAmbulatoryTest, OpeningSendsBothListsThenOneClaimSearchWithTheVisits) {
    open();
    const auto appointments = bodies(kAppointmentSearch);
    ASSERT_EQ(appointments.size(), 1u);
    EXPECT_EQ(test::filterLine(appointments[0]), std::string("dateTime BET ") + kDay + " #50 sort dateTime desc");
    EXPECT_EQ(appointments[0]["range"]["page"], 0);
    const auto queue = bodies(kQueueSearch);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(test::filterLine(queue[0]),
              std::string("checkInAt BET ") + kDay + " AND baseType NEQ EMERGENCY @queue #50 sort checkInAt desc");

    // Appointments come before queue entries.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"a1", "q1"}));
    // The part before the slash is empty because the entry has no date.
    EXPECT_EQ(report->rows()[1].dateOrPriority(), " / 3");
    // The total adds those of the two replies, 1 and 1.
    EXPECT_EQ(report->totalCount(), 2);
    EXPECT_EQ(report->visitIds(), (std::vector<std::string>{"v1", "v2"}));
    const auto claims = bodies(kClaimSearch);
    ASSERT_EQ(claims.size(), 1u);
    // The claims are sorted by creation date ascending, so when a visit has several, the last one
    // read is the newest.
    EXPECT_EQ(test::filterLine(claims[0]), "visitId eq [v1, v2] #100 sort dateCreated asc");
}

// The newest claim of v1 is put on the second page on purpose: a reader that stopped after the
// first 100 lines would keep "A".
TEST_F(ReportAmbulatoryTest, TheNewestClaimOfAVisitWinsAndClaimsArePagedToTheirTotal) {
    // 101 lines: the first page holds "A" and 99 others, the second the cancelled one.
    Json first = Json::array();
    first.push_back(Json{{"id", "c0"}, {"visitId", "v1"}, {"parentServiceNumber", "A"}});
    // With c0 this makes 100 lines, exactly one page. The total of 101 is what calls for the
    // second request.
    for (int i = 1; i < 100; ++i) first.push_back(Json{{"id", "c" + std::to_string(i)}, {"visitId", "x" + std::to_string(i)}});
    const std::string page0 = Json{{"data", first}, {"totalCount", 101}}.dump();
    const std::string page1 = R"({"data":[{"id":"c100","visitId":"v1","parentServiceNumber":"B_CANCEL"}],"totalCount":101})";
    // The reply is chosen by the page in the request, so asking for the first page again would not
    // bring the cancelled line.
    stub->on("POST", kClaimSearch, [page0, page1](const test::RecordedRequest& r) {
        const Json body = parseJsonOrThrow(r.body);
        return StubReply::json(body["range"]["page"] == 0 ? page0 : page1);
    });
    open();
    const auto claims = bodies(kClaimSearch);
    ASSERT_EQ(claims.size(), 2u);
    EXPECT_EQ(claims[1]["range"]["page"], 1);
    ASSERT_TRUE(report->claims().count("v1"));
    const EmdDiagnosis& line = report->claims().at("v1");
    EXPECT_EQ(line.parentServiceNumber, "B_CANCEL");
    EmdDiagnosis cancelled;
    cancelled.parentServiceNumber = "X_CANCEL";
    // The colour is compared with that of another number ending in _CANCEL, so the test doesn't
    // depend on a particular colour value.
    EXPECT_EQ(line.color(), cancelled.color());
}

// Without rows there are no visit ids, so the claim search is left out and not sent with an empty
// list.
TEST_F(ReportAmbulatoryTest, AnEmptyPeriodSendsNoClaimSearch) {
    stub->on("POST", kAppointmentSearch, StubReply::json(kNone));
    stub->on("POST", kQueueSearch, StubReply::json(kNone));
    open();
    EXPECT_TRUE(report->rows().empty());
    EXPECT_EQ(report->totalCount(), 0);
    EXPECT_TRUE(stub->requestsTo("POST", kClaimSearch).empty());
}

TEST_F(ReportAmbulatoryTest, ChoicesAndANewPeriodStartAtPageZero) {
    open();
    // Moving to page 2 first makes the return to page 0 visible; from page 0 it would prove
    // nothing.
    report->onChangePage(2);
    settle();
    EXPECT_EQ(bodies(kAppointmentSearch).back()["range"]["page"], 2);

    report->onChooseSpecialty("s1");
    settle();
    EXPECT_EQ(report->page(), 0);
    // The specialty stands before the period, and the practitioner chosen next goes between the
    // two.
    EXPECT_EQ(test::filterLine(bodies(kAppointmentSearch).back()),
              std::string("specialityId EQ s1 AND dateTime BET ") + kDay + " #50 sort dateTime desc");
    EXPECT_EQ(test::filterLine(bodies(kQueueSearch).back()), std::string("specialityId EQ s1 AND checkInAt BET ") + kDay +
                                                                 " AND baseType NEQ EMERGENCY @queue #50 sort checkInAt desc");
    report->onChoosePractitioner("p1");
    settle();
    EXPECT_EQ(test::filterLine(bodies(kAppointmentSearch).back()),
              std::string("specialityId EQ s1 AND practitionerId EQ p1 AND dateTime BET ") + kDay + " #50 sort dateTime desc");

    report->onChangePage(1);
    settle();
    report->onChangeDate(DateTime::local(2025, 5, 1, 0, 0), DateTime::local(2025, 5, 3, 0, 0));
    settle();
    EXPECT_EQ(report->page(), 0);
    const Json last = bodies(kAppointmentSearch).back();
    EXPECT_EQ(last["range"]["page"], 0);
    // The period is the third term, after specialty and practitioner. Its end is widened from
    // midnight to 23:59:59.
    EXPECT_EQ(last["filter"][0][2]["value"], "2025-05-01 00:00:00 - 2025-05-03 23:59:59");

    report->onChooseSpecialty(std::nullopt);
    settle();
    // Clearing the specialty removes its term and keeps the practitioner. A match at position 0
    // means the line begins with the practitioner.
    EXPECT_EQ(test::filterLine(bodies(kAppointmentSearch).back()).rfind("practitionerId EQ p1 AND dateTime BET", 0), 0u);
}

// The two lists fail independently: without the appointments the queue entry is still shown, and
// the total counts it alone.
TEST_F(ReportAmbulatoryTest, FailedRequestsAddNothingAndKeepTheClaims) {
    stub->on("POST", kClaimSearch, StubReply::json(R"({"data":[{"id":"c1","visitId":"v1","parentServiceNumber":"S-1"}],"totalCount":1})"));
    open();
    ASSERT_EQ(report->claims().size(), 1u);
    stub->on("POST", kAppointmentSearch, StubReply::json(R"({"message":"down"})", 500));
    stub->on("POST", kClaimSearch, StubReply::json(R"({"message":"down"})", 500));
    report->onChangePage(1);
    settle();
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"q1"}));
    EXPECT_EQ(report->totalCount(), 1);
    // The claim of v1 comes from the first load. The failed search doesn't clear it, although v1
    // has no row on this page.
    EXPECT_EQ(report->claims().at("v1").parentServiceNumber, "S-1");
}

// The old reply carries a row and a visit found nowhere else, so any trace of it would show in the
// ids, the total or the visits.
TEST_F(ReportAmbulatoryTest, ALateAnswerOfAnOlderReloadChangesNothing) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kAppointmentSearch,
             test::slowFirstReply(R"({"data":[{"id":"old","visitId":"v9"}],"totalCount":1})", kOneAppointment, calls));
    // open() is not used because it would wait for the slow reply, and nothing would be overtaken.
    report = std::make_unique<ReportAmbulatoryProvider>();
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }, 5000));
    report->onChangePage(1);
    settle();
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kAppointmentSearch).size() == 2; }, 5000));
    // The checks mean something only once the slow reply has arrived too.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"a1", "q1"}));
    EXPECT_EQ(report->totalCount(), 2);
    EXPECT_EQ(report->visitIds(), (std::vector<std::string>{"v1", "v2"}));
}

// The empty id keeps its place in the report's list of visits but is filtered out of the search,
// which asks for v1 alone.
TEST_F(ReportAmbulatoryTest, ARowWithoutAVisitAddsTheEmptyIdButIsNotAsked) {
    stub->on("POST", kQueueSearch, StubReply::json(R"({"data":[{"id":"q1"}],"totalCount":1})"));
    open();
    EXPECT_EQ(report->visitIds(), (std::vector<std::string>{"v1", ""}));
    EXPECT_EQ(test::filterLine(bodies(kClaimSearch).at(0)), "visitId eq [v1] #100 sort dateCreated asc");
}

} // namespace report_ambulatory_provider_test
} // namespace his
