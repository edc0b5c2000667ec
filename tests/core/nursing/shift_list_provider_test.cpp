// The shift list: the period's body (newest first, 16 a page), a period change that keeps the
// page, the grid's sort replaced, the delete with its reason and reload, and an overtaken search.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/nursing/shift_list_provider.h"
#include "support/delayed_replies.h"
#include "support/list_holder_fixture.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace shift_list_provider_test {

constexpr const char* kSearch = "/main/duty-roster/search";
// The reply holds two rows but reports 40 in 3 pages, so a test can tell the server's totals from
// the number of rows. The second shift has no endTime.
constexpr const char* kShifts = R"({"data":[
    {"id":"s2","voided":false,"practitionerId":"pr-1","startTime":"2025-03-07T20:00:00+08:00","endTime":"2025-03-08T08:00:00+08:00","status":"ASSIGNED"},
    {"id":"s1","voided":false,"practitionerId":"pr-2","startTime":"2025-03-07T08:00:00+08:00","status":"COMPLETED"}],
    "totalCount":40,"totalPage":3})";
// One row with another id and a total of 1 make this reply easy to tell from kShifts.
constexpr const char* kOneShift = R"({"data":[{"id":"s9","voided":false}],"totalCount":1,"totalPage":1})";

class ShiftListProviderTest : public test::ListHolderFixture<NurseShiftListProvider> {
protected:
    ShiftListProviderTest() : ListHolderFixture(kSearch, kShifts) {}

    // As a member the clock is already fixed when a test body calls open(), which is when the
    // first period is taken from today.
    ScopedClock clock{DateTime::local(2025, 3, 7, 10, 30)};
};

TEST_F(ShiftListProviderTest, OpeningAsksTodaysShiftsNewestFirstSixteenAPage) {
    open();
    ASSERT_EQ(searches().size(), 1u);
    // The period is a single term whose value holds both ends as text. It runs to 23:59:59, so the
    // whole last day is included. Pages count from 0.
    EXPECT_EQ(searches()[0], Json::parse(R"({"filter":[[{"key":"startTime","operation":"BET",
        "value":"2025-03-07 00:00:00 - 2025-03-07 23:59:59","obj":null}]],"range":{"count":16,"page":0},
        "sort":[{"ascending":false,"name":"startTime"}]})"));
    ASSERT_EQ(holder->rows().size(), 2u);
    EXPECT_EQ(holder->rows()[0].id, "s2");
    EXPECT_EQ(holder->totalCount(), 40);
    EXPECT_EQ(holder->totalPage(), 3);
}

TEST_F(ShiftListProviderTest, APeriodChangeGoesBackToTheFirstPageAndTheGridsSortIsReplaced) {
    open();
    // Leaving the first page beforehand is what makes the reset visible; with 40 rows at 16 a
    // page, page 2 is the last.
    holder->onChangePage(2);
    settle();
    EXPECT_EQ(searches().back()["range"], Json::parse(R"({"count":16,"page":2})"));

    // A week: Monday to Sunday whole, from its first page.
    holder->onChangeDate(DateTime::local(2025, 3, 3), DateTime::local(2025, 3, 9));
    settle();
    const Json week = searches().back();
    EXPECT_EQ(week["filter"][0][0]["value"], "2025-03-03 00:00:00 - 2025-03-09 23:59:59");
    EXPECT_EQ(week["range"], Json::parse(R"({"count":16,"page":0})")) << "back to the first page";
    EXPECT_EQ(holder->page(), 0);

    // The grid's own terms stay, its sort does not.
    BaseFilter grid;
    // This filter holds no period and asks for another sort, so the provider must add the chosen
    // week again and put its own sort in place.
    grid.setFilterAnd("fullName", "LI", Json("Sar"), "practitioner");
    grid.setSort(true, "status");
    holder->onChangeFilter(grid);
    settle();
    const Json searched = searches().back();
    EXPECT_EQ(searched["sort"], Json::parse(R"([{"ascending":false,"name":"startTime"}])"));
    // The grid's term comes first and the period follows it in the same group.
    EXPECT_EQ(searched["filter"][0][0]["key"], "fullName");
    EXPECT_EQ(searched["filter"][0][1]["value"], "2025-03-03 00:00:00 - 2025-03-09 23:59:59");
    EXPECT_EQ(searched["filter"][0].size(), 2u) << "the period term replaces the earlier one";
}

TEST_F(ShiftListProviderTest, ADeleteSendsTheReasonAndReloadsAndAFailureKeepsTheRow) {
    open();
    stub->on("DELETE", "/main/duty-roster/s1", StubReply::json("{}"));
    // The count is taken before the delete, so the checks below measure only the searches it
    // causes.
    const std::size_t before = searches().size();
    // The reload's search has already been sent when the task finishes, which is why no settle()
    // follows.
    const ResponseHelper<NoResult> done = QCoro::waitFor(holder->deleteShift("s1", "Sick"));
    EXPECT_TRUE(done.isSuccess);
    const auto deletes = stub->requestsTo("DELETE", "/main/duty-roster/s1");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(Json::parse(deletes[0].body), Json::parse(R"({"reason":"Sick"})"));
    EXPECT_EQ(searches().size(), before + 1) << "a delete reloads";

    // The 409 reply must leave both the rows and the search count as the first delete left them.
    stub->on("DELETE", "/main/duty-roster/s2", StubReply::json(R"({"message":"Locked"})", 409));
    const ResponseHelper<NoResult> refused = QCoro::waitFor(holder->deleteShift("s2", "x"));
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_EQ(searches().size(), before + 1) << "a refused delete does not reload";
    EXPECT_EQ(holder->rows().size(), 2u);
}

TEST_F(ShiftListProviderTest, AFailedSearchKeepsTheRowsAndAnOvertakenOneChangesNothing) {
    open();
    // After a failed search the rows and the total of the last good reply stay, although the user
    // asked for page 1.
    stub->on("POST", kSearch, StubReply::json(R"({"message":"down"})", 500));
    holder->onChangePage(1);
    settle();
    EXPECT_EQ(holder->rows().size(), 2u);
    EXPECT_EQ(holder->totalCount(), 40);

    // The counter is shared with the stub's reply handler and shows how many searches have reached
    // the stub.
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kSearch, test::slowFirstReply(kShifts, kOneShift, calls));
    holder->onChangeDate(DateTime::local(2025, 3, 1), DateTime::local(2025, 3, 1));
    // The first search must have arrived before the second starts, or the second could be the one
    // that gets the slow reply.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }, 2000));
    holder->onChangeDate(DateTime::local(2025, 3, 2), DateTime::local(2025, 3, 2));
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 2; }, 2000));
    settle();
    // Without this wait the checks could run before the slow reply is in, and would pass even if a
    // late reply overwrote the rows.
    waitForReplies();
    ASSERT_EQ(holder->rows().size(), 1u) << "the slow first reply came last and was dropped";
    EXPECT_EQ(holder->rows()[0].id, "s9");
    EXPECT_EQ(holder->totalCount(), 1);
}

} // namespace shift_list_provider_test
