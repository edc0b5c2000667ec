// The emergency queue's holder against the loopback stub: the paged case search, the three
// passes and what they file per visit, the re-triage countdown, the selection with its ticket,
// removal, and replies that come late or to a holder that has gone.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/delay_timer.h"
#include "core/base/json.h"
#include "core/emergency/emergency_patient_list_provider.h"
#include "core/emergency/emergency_records.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

namespace emergency_patient_list_provider_test {

using his::EmergencyCase;
using his::EmergencyPatientListProvider;
using his::Json;
using his::test::StubReply;

constexpr const char* kCaseSearch = "/emergency/emergency-case/search";
constexpr const char* kResultsMany = "/encounter/encounter/composition/results-many";
constexpr const char* kLabSearch = "/laboratory/main_order/search";
constexpr const char* kRadiologySearch = "/radiology/order/search";
// The results-many request names both template ids, and its reply files each visit's compositions
// under them as keys.
constexpr const char* kTriageForm = "01JSX2HRH4SJ3N2RVPW5DPNP8E";
constexpr const char* kDiagnosis = "01J1SFQ2BVE7AT1DQK11QV7KEK";

// The text goes into both ids, so openCase("0") is case c0 with visit v0. Tests rely on this
// pairing to find a case's extras.
Json openCase(const std::string& n) {
    return Json::parse(R"({"id":"c)" + n + R"(","voided":false,"visitId":"v)" + n + R"(","status":"ARRIVED"})");
}

// A page of the case search: `cases` with the total count.
std::string casePage(const std::vector<Json>& cases, int totalCount) {
    // The total is given apart from the rows, so a test can announce more cases than the page
    // holds and make the holder ask for the next one.
    Json page = Json::object();
    page["data"] = cases;
    page["totalCount"] = totalCount;
    return page.dump();
}

// The server's list of `total` open cases, newest first, answered page by page as asked.
his::test::StubServer::Handler openCases(int total) {
    // Captures the total by value, because the handler outlives this call and is run for each
    // later request.
    return [total](const his::test::RecordedRequest& r) {
        const Json range = Json::parse(r.body)["range"];
        const int count = range["count"], page = range["page"];
        std::vector<Json> rows;
        // Sends the slice of the page asked for. With 17 cases and a count of 15, page 0 holds 0
        // to 14 and page 1 holds 15 and 16.
        for (int i = page * count; i < std::min(total, (page + 1) * count); ++i) rows.push_back(openCase(std::to_string(i)));
        return StubReply::json(casePage(rows, total));
    };
}

class EmergencyPatientListProviderTest : public his::test::ServerFixture {
protected:
    // Default replies leave the passes without anything to file. The case search has no default,
    // so each test must stub it before making a holder.
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        stub->on("POST", kResultsMany, StubReply::json("{}"));
        stub->on("POST", kLabSearch, StubReply::json(R"({"data":[]})"));
        stub->on("POST", kRadiologySearch, StubReply::json(R"({"data":[]})"));
    }
    std::unique_ptr<EmergencyPatientListProvider> holder;

    void open() {
        holder = std::make_unique<EmergencyPatientListProvider>();
        ASSERT_TRUE(settled());
    }
    // The loading flag alone is not taken as the end: replies still under way, such as those of
    // the passes, are waited for too. If the flag does not clear in time the result is false and
    // the second wait is skipped.
    bool settled() { return his::test::waitFor([this] { return !holder->isLoading(); }) && waitForReplies(); }
    std::vector<Json> bodiesTo(const char* path) const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", path)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    // A visit without an entry gives a null Json, so comparing with Json() checks that nothing was
    // filed. A key missing from an existing entry is checked with contains instead.
    Json extras(const std::string& visitId) const {
        const his::EmergencyVisitExtras* e = holder->extrasOf(visitId);
        return e ? e->toJson() : Json();
    }
    std::vector<std::string> caseIds() const {
        std::vector<std::string> ids;
        for (const EmergencyCase& c : holder->cases()) ids.push_back(c.id.value_or(""));
        return ids;
    }
};

TEST_F(EmergencyPatientListProviderTest, SeventeenOpenCasesAreAllListedOverTwoPagesNewestFirst) {
    stub->on("POST", kCaseSearch, openCases(17));
    open();
    const std::vector<Json> searches = bodiesTo(kCaseSearch);
    // 17 cases at 15 a page need two requests, and the second differs only in its page number.
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(searches[0], Json::parse(R"({
        "filter":[[{"key":"status","operation":"NEQ","value":"DISCHARGED","obj":null}]],
        "range":{"count":15,"page":0},
        "sort":[{"ascending":false,"name":"dateCreated"}]})"));
    EXPECT_EQ(searches[1]["range"], Json::parse(R"({"count":15,"page":1})"));
    EXPECT_EQ(searches[1]["filter"], searches[0]["filter"]);
    ASSERT_EQ(holder->cases().size(), 17u);
    // The order of the server's pages is kept across the join, from c0 on the first page to c16 on
    // the second.
    EXPECT_EQ(holder->cases().front().id, "c0");
    EXPECT_EQ(holder->cases().back().id, "c16");
    EXPECT_EQ(holder->visitIds().size(), 17u);

    // A reload asks again from the first page; one page is enough for a short list.
    stub->clearRequests();
    stub->on("POST", kCaseSearch, openCases(3));
    (void)holder->getResponse();
    ASSERT_TRUE(settled());
    // Three cases on the first page already reach the total of 3, so no second page is asked for.
    ASSERT_EQ(bodiesTo(kCaseSearch).size(), 1u);
    EXPECT_EQ(bodiesTo(kCaseSearch)[0]["range"], Json::parse(R"({"count":15,"page":0})"));
    EXPECT_EQ(caseIds(), (std::vector<std::string>{"c0", "c1", "c2"}));
}

TEST_F(EmergencyPatientListProviderTest, ThePassesAskForTheCasesVisitsAndFileTheirOwnKeys) {
    // The four cases differ on purpose: c1 has vital signs, c2 has none, c3 has them but no visit,
    // and c4 shares the visit of c1 without a triage record.
    stub->on("POST", kCaseSearch, StubReply::json(casePage(
        {Json::parse(R"({"id":"c1","voided":false,"visitId":"v1","emergencyTriage":{"id":"t1","voided":false,
             "spo2":"95","bodyTemperature":"37.9","respiratoryRate":"22"}})"),
         Json::parse(R"({"id":"c2","voided":false,"visitId":"v2"})"),
         Json::parse(R"({"id":"c3","voided":false,"emergencyTriage":{"id":"t3","voided":false,"spo2":"90"}})"),
         Json::parse(R"({"id":"c4","voided":false,"visitId":"v1"})")},
        4)));
    stub->on("POST", kResultsMany, StubReply::json(Json::parse(R"({"v2":{
        "01J1SFQ2BVE7AT1DQK11QV7KEK":[{"gb1:0/gb2:0/gb7/gb88/gb90|value":"B02 - Old"},
                                       {"gb1:0/gb2:0/gb7/gb88/gb90|value":"A01 - Name"}]},
        "v1":{"01J1SFQ2BVE7AT1DQK11QV7KEK":[{"gb1:0/gb2:0/gb7/gb88/gb90|value":"R50"}]}})").dump()));
    stub->on("POST", kLabSearch, StubReply::json(R"({"data":[{"id":"l1","visitId":"v1"},{"id":"l2","visitId":"v2"}]})"));
    stub->on("POST", kRadiologySearch, StubReply::json(R"({"data":[{"id":"r1","visitId":"v2"}]})"));
    open();

    // The shared v1 appears once and the missing visit of c3 becomes an empty string, which is
    // also sent to the server.
    EXPECT_EQ(holder->visitIds(), (std::vector<std::string>{"v1", "v2", ""}));
    const std::vector<Json> results = bodiesTo(kResultsMany);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], Json::parse(R"({"templateIds":["01JSX2HRH4SJ3N2RVPW5DPNP8E","01J1SFQ2BVE7AT1DQK11QV7KEK"],
                                          "encounterIds":["v1","v2",""]})"));
    // The laboratory and radiology searches must send this same body. It asks for up to 10000
    // orders in one page, unlike the paged case search.
    const Json orderSearch = Json::parse(R"({
        "filter":[[{"key":"visitId","operation":"EQ","value":["v1","v2",""],"obj":null}]],
        "range":{"count":10000,"page":0},
        "sort":[{"ascending":false,"name":"dateCreated"}]})");
    ASSERT_EQ(bodiesTo(kLabSearch).size(), 1u);
    EXPECT_EQ(bodiesTo(kLabSearch)[0], orderSearch);
    ASSERT_EQ(bodiesTo(kRadiologySearch).size(), 1u);
    EXPECT_EQ(bodiesTo(kRadiologySearch)[0], orderSearch);

    const Json v1 = extras("v1");
    // The vital signs keep the text they came with. The later case c4, on the same visit but
    // without a triage record, must not wipe them out.
    EXPECT_EQ(v1["SPO2"], "95");
    EXPECT_EQ(v1["Temp"], "37.9");
    EXPECT_EQ(v1["RR"], "22");
    EXPECT_EQ(v1["diagnose"], "R50") << "a value without \" - \" is kept whole";
    ASSERT_EQ(v1["lab"].size(), 1u);
    EXPECT_EQ(v1["lab"][0]["id"], "l1");
    // Without an order the key is absent, not an empty list, so readers of the extras have to test
    // for it.
    EXPECT_FALSE(v1.contains("rad"));
    EXPECT_FALSE(v1.contains("next_triage")) << "no triage form: no countdown";

    const Json v2 = extras("v2");
    // Of "B02 - Old" and "A01 - Name" the last one in the list counts, and only the part before
    // the separator is kept.
    EXPECT_EQ(v2["diagnose"], "A01") << "the last composition, cut at \" - \"";
    EXPECT_FALSE(v2.contains("SPO2")) << "a case without a triage record";
    EXPECT_EQ(v2["rad"][0]["id"], "r1");
    // The spo2 of c3 must not end up under the empty id, where cases without a visit would share
    // each other's values.
    EXPECT_EQ(extras(""), Json()) << "a case without a visit files no vital signs";
}

TEST_F(EmergencyPatientListProviderTest, TheCountdownStartsFromTheLevelsIntervalAndFallsASecondATick) {
    const his::DateTime now = his::DateTime::utc(2024, 5, 1, 12, 0, 0);
    // The time stays at noon while the manual timers tick, so a drop in the countdown comes from
    // the ticks and not from a fresh look at the clock.
    const his::ScopedClock clock(now);
    his::ManualTimers timers;
    stub->on("POST", kCaseSearch, openCases(4));
    Json reply = Json::object();
    // The level is read from the dq number in the key: dq5 stands for level II here and dq8 for
    // level V. The last composition decides, so the earlier dq8 entry of v0 must have no effect.
    reply["v0"][kTriageForm] = Json::array({Json::parse(R"({"t/dq8:0|value":"x","dateCreated":"2024-05-01T08:00:00Z"})"),
                                            Json::parse(R"({"t/dq5:0|value":"x","dateCreated":"2024-05-01T11:45:01Z"})")});
    reply["v1"][kTriageForm] = Json::array({Json::parse(R"({"t/dq8:0|value":"x","dateCreated":"2024-05-01T09:00:00Z"})")});
    reply["v2"][kTriageForm] = Json::array({Json::parse(R"({"t/dq6:0|value":"x"})")});
    reply["v3"] = Json::object();
    stub->on("POST", kResultsMany, StubReply::json(reply.dump()));
    open();

    ASSERT_TRUE(holder->isCountingDown());
    EXPECT_EQ(holder->cases()[0].triageLevel(), "II") << "the last composition of the list";
    // The age counts in whole minutes: 14 min 59 s is 14, and with an interval of 15 minutes one
    // minute, or 60 seconds, is left. Counting seconds would leave 1.
    EXPECT_EQ(extras("v0")["next_triage"], 60) << "level II, saved 14 min 59 s ago";
    // Three hours are 180 minutes, so a result of -60 minutes means an interval of 120 for level
    // V. An overdue visit keeps its negative figure.
    EXPECT_EQ(extras("v1")["next_triage"], -60 * 60) << "level V, saved 3 h ago";
    EXPECT_EQ(extras("v2")["next_triage"], 0) << "no \"dateCreated\": due at once";
    EXPECT_EQ(extras("v3"), Json()) << "an empty entry files nothing";
    EXPECT_EQ(holder->cases()[3].triageLevel(), "");

    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(extras("v0")["next_triage"], 59);
    // The tick takes a second off overdue visits as well, so the figure goes on showing how late
    // they are.
    EXPECT_EQ(extras("v1")["next_triage"], -60 * 60 - 1);
    EXPECT_EQ(extras("v2")["next_triage"], -1) << "no floor";
    // The tick lowers existing countdowns and must not create one for a visit without a triage
    // form.
    EXPECT_FALSE(extras("v3").contains("next_triage"));
    timers.advance(std::chrono::seconds(2));
    EXPECT_EQ(extras("v0")["next_triage"], 57);

    // A later pass computes it again and restarts the timer.
    (void)holder->getOpenEhrData();
    ASSERT_TRUE(waitForReplies());
    // The clock has not moved, so computing from the saved time gives 60 again instead of going on
    // from 57.
    EXPECT_EQ(extras("v0")["next_triage"], 60);
}

TEST_F(EmergencyPatientListProviderTest, AVisitWhoseEntryIsNotAMapIsSkippedAndTheOthersCountDown) {
    // No tick happens unless the test asks for one, so the 0 expected for v1 cannot slip to -1
    // while the replies are awaited.
    his::ManualTimers timers;
    stub->on("POST", kCaseSearch, openCases(3));
    Json reply = Json::object();
    // The bad entries, a string for v0 and an array for v2, stand on both sides of the good v1.
    // This shows that the pass goes on after a bad one.
    reply["v0"] = "not a map";
    reply["v1"][kTriageForm] = Json::array({Json::parse(R"({"t/dq4:0|value":"x"})")});
    reply["v2"] = Json::array({1, 2});
    // Visit v9 belongs to none of the three listed cases.
    reply["v9"][kDiagnosis] = Json::array({Json::parse(R"({"gb1:0/gb2:0/gb7/gb88/gb90|value":"C10 - Other"})")});
    stub->on("POST", kResultsMany, StubReply::json(reply.dump()));
    open();
    EXPECT_EQ(extras("v0"), Json());
    EXPECT_EQ(extras("v2"), Json());
    EXPECT_EQ(holder->cases()[1].triageLevel(), "I");
    EXPECT_EQ(extras("v1")["next_triage"], 0);
    EXPECT_EQ(extras("v9")["diagnose"], "C10") << "a visit listed in the reply gets its diagnosis";
    EXPECT_TRUE(holder->isCountingDown());

    // A failed pass changes nothing.
    stub->on("POST", kResultsMany, StubReply::json(R"({"message":"down"})", 500));
    // One tick brings v1 to -1 before the failing pass. If that pass computed the countdown again
    // it would read 0, and if it cleared the extras there would be no value.
    timers.advance(std::chrono::seconds(1));
    (void)holder->getOpenEhrData();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(extras("v1")["next_triage"], -1);
    EXPECT_EQ(holder->cases()[1].triageLevel(), "I");
}

TEST_F(EmergencyPatientListProviderTest, TwoReloadsLeaveEachOrderOnce) {
    stub->on("POST", kCaseSearch, openCases(2));
    // Order l1 comes twice in a single reply, so repeats must be dropped within one load as well
    // as between loads.
    stub->on("POST", kLabSearch, StubReply::json(
        R"({"data":[{"id":"l1","visitId":"v0"},{"id":"l2","visitId":"v0"},{"id":"l1","visitId":"v0"},{"id":"l3","visitId":"v1"}]})"));
    stub->on("POST", kRadiologySearch, StubReply::json(R"({"data":[{"id":"r1","visitId":"v1"}]})"));
    open();
    (void)holder->getResponse();
    ASSERT_TRUE(settled());
    (void)holder->getResponse();
    ASSERT_TRUE(settled());
    // Opening and two reloads make three searches, which proves that the orders really were
    // fetched again.
    EXPECT_EQ(bodiesTo(kLabSearch).size(), 3u);
    const Json v0 = extras("v0"), v1 = extras("v1");
    // Visit v0 keeps l1 and l2, in the order they first came. Simply appending the three rows of
    // each load would have left nine.
    ASSERT_EQ(v0["lab"].size(), 2u);
    EXPECT_EQ(v0["lab"][0]["id"], "l1");
    EXPECT_EQ(v0["lab"][1]["id"], "l2");
    ASSERT_EQ(v1["lab"].size(), 1u);
    ASSERT_EQ(v1["rad"].size(), 1u);
}

TEST_F(EmergencyPatientListProviderTest, AFailedSearchLeavesTheQueueAsItWas) {
    stub->on("POST", kCaseSearch, openCases(2));
    open();
    ASSERT_EQ(holder->cases().size(), 2u);
    stub->on("POST", kCaseSearch, StubReply::json(R"({"message":"down"})", 500));
    (void)holder->getResponse();
    ASSERT_TRUE(settled());
    // The old cases stay listed after a failed reload, and the loading flag still has to clear.
    EXPECT_EQ(caseIds(), (std::vector<std::string>{"c0", "c1"}));
    EXPECT_FALSE(holder->isLoading());

    // A failure on the second page keeps the queue whole too.
    stub->on("POST", kCaseSearch, [](const his::test::RecordedRequest& r) {
        // The first page succeeds and announces 20 cases, which forces a request for the second
        // page. That one fails.
        if (Json::parse(r.body)["range"]["page"] == 0) return StubReply::json(casePage({openCase("7")}, 20));
        return StubReply::json(R"({"message":"down"})", 500);
    });
    (void)holder->getResponse();
    ASSERT_TRUE(settled());
    // Case c7 from the good first page must not show. The new list replaces the old one only when
    // all its pages have come.
    EXPECT_EQ(caseIds(), (std::vector<std::string>{"c0", "c1"}));
}

TEST_F(EmergencyPatientListProviderTest, ACaseThatDoesNotReadIsLeftOutWithTheWarningAndTheOthersListed) {
    his::test::RecordingNotifier notes;
    // The middle case has a number where the visit id should be text, so it alone cannot be read.
    stub->on("POST", kCaseSearch, StubReply::json(casePage(
        {openCase("1"), Json::parse(R"({"id":"c2","voided":false,"visitId":5})"), openCase("3")}, 3)));
    open();
    EXPECT_EQ(caseIds(), (std::vector<std::string>{"c1", "c3"}));
    // Two cases were read but the total is 3. If only readable cases counted, the holder would ask
    // for a page that does not exist.
    EXPECT_EQ(bodiesTo(kCaseSearch).size(), 1u) << "the left-out case counts toward the total";
    // One unreadable case gives one warning, and the load still completes.
    ASSERT_EQ(notes.entries.size(), 1u);
    EXPECT_EQ(notes.entries[0].kind, "warning");
}

TEST_F(EmergencyPatientListProviderTest, AReloadOvertakenByANewerOneChangesNothing) {
    // The count is shared between the test and the stub's handler, so the test can tell when a
    // request has arrived.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kCaseSearch,
             his::test::slowFirstReply(casePage({openCase("old")}, 1), casePage({openCase("new")}, 1), calls));
    holder = std::make_unique<EmergencyPatientListProvider>();
    // The first search must have reached the stub before the second load starts. Otherwise the
    // slow reply could go to the newer load and the test would prove nothing.
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 1; }));
    (void)holder->getResponse();
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 2; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(caseIds(), (std::vector<std::string>{"cnew"}));
    // A single laboratory search shows that the overtaken load stopped at its case reply and did
    // not go on to its passes.
    EXPECT_EQ(bodiesTo(kLabSearch).size(), 1u) << "only the newer load's passes ran";
}

TEST_F(EmergencyPatientListProviderTest, ThePassesOfAnOvertakenLoadAreDropped) {
    // The case search answers without delay here, so the first load gets as far as its passes and
    // it is those that are overtaken.
    stub->on("POST", kCaseSearch, openCases(1));
    auto labCalls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kLabSearch, his::test::slowFirstReply(R"({"data":[{"id":"old","visitId":"v0"}]})",
                                                           R"({"data":[{"id":"new","visitId":"v0"}]})", labCalls));
    auto formCalls = std::make_shared<std::atomic<int>>(0);
    Json late = Json::object();
    // The late form would give the case a level and a countdown. The newer reply is empty, so
    // either of them showing up means that the old pass was still applied.
    late["v0"][kTriageForm] = Json::array({Json::parse(R"({"t/dq8:0|value":"x"})")});
    stub->on("POST", kResultsMany, his::test::slowFirstReply(late.dump(), "{}", formCalls));
    holder = std::make_unique<EmergencyPatientListProvider>();
    // Both passes of the first load must be waiting for their slow replies before the reload
    // begins.
    ASSERT_TRUE(his::test::waitFor([&] { return *labCalls == 1 && *formCalls == 1; }));
    (void)holder->getResponse();
    ASSERT_TRUE(his::test::waitFor([&] { return *labCalls == 2; }));
    // Also waits for the slow replies, so the old data has had its chance to do harm before the
    // checks.
    ASSERT_TRUE(settled());
    const Json v0 = extras("v0");
    ASSERT_EQ(v0["lab"].size(), 1u);
    // The late order must neither replace the new one nor be added beside it.
    EXPECT_EQ(v0["lab"][0]["id"], "new");
    EXPECT_FALSE(v0.contains("next_triage"));
    EXPECT_EQ(holder->cases()[0].triageLevel(), "");
}

TEST_F(EmergencyPatientListProviderTest, SelectingACaseFetchesItsTicketAndACaseWithoutOneEndsAtOnce) {
    stub->on("POST", kCaseSearch, StubReply::json(casePage(
        {Json::parse(R"({"id":"c1","voided":false,"visitId":"v1","queueEntryId":"q1"})"), openCase("2")}, 2)));
    stub->on("GET", "/queue/queue-entry/q1", StubReply::json(R"({"id":"q1","voided":false,"specialityId":"s1"})"));
    open();
    // The loading flag is already set when the call returns, so the screen has no moment with a
    // selected case and neither a ticket nor a sign of loading.
    holder->selectTriage(holder->cases()[0]);
    EXPECT_TRUE(holder->isQueueEntryLoading());
    ASSERT_TRUE(his::test::waitFor([this] { return !holder->isQueueEntryLoading(); }));
    ASSERT_TRUE(holder->selectedCase());
    EXPECT_EQ(holder->selectedCase()->id, "c1");
    ASSERT_TRUE(holder->selectedQueueEntry());
    EXPECT_EQ(holder->selectedQueueEntry()->specialityId, "s1");

    // Cleared so that the request count of 0 below speaks for the second selection alone.
    stub->clearRequests();
    holder->selectTriage(holder->cases()[1]);
    EXPECT_FALSE(holder->isQueueEntryLoading()) << "no ticket id: the loading ends at once";
    // The ticket of the first case has to go at once, or it would be shown beside a case it does
    // not belong to.
    EXPECT_FALSE(holder->selectedQueueEntry());
    EXPECT_EQ(stub->requestCount(), 0u);

    // Selecting nothing is how a selection is cleared; it starts no loading.
    holder->selectTriage(std::nullopt);
    EXPECT_FALSE(holder->selectedCase());
    EXPECT_FALSE(holder->isQueueEntryLoading());

    // A ticket that fails to come leaves none.
    stub->on("GET", "/queue/queue-entry/q1", StubReply::json(R"({"message":"gone"})", 404));
    holder->selectTriage(holder->cases()[0]);
    ASSERT_TRUE(his::test::waitFor([this] { return !holder->isQueueEntryLoading(); }));
    // After a failed fetch the loading still ends, and the case is left without a ticket.
    EXPECT_FALSE(holder->selectedQueueEntry());
}

TEST_F(EmergencyPatientListProviderTest, RemovingACaseDropsItAndItsExtrasAndAlwaysClearsTheSelection) {
    stub->on("POST", kCaseSearch, StubReply::json(casePage(
        {Json::parse(R"({"id":"c0","voided":false,"visitId":"v0","queueEntryId":"q0"})"), openCase("1")}, 2)));
    stub->on("POST", kLabSearch, StubReply::json(R"({"data":[{"id":"l1","visitId":"v0"}]})"));
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The ticket's reply is held back, so the selection can be cleared while the fetch is still
    // under way.
    stub->on("GET", "/queue/queue-entry/q0", his::test::slowFirstReply(R"({"id":"q0","voided":false})", "{}", calls));
    open();
    ASSERT_TRUE(holder->extrasOf("v0"));
    holder->selectTriage(holder->cases()[0]);
    ASSERT_TRUE(holder->isQueueEntryLoading());

    // Its id matches no listed case, so the list must stay at two while the selection is cleared
    // all the same.
    EmergencyCase stranger;
    stranger.id = "elsewhere";
    holder->removeItem(stranger);
    EXPECT_FALSE(holder->selectedCase()) << "a case not listed still clears the selection";
    EXPECT_FALSE(holder->isQueueEntryLoading());
    EXPECT_EQ(holder->cases().size(), 2u);
    // First the request has to reach the stub, then its slow reply has to come in. Only then does
    // the check for a missing ticket mean that the late reply was ignored.
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 1; }));
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(holder->selectedQueueEntry()) << "the ticket of the cleared selection is dropped";

    // A copy, because removal changes the list; a reference into it would no longer point to the
    // removed case.
    const EmergencyCase first = holder->cases()[0];
    holder->removeItem(first);
    EXPECT_EQ(caseIds(), (std::vector<std::string>{"c1"}));
    // The extras go with the case, so the lab order filed for v0 is no longer found.
    EXPECT_FALSE(holder->extrasOf("v0"));
}

TEST_F(EmergencyPatientListProviderTest, ADestroyedHoldersTimerAndLateRepliesDoNothing) {
    his::ManualTimers timers;
    stub->on("POST", kCaseSearch, openCases(1));
    Json forms = Json::object();
    // A triage form is needed here, because without one no countdown timer would run and there
    // would be nothing to stop.
    forms["v0"][kTriageForm] = Json::array({Json::parse(R"({"t/dq5:0|value":"x"})")});
    stub->on("POST", kResultsMany, StubReply::json(forms.dump()));
    open();
    ASSERT_TRUE(holder->isCountingDown());
    ASSERT_EQ(timers.active(), 1);

    auto calls = std::make_shared<std::atomic<int>>(0);
    // The reply to the reload is held back so that it arrives after the holder has been destroyed.
    stub->on("POST", kCaseSearch, his::test::slowFirstReply(casePage({openCase("late")}, 1), "{}", calls));
    (void)holder->getResponse();
    // The holder goes while its search is unanswered. The pending load must not touch it
    // afterwards, and its timer must be gone at once.
    holder.reset();
    EXPECT_EQ(timers.active(), 0);
    // Three seconds would have meant three ticks on the destroyed holder if the timer had stayed.
    timers.advance(std::chrono::seconds(3));
    ASSERT_TRUE(his::test::waitFor([&] { return *calls == 1; }));
    // The test ends by letting the late reply come in. There is no holder left to look at, so
    // getting through this wait without a crash is the result.
    EXPECT_TRUE(waitForReplies());
}

} // namespace emergency_patient_list_provider_test
