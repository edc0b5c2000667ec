// The nurse dashboard: both searches of the period at once, a failed shift search empties the
// shifts, a failed task search keeps the tasks.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/nursing/nurse_dashboard_provider.h"
#include "support/server_fixture.h"
#include "support/stub_server.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace nurse_dashboard_provider_test {

constexpr const char* kShifts = "/main/duty-roster/search";
constexpr const char* kTasks = "/main/careplan-task/search";
// The one shift starts on 3 March, outside the 7 March period asked first, yet the test expects it
// in the list: rows are taken as the server returns them.
constexpr const char* kShiftPage = R"({"data":[{"id":"s1","voided":false,"startTime":"2025-03-03T08:00:00+08:00"}],"totalCount":1})";
constexpr const char* kTaskPage = R"({"data":[{"id":"t1","scheduledDate":"2025-03-07T09:00:00"},
    {"id":"t2","scheduledDate":"2025-03-07T11:00:00"}],"totalCount":2})";

// The holder is built in each test and not in SetUp, because its construction already sends both
// searches and the stub must have its replies by then. The clock is declared before the holder, so
// it is still in place when the holder is destroyed.
class NurseDashboardProviderTest : public test::ServerFixture {
protected:
    ScopedClock clock{DateTime::local(2025, 3, 7, 10, 30)};
    std::unique_ptr<NurseDutyDashboardProvider> holder;

    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", kShifts, StubReply::json(kShiftPage));
        stub->on("POST", kTasks, StubReply::json(kTaskPage));
    }
    // Needs at least one request to that path, since back() of an empty list is undefined; the
    // tests call settle() first.
    Json last(const char* path) const { return Json::parse(stub->requestsTo("POST", path).back().body); }
    // The counts are totals since the start of the test, so a second round waits for 2 and 2. They
    // must match exactly: one search too many lets the wait run out. The return type must stay
    // void for ASSERT_TRUE to compile here.
    void settle(std::size_t shifts, std::size_t tasks) {
        ASSERT_TRUE(test::waitFor([&] {
            return stub->requestsTo("POST", kShifts).size() == shifts && stub->requestsTo("POST", kTasks).size() == tasks;
        }, 3000));
        // A matching count only shows that the requests arrived; the replies must also be handled
        // before the lists are read.
        waitForReplies();
    }
};

TEST_F(NurseDashboardProviderTest, BothSearchesAskThePeriodWholeInAscendingOrder) {
    holder = std::make_unique<NurseDutyDashboardProvider>();
    settle(1, 1);
    EXPECT_EQ(last(kShifts), Json::parse(R"({"filter":[[{"key":"startTime","operation":"BET",
        "value":"2025-03-07 00:00:00 - 2025-03-07 23:59:59","obj":null}]],"range":{"count":100,"page":0},
        "sort":[{"ascending":true,"name":"startTime"}]})"));
    EXPECT_EQ(last(kTasks), Json::parse(R"({"filter":[[{"key":"scheduledDate","operation":"BET",
        "value":"2025-03-07 00:00:00 - 2025-03-07 23:59:59","obj":null}]],"range":{"count":100,"page":0},
        "sort":[{"ascending":true,"name":"scheduledDate"}]})"));
    ASSERT_EQ(holder->shifts().size(), 1u);
    ASSERT_EQ(holder->tasks().size(), 2u);
    EXPECT_EQ(holder->tasks()[0].id, "t1");

    // Both days are given without a time, and the last one still counts in full, up to 23:59:59 on
    // 9 March.
    holder->onChangeDate(DateTime::local(2025, 3, 3), DateTime::local(2025, 3, 9));
    settle(2, 2);
    EXPECT_EQ(last(kShifts)["filter"][0][0]["value"], "2025-03-03 00:00:00 - 2025-03-09 23:59:59");
    EXPECT_EQ(last(kTasks)["filter"][0][0]["value"], "2025-03-03 00:00:00 - 2025-03-09 23:59:59");
}

TEST_F(NurseDashboardProviderTest, AFailedShiftSearchEmptiesTheShiftsAndAFailedTaskSearchKeepsTheTasks) {
    holder = std::make_unique<NurseDutyDashboardProvider>();
    settle(1, 1);
    int notified = 0;
    // Connected after the first load, so only the signals of the second round are counted.
    QObject::connect(holder.get(), &NurseDutyDashboardProvider::changed, [&] { ++notified; });
    stub->on("POST", kShifts, StubReply::json(R"({"message":"down"})", 500));
    stub->on("POST", kTasks, StubReply::json(R"({"message":"down"})", 500));
    holder->onChangeDate(DateTime::local(2025, 3, 8), DateTime::local(2025, 3, 8));
    settle(2, 2);
    EXPECT_TRUE(holder->shifts().empty());
    EXPECT_EQ(holder->tasks().size(), 2u);
    EXPECT_EQ(notified, 1) << "only the task search tells of its failure";
}

} // namespace nurse_dashboard_provider_test
