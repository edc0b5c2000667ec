// The list of preventive care plans against the loopback stub: the page asked for, the
// programme's term beside the screens' own, paging and a new filter.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/preventive/enrolled_patient_provider.h"
#include "support/delayed_replies.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using his::test::StubReply;

namespace {
namespace enrolled_list_test {

// Drives a holder of preventive care plans through the requests it sends and the state it keeps.
// The fixture's stub answers the search path, and constructing the holder is enough to send the
// first search. The helper then waits for a numbered request, lets the reply be handled and
// returns the body, so a test checks what was asked before it checks the list, total and page.
// Replies must be registered before the holder is made. Tab building is checked apart from this,
// as a static call on a parsed plan.
constexpr const char* kPath = "/main/careplan/search";

class EnrolledPatientListTest : public his::test::ServerFixture {
protected:
    // The body of the n-th search, once it arrived.
    his::Json search(std::size_t n) {
        // The index counts from zero, so search(0) needs one recorded request and search(1) needs
        // two; waiting for size equal to n would read one place too early.
        EXPECT_TRUE(his::test::waitFor([&] { return stub->requestsTo("POST", kPath).size() > n; }, 3000));
        EXPECT_TRUE(waitForReplies());
        // Runs the events still queued for the holder, so that its list and total can be checked
        // as soon as this helper returns.
        QCoreApplication::processEvents();
        return his::Json::parse(stub->requestsTo("POST", kPath).at(n).body);
    }
};

TEST_F(EnrolledPatientListTest, LoadsTheNewestPreventivePlansFifteenAPage) {
    stub->on("POST", kPath,
             StubReply::json(R"({"data":[{"id":"c1","voided":false,"title":"Check-up"}],"totalCount":31})"));
    his::EnrolledPatientProvider holder;
    const his::Json sent = search(0);
    EXPECT_EQ(sent.dump(), R"({"filter":[[{"key":"episodeType","operation":"EQ","value":"PREVENTIVE","obj":null}]],)"
                           R"("range":{"count":15,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})");
    ASSERT_EQ(holder.carePlans().size(), 1u);
    EXPECT_EQ(holder.carePlans()[0].title, "Check-up");
    EXPECT_EQ(holder.total(), 31);

    // Pages count from zero: with 31 plans at 15 a page, page 2 is the last and holds the single
    // plan numbered 31.
    holder.onChangePage(2);
    EXPECT_EQ(search(1)["range"], his::Json::parse(R"({"count":15,"page":2})"));
    EXPECT_EQ(holder.page(), 2);
}

TEST_F(EnrolledPatientListTest, AScreensFilterKeepsTheProgrammeTermAndStartsAtPageZero) {
    stub->on("POST", kPath, StubReply::json(R"({"data":[],"totalCount":0})"));
    his::EnrolledPatientProvider holder;
    (void)search(0);
    // Moves off page 0 first; otherwise the return to page 0 after the filter change would prove
    // nothing.
    holder.onChangePage(3);
    (void)search(1);
    his::BaseFilter filter;
    filter.setFilterAnd("patientId", "EQ", "p1");
    filter.setFilterAnd("episodeType", "EQ", "OUTPATIENT");  // replaced, never sent beside it
    holder.onChangeFilter(filter);
    const his::Json sent = search(2);
    // The caller's patient term comes first and the fixed PREVENTIVE term last, both within one
    // inner list. The OUTPATIENT value set under the same key must be gone.
    EXPECT_EQ(sent["filter"], his::Json::parse(R"([[{"key":"patientId","operation":"EQ","value":"p1","obj":null},)"
                                               R"({"key":"episodeType","operation":"EQ","value":"PREVENTIVE","obj":null}]])"));
    EXPECT_EQ(sent["range"], his::Json::parse(R"({"count":15,"page":0})"));
    EXPECT_EQ(holder.page(), 0);
}

TEST_F(EnrolledPatientListTest, AFailedSearchKeepsThePageShown) {
    stub->on("POST", kPath, StubReply::json(R"({"data":[{"id":"c1","voided":false}],"totalCount":1})"));
    his::EnrolledPatientProvider holder;
    (void)search(0);
    // Registering the path again changes the answer for later requests, so the first load succeeds
    // and the page change gets the 500.
    stub->on("POST", kPath, StubReply::json(R"({"message":"down"})", 500));
    // Attached after the first load, so notices from that load are not counted.
    QSignalSpy changed(&holder, &his::EnrolledPatientProvider::changed);
    holder.onChangePage(1);
    (void)search(1);
    // A lower bound: the failing search must give at least two notices, and more would also pass.
    EXPECT_GE(changed.count(), 2);
    EXPECT_EQ(holder.carePlans().size(), 1u);
    EXPECT_EQ(holder.total(), 1);
}

TEST_F(EnrolledPatientListTest, ARowOpensItsCarePlanInATabColouredByItsStatus) {
    const auto planOf = [](const char* json) { return his::CarePlan::fromJson(his::Json::parse(json)); };
    const his::CarePlanTab active = his::EnrolledPatientProvider::carePlanTab(
        planOf(R"({"id":"c7","voided":false,"status":"ACTIVE","patient":{"id":"p1","lastName":"Дорж","firstName":"Бат"}})"));
    // The title takes the first letter of the last name, a full stop and the first name: Дорж and
    // Бат give "Д. Бат".
    EXPECT_EQ(active.title, "CarePlan Д. Бат");
    EXPECT_EQ(active.path, "/care-plan-details?id=c7");
    EXPECT_EQ(active.colour, std::optional<std::uint32_t>(0xFF2196F3u));
    const his::CarePlanTab completed =
        his::EnrolledPatientProvider::carePlanTab(planOf(R"({"id":"c8","voided":false,"status":"COMPLETED"})"));
    // Without a patient the prefix stays with its trailing space.
    EXPECT_EQ(completed.title, "CarePlan ");
    EXPECT_EQ(completed.colour, std::optional<std::uint32_t>(0xFF4CAF50u));
    const his::CarePlanTab none = his::EnrolledPatientProvider::carePlanTab(planOf(R"({"id":"c9","voided":false})"));
    // A plan without a status gets an empty optional, not a default colour, while its path is
    // still built from the id.
    EXPECT_FALSE(none.colour);
    EXPECT_EQ(none.path, "/care-plan-details?id=c9");
}

// Only the newest of two overlapping searches fills the list.
TEST_F(EnrolledPatientListTest, AnOvertakenSearchChangesNothing) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kPath,
             his::test::slowFirstReply(R"({"data":[{"id":"old","voided":false}],"totalCount":40})",
                                       R"({"data":[{"id":"new","voided":false}],"totalCount":2})", calls));
    his::EnrolledPatientProvider holder;
    // The second search must not start before the first has reached the stub, or the slow reply
    // could go to the wrong one.
    ASSERT_TRUE(his::test::waitFor([&] { return calls->load() == 1; }, 3000));
    holder.onChangePage(1);
    // A total of 2 can come only from the second reply, since the slow one carries 40.
    ASSERT_TRUE(his::test::waitFor([&] { return holder.total() == 2; }, 3000));
    QTest::qWait(500);  // the first reply arrives and is dropped
    ASSERT_EQ(holder.carePlans().size(), 1u);
    EXPECT_EQ(holder.carePlans()[0].id, "new");
    EXPECT_EQ(holder.total(), 2);
}

} // namespace enrolled_list_test
} // namespace
