// The nurse's task list: the day's search with the grid's page, the day steps across the end of
// February, the status change of one row and an overtaken search.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QString>

#include <gtest/gtest.h>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/nursing/nurse_task_list_provider.h"
#include "core/nursing/nursing_records.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace nurse_task_list_provider_test {

constexpr const char* kSearch = "/main/careplan-task/search";
constexpr const char* kBatch = "/main/careplan/activity/task/batch-status";
// Eighteen tasks at 16 a page make two pages, so page 1 is a real second page. Both rows belong to
// patient p1, which lets a test check that the id is asked once.
constexpr const char* kTasks = R"({"data":[
    {"id":"t1","status":"PLANNED","patientId":"p1","scheduledDate":"2024-03-01T09:00:00+08:00","note":"Dressing"},
    {"id":"t2","status":"PLANNED","patientId":"p1","scheduledDate":"2024-03-01T11:00:00+08:00"}],
    "totalCount":18,"totalPage":2})";
constexpr const char* kEntityMap = "/main/app/entity-map";
constexpr const char* kPatients = R"({"patients":{"p1":{"id":"p1","firstName":"Saraa","lastName":"Bold","imagePath":"p1.png"}}})";
// Differs from kTasks in id, number of rows and totals, so a test can tell which of two replies
// the holder kept.
constexpr const char* kOtherTasks = R"({"data":[{"id":"t9","status":"DELAYED"}],"totalCount":1,"totalPage":1})";

// SetUp registers the replies for the search, the status change and the patients, and open() then
// builds the holder, whose construction sends the first search. A test that depends on the date
// must set its ScopedClock before open(). The others run on the real day, which does no harm
// because the stub answers any date alike.
class NurseTaskListProviderTest : public test::ServerFixture {
protected:
    test::RecordingPopupPort popups;
    std::unique_ptr<NurseTaskListProvider> holder;

    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", kSearch, StubReply::json(kTasks));
        stub->on("POST", kBatch, StubReply::json("{}"));
        stub->on("POST", kEntityMap, StubReply::json(kPatients));
    }
    void open() {
        holder = std::make_unique<NurseTaskListProvider>();
        settle();
    }
    // The search can be followed by a request for the patients, so replies are awaited once more
    // after loading ends. The result of the middle wait is dropped; a search that never ends shows
    // up in the expectations that follow.
    void settle() {
        waitForReplies();
        (void)test::waitFor([&] { return !holder->loading(); }, 2000);
        waitForReplies();
    }
    // Returns the parsed bodies of all searches since the start of the test, oldest first, so
    // back() is the latest one.
    std::vector<Json> searches() const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", kSearch)) out.push_back(Json::parse(r.body));
        return out;
    }
};

TEST_F(NurseTaskListProviderTest, OpeningSearchesTodaysTasksInScheduledOrder) {
    const ScopedClock clock(DateTime::local(2025, 3, 7, 10, 30));
    open();
    ASSERT_EQ(searches().size(), 1u);
    EXPECT_EQ(searches()[0], Json::parse(R"({"filter":[[{"key":"scheduledDate","operation":"BET",
        "value":"2025-03-07 00:00:00 - 2025-03-07 23:59:59","obj":null}]],"range":{"count":16,"page":0},
        "sort":[{"ascending":true,"name":"scheduledDate"}]})"));
    ASSERT_EQ(holder->tasks().size(), 2u);
    EXPECT_EQ(holder->totalCount(), 18);
    EXPECT_EQ(holder->totalPage(), 2);
    EXPECT_TRUE(popups.shown.empty()) << "a search tells nothing";

    // The rows' patients, each once, from the entity map (after the search's own join).
    ASSERT_TRUE(test::waitFor([&] { return holder->patientOf(holder->tasks()[1]) != nullptr; }, 2000));
    const auto asked = stub->requestsTo("POST", kEntityMap);
    ASSERT_FALSE(asked.empty());
    // The last request is the one checked, because the patients' path may have been asked more
    // than once. Two rows with the same patient give one id.
    EXPECT_EQ(Json::parse(asked.back().body)["patientIds"], Json::parse(R"(["p1"])"));
    EXPECT_EQ(holder->patientOf(holder->tasks()[0])->imagePath, "p1.png");
    // A patient the map does not hold gives a null pointer, so callers must check before reading a
    // field.
    CarePlanTask unknown;
    unknown.patientId = "p2";
    EXPECT_EQ(holder->patientOf(unknown), nullptr);
}

TEST_F(NurseTaskListProviderTest, SteppingBackFromTheFirstOfMarchSearchesTheLastDayOfFebruary) {
    struct Case {
        int year;
        const char* expected;
    };
    // 2024 is a leap year and 2025 is not. 2100 divides by 4 but also by 100 and not by 400, so
    // its February has 28 days; a plain division by four would give the 29th.
    for (const Case& c : {Case{2024, "2024-02-29 00:00:00 - 2024-02-29 23:59:59"},
                          Case{2025, "2025-02-28 00:00:00 - 2025-02-28 23:59:59"},
                          Case{2100, "2100-02-28 00:00:00 - 2100-02-28 23:59:59"}}) {
        // A quarter past midnight is close to the edge of the day, so a step that went only
        // slightly more than a day back would already land on the wrong date.
        const ScopedClock clock(DateTime::local(c.year, 3, 1, 0, 15));
        open();
        holder->subtractDate();
        settle();
        // The stub keeps the requests of the earlier years too, so only the latest search belongs
        // to this step.
        EXPECT_EQ(searches().back()["filter"][0][0]["value"], c.expected) << c.year;
        holder->addDate();
        settle();
        EXPECT_EQ(holder->day().toDateString(), std::to_string(c.year) + "-03-01");
        // There is no wait between the two calls: the step to 2 March is still being searched when
        // the day returns to 1 March.
        holder->addDate();
        holder->todayDate();
        settle();
        EXPECT_EQ(holder->day().toDateString(), std::to_string(c.year) + "-03-01") << "today comes back";
    }
}

TEST_F(NurseTaskListProviderTest, TheGridsPageIsAskedWithTheSameSortAndItsTermsStay) {
    const ScopedClock clock(DateTime::local(2025, 3, 7, 10, 30));
    open();
    BaseFilter grid;
    grid.setFilterAnd("fullName", "LI", Json("Saraa"), "practitioner");
    // The grid brings its own descending sort by status, which must not reach the server: the list
    // stays in scheduled order.
    grid.setSort(false, "status");
    holder->onChangeFilter(grid);
    settle();
    holder->onChangePage(1);
    settle();
    // Copied on purpose: searches() returns a temporary list, and a reference into it would dangle
    // after this statement.
    const Json last = searches().back();
    EXPECT_EQ(last["range"], Json::parse(R"({"count":16,"page":1})")) << "the second page reaches tasks past the 16th";
    EXPECT_EQ(last["sort"], Json::parse(R"([{"ascending":true,"name":"scheduledDate"}])"));
    EXPECT_EQ(last["filter"][0][0], Json::parse(R"({"key":"fullName","operation":"LI","value":"Saraa","obj":"practitioner"})"));
    // The day's term is added after the grid's own, so a page change sends both again.
    EXPECT_EQ(last["filter"][0][1]["key"], "scheduledDate");
    EXPECT_EQ(holder->page(), 1);

    // A new day or new terms start again at the first page.
    holder->addDate();
    settle();
    EXPECT_EQ(searches().back()["range"]["page"], 0);
    // Moves off the first page before the filter changes; otherwise a page of 0 would prove
    // nothing.
    holder->onChangePage(1);
    settle();
    holder->onChangeFilter(grid);
    settle();
    EXPECT_EQ(searches().back()["range"]["page"], 0);
    EXPECT_EQ(holder->searchFilter().range.page, 0);
}

TEST_F(NurseTaskListProviderTest, AStatusChangeSendsOneTaskAndUpdatesOnlyItsRow) {
    open();
    // The baseline for showing that no further search was sent.
    const std::size_t before = searches().size();
    const ResponseHelper<NoResult> reply = QCoro::waitFor(holder->changeActivityStatus("t2", "COMPLETED"));
    EXPECT_TRUE(reply.isSuccess);
    const auto sent = stub->requestsTo("POST", kBatch);
    ASSERT_EQ(sent.size(), 1u);
    // The body is keyed by the task id and holds only the task that changed; the note goes out as
    // empty text.
    EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"t2":{"status":"COMPLETED","note":""}})"));
    EXPECT_EQ(holder->tasks()[0].status, "PLANNED");
    EXPECT_EQ(holder->tasks()[1].status, "COMPLETED");
    EXPECT_EQ(searches().size(), before) << "the row changes without a new search";
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "success");
    EXPECT_EQ(popups.shown[0].text, translate("Successfully"));
}

TEST_F(NurseTaskListProviderTest, AFailedStatusChangeKeepsTheOldWordAndShowsTheServersMessage) {
    open();
    stub->on("POST", kBatch, StubReply::json(R"({"message":"Task is closed"})", 400));
    // The new word may enter the row only after the server accepts it, so a refusal leaves PLANNED
    // in place.
    const ResponseHelper<NoResult> reply = QCoro::waitFor(holder->changeActivityStatus("t1", "CANCELLED"));
    EXPECT_FALSE(reply.isSuccess);
    EXPECT_EQ(holder->tasks()[0].status, "PLANNED");
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Task is closed");

    // A task the list no longer holds changes nothing in it.
    stub->on("POST", kBatch, StubReply::json("{}"));
    (void)QCoro::waitFor(holder->changeActivityStatus("gone", "COMPLETED"));
    EXPECT_EQ(holder->tasks()[0].status, "PLANNED");
    EXPECT_EQ(holder->tasks()[1].status, "PLANNED");
}

TEST_F(NurseTaskListProviderTest, AFailedSearchKeepsTheRowsAndAnOvertakenOneChangesNothing) {
    open();
    stub->on("POST", kSearch, StubReply::json(R"({"message":"down"})", 500));
    // The day moves on although its search fails, so the rows and the total are still those of the
    // day before.
    holder->addDate();
    settle();
    EXPECT_EQ(holder->tasks().size(), 2u);
    EXPECT_EQ(holder->totalCount(), 18);

    // The first of two day steps is answered late, whichever request reaches the stub first.
    const std::string slowDay = holder->day().addDays(1).toDateString() + " 00:00:00";
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The lambda copies the text and the shared counter, so it does not depend on the test's local
    // variables when the stub calls it.
    stub->on("POST", kSearch, [=](const test::RecordedRequest& request) {
        ++*calls;
        const bool slow = request.body.find(slowDay) != std::string::npos;
        StubReply reply = StubReply::json(slow ? kTasks : kOtherTasks);
        if (slow) reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    // Two steps without a wait between them, so the second search starts while the first, held
    // back by 300 ms, is unanswered.
    holder->addDate();
    holder->addDate();
    settle();
    // Both searches must have reached the stub, or the check would pass with nothing overtaken.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 2; }, 2000));
    waitForReplies();
    ASSERT_EQ(holder->tasks().size(), 1u) << "the slow first reply came last and was dropped";
    EXPECT_EQ(holder->tasks()[0].id, "t9");
    // The total must come from the same reply as the rows: 18 here would mean the late reply had
    // still changed it.
    EXPECT_EQ(holder->totalCount(), 1);
}

// A word outside the table is shown as it is, and a missing status gives empty text. Both fall
// back to blue, which is also the colour of DELAYED, so blue alone does not mean unknown.
TEST(NurseTaskStatus, EveryMenuWordHasALabelAndAnUnknownColourIsBlue) {
    struct Case {
        std::optional<std::string> status;
        QString label;
        Argb colour;
    };
    const Case cases[] = {
        {std::string("DELAYED"), nursingActivityStatus().label("DELAYED").value_or(QString()), material::kBlue},
        {std::string("IN_PROGRESS"), translate("In_progress"), material::kAmber},
        {std::string("COMPLETED"), translate("Completed"), material::kGreen},
        {std::string("CANCELLED"), translate("Cancelled"), material::kRed},
        {std::string("ON_HOLD"), translate("On_hold"), material::kYellow},
        {std::string("REVIEWED"), QStringLiteral("REVIEWED"), material::kBlue},
        {std::nullopt, QString(), material::kBlue},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(taskStatusLabel(c.status), c.label) << c.status.value_or("none");
        EXPECT_EQ(taskStatusColor(c.status), c.colour) << c.status.value_or("none");
    }
    // The DELAYED case takes its expected label from the same table with empty text as fallback,
    // so it would also pass if the label were missing. This line rules that out.
    EXPECT_FALSE(taskStatusLabel(std::string("DELAYED")).isEmpty());
}

} // namespace nurse_task_list_provider_test
