// The triage history of a case against the loopback stub: the first search, paging, the
// vital-sign points, the latest page winning, an appended assessment and the discharge.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/emergency/emergency_patient_list_provider.h"
#include "core/emergency/emergency_records.h"
#include "core/emergency/emergency_triage_history_tab_provider.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

namespace emergency_triage_history_tab_provider_test {

using his::EmergencyCase;
using his::EmergencyTriageHistoryTabProvider;
using his::Json;
using his::test::StubReply;

// Runs the holder of one case's triage history against a stub HTTP server and checks what it
// requests, keeps and announces. Constructing the holder already starts the page 0 search, so a
// test registers its stub replies first, builds the holder, waits for the replies and then reads
// rows, totals and chart series. The page handler works out its rows from the request's own range,
// so one handler serves both pages. Popups are collected in a recording port of the fixture, where
// the discharge tests read them.
constexpr const char* kSearch = "/emergency/emergency-triage-queue/search";

// The id ends up both in the search filter and in the path of the close request, so the stub paths
// below must use the same "case-1".
EmergencyCase openCase() {
    EmergencyCase c;
    c.id = "case-1";
    c.visitId = "v1";
    c.status = "ARRIVED";
    return c;
}

// The case's `total` assessments, newest first, answered page by page as asked; each answer
// waits `delayMs` on page 0.
his::test::StubServer::Handler assessments(int total, int delayMs = 0) {
    // Captures by value, because the stub calls the handler long after this function has returned.
    return [=](const his::test::RecordedRequest& r) {
        const Json range = Json::parse(r.body)["range"];
        const int count = range["count"], page = range["page"];
        Json rows = Json::array();
        // With 31 rows and a count of 30, page 0 gives t0 to t29 and page 1 runs from 30 to
        // min(31, 60), which is t30 alone. A page past the end gives an empty list.
        for (int i = page * count; i < std::min(total, (page + 1) * count); ++i)
            rows.push_back({{"id", "t" + std::to_string(i)}, {"voided", false}, {"hearthRate", i == 0 ? "less than 41" : "72"},
                            {"bodyTemperature", "36.6"}, {"respiratoryRate", "18"},
                            {"dateCreated", "2024-03-05T02:14:00Z"}});
        // Rounds the page count up: 31 rows give (31 + 29) / 30 = 2 pages, and no rows give 0. The
        // request must carry a count above zero.
        Json reply = {{"data", rows}, {"totalCount", total}, {"totalPage", (total + count - 1) / count}};
        auto answer = StubReply::json(reply.dump());
        if (page == 0) answer.delay = std::chrono::milliseconds(delayMs);
        return answer;
    };
}

// The holder is built inside each test rather than in the set-up, so that the stub replies can be
// registered before its first search. It is declared after the popups and is therefore destroyed
// before them.
class EmergencyTriageHistoryTabProviderTest : public his::test::ServerFixture {
protected:
    his::test::RecordingPopupPort popups;
    std::unique_ptr<EmergencyTriageHistoryTabProvider> holder;

    // Returns void because ASSERT_TRUE needs it; a failed wait leaves only this helper and the
    // test body runs on.
    void open(EmergencyCase c = openCase()) {
        holder = std::make_unique<EmergencyTriageHistoryTabProvider>(std::move(c));
        ASSERT_TRUE(waitForReplies());
    }
};

TEST_F(EmergencyTriageHistoryTabProviderTest, TheFirstSearchAndItsPages) {
    // One row more than a page of 30, so a second page exists and holds a single row.
    stub->on("POST", kSearch, assessments(31));
    open();
    const auto sent = stub->requestsTo("POST", kSearch);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    EXPECT_EQ(body["range"], Json::parse(R"({"count":30,"page":0})"));
    EXPECT_EQ(body["sort"][0]["name"], "dateCreated");
    EXPECT_EQ(body["sort"][0]["ascending"], false);
    // Looks for the quoted texts anywhere in the body, so the filter's place in the JSON is not
    // fixed by this test.
    EXPECT_NE(body.dump().find(R"("case-1")"), std::string::npos) << body.dump();
    EXPECT_NE(body.dump().find(R"("EQ")"), std::string::npos) << body.dump();
    EXPECT_EQ(holder->queues().size(), 30u);
    EXPECT_EQ(holder->totalCount(), 31);
    EXPECT_EQ(holder->totalPage(), 2);
    // Row 0 has the unreadable "less than 41" and still gets its point, with y 0, so the series
    // keeps one point per row.
    ASSERT_EQ(holder->heartRateSeries().size(), 30u);
    EXPECT_EQ(holder->heartRateSeries()[0].y, 0) << "a cell text is no number";
    EXPECT_EQ(holder->heartRateSeries()[1].y, 72);
    EXPECT_EQ(holder->temperatureSeries()[0].y, 36.6);
    EXPECT_EQ(holder->respiratoryRateSeries()[0].y, 18);
    EXPECT_TRUE(holder->heartRateSeries()[0].dateValue);
    // The stub rows have no blood pressure fields at all, which gives no points instead of points
    // at 0.
    EXPECT_TRUE(holder->lowestBloodPressureSeries().empty());
    EXPECT_TRUE(holder->highestBloodPressureSeries().empty());

    QCoro::waitFor(holder->onChangePage(1));
    EXPECT_EQ(holder->currentPage(), 1);
    // Page 1 replaces the 30 rows of page 0; appending would give 31.
    ASSERT_EQ(holder->queues().size(), 1u);
    EXPECT_EQ(holder->queues()[0].id, "t30");
}

TEST_F(EmergencyTriageHistoryTabProviderTest, EachLoadIsAnnouncedOnceAFailedOneToo) {
    stub->on("POST", kSearch, StubReply::json("{}", 500));
    holder = std::make_unique<EmergencyTriageHistoryTabProvider>(openCase());
    int loads = 0;
    // Connected before the event loop runs again, since the first load is announced only after its
    // reply. Using open() here would miss that announcement.
    QObject::connect(holder.get(), &EmergencyTriageHistoryTabProvider::loaded, [&] { ++loads; });
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(his::test::waitFor([&] { return loads == 1; }));
    (void)holder->onChangePage(1);
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(his::test::waitFor([&] { return loads == 2; }));
}

TEST_F(EmergencyTriageHistoryTabProviderTest, OnlyTheLatestPageRequestFillsTheTable) {
    stub->on("POST", kSearch, assessments(31, 300));
    holder = std::make_unique<EmergencyTriageHistoryTabProvider>(openCase());
    (void)holder->onChangePage(1);
    // Both searches must have reached the stub before the wait for replies, or the page 0 answer
    // might not be in play at all.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kSearch).size() == 2; }));
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(his::test::waitFor([&] { return !holder->queues().empty(); }));
    // The slow page 0 answers last but does not overwrite page 1.
    EXPECT_FALSE(his::test::waitFor([&] { return holder->queues().size() != 1; }, 500));
    EXPECT_EQ(holder->queues()[0].id, "t30");
}

TEST_F(EmergencyTriageHistoryTabProviderTest, AFailedSearchLeavesTheTabEmptyAndASavedCardIsAppended) {
    stub->on("POST", kSearch, StubReply::json("{}", 500));
    open();
    EXPECT_TRUE(holder->queues().empty());
    EXPECT_TRUE(popups.shown.empty());
    EXPECT_FALSE(holder->isDischarged());
    // Connected after the first load has ended, so the counter would move only for a new one.
    int loads = 0;
    QObject::connect(holder.get(), &EmergencyTriageHistoryTabProvider::loaded, [&] { ++loads; });
    his::EmergencyTriageQueue saved;
    saved.id = "new";
    holder->addQueue(saved);
    EXPECT_EQ(loads, 0) << "an appended assessment is no load";
    ASSERT_EQ(holder->queues().size(), 1u);
    EXPECT_EQ(holder->queues().back().id, "new");
    EXPECT_EQ(stub->requestsTo("POST", kSearch).size(), 1u) << "no reload";

    EmergencyCase discharged = openCase();
    discharged.status = "DISCHARGED";
    // The temporary holder is asked before the event loop runs, so the answer comes from the
    // status of the case it was given, not from a reply.
    EXPECT_TRUE(EmergencyTriageHistoryTabProvider(discharged).isDischarged());
}

TEST_F(EmergencyTriageHistoryTabProviderTest, DischargeClosesTheCaseAndDropsItFromTheQueue) {
    stub->on("POST", kSearch, assessments(0));
    stub->on("POST", "/emergency/emergency-case/search",
             StubReply::json(R"({"data":[{"id":"case-1","voided":false,"visitId":"v1","status":"ARRIVED"}],"totalCount":1})"));
    stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
    // Answers whatever else the patient list asks for while it loads.
    stub->onAny([](const his::test::RecordedRequest&) { return StubReply::json(R"({"data":[]})"); });
    stub->on("GET", "/emergency/emergency-case/close/case-1", StubReply::json(R"({"id":"case-1","voided":false,"status":"DISCHARGED"})"));
    his::EmergencyPatientListProvider queue;
    // The case must be in the list first; otherwise the empty list after the discharge would prove
    // nothing.
    ASSERT_TRUE(his::test::waitFor([&] { return !queue.isLoading() && queue.cases().size() == 1; }));
    open();
    EXPECT_TRUE(QCoro::waitFor(holder->discharge(&queue)));
    EXPECT_TRUE(queue.cases().empty());
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "success");
    EXPECT_EQ(popups.shown.back().text, "Successfully_discharge");
}

TEST_F(EmergencyTriageHistoryTabProviderTest, AFailedDischargeShowsTheServersMessageAndKeepsTheCase) {
    stub->on("POST", kSearch, assessments(0));
    stub->on("GET", "/emergency/emergency-case/close/case-1", StubReply::json(R"({"message":"Open orders remain"})", 400));
    open();
    // A failing discharge is run with a null list, so this path has to work without one.
    EXPECT_FALSE(QCoro::waitFor(holder->discharge(nullptr)));
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Open orders remain");
}

} // namespace emergency_triage_history_tab_provider_test
