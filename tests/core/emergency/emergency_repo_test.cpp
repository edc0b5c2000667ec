// The emergency repository against the loopback stub: every endpoint; a triage assessment that
// fails offline is not kept.
#include <gtest/gtest.h>

#include "core/base/map_extensions.h"
#include "core/emergency/emergency_records.h"
#include "core/emergency/emergency_repo.h"
#include "core/emergency/emergency_bodies.h"
#include "core/store/hive_qor_impl.h"
#include "support/request_table.h"

using namespace his;
using his::test::sentCall;

namespace {

// Calls the emergency repository against a local stub and compares the method, path, body and
// result of each request. The endpoints run as rows of one table, and the other tests cover the
// edges: an empty case ID, an ID with reserved characters and a lost connection. The repository is
// one shared instance, while the filter is filled anew before each test, after the base class has
// set itself up.
class EmergencyRepoTest : public test::RequestTableTest {
protected:
    EmergencyRepoImpl& emergency = EmergencyRepoImpl::instance();
    BaseFilter filter;

    void SetUp() override {
        RequestTableTest::SetUp();
        filter.setFilterAnd("emergencyCaseId", "EQ", "case-1");
    }
};

TEST_F(EmergencyRepoTest, EmergencyEndpoints) {
    const Json f = filter.toJson();
    CreateBodyEmergencyQueue triage(DateTime::local(2024, 3, 5, 2, 10), 7);
    triage.emergencyCaseId = "case-1";
    // An empty note gives the body an empty value. The expected body goes through clearEmptyKeys,
    // so the repository has to send the cleaned body and not the raw one with its nulls.
    triage.note = "";
    const char* page = R"({"data":[{"id":"r1"}],"totalCount":1,"totalPage":1})";
    // A triage record reads only with its "id" and "voided".
    const char* triagePage = R"({"data":[{"id":"r1","voided":false}],"totalCount":1,"totalPage":1})";
    // Each row ends with the ID that the call must return from the canned reply. Closing a case is
    // a GET, so its row has no expected body.
    checkRows({
        {"searchEmergencyCase", "POST", "/emergency/emergency-case/search", f, page, "r1", [&] { return sentCall(emergency.searchEmergencyCase(filter)); }},
        {"createTriageQueue", "POST", "/emergency/emergency-triage-queue/", MapExtensions::clearEmptyKeys(triage.toJson()), R"({"id":"r1","voided":false})", "r1",
         [&] { return sentCall(emergency.createTriageQueue(triage)); }},
        {"searchEmergencyTriageQueue", "POST", "/emergency/emergency-triage-queue/search", f, triagePage, "r1",
         [&] { return sentCall(emergency.searchEmergencyTriageQueue(filter)); }},
        {"closeCase", "GET", "/emergency/emergency-case/close/case-1", std::nullopt, R"({"id":"r1","status":"CLOSED"})", "r1",
         [&] { return sentCall(emergency.closeCase("case-1")); }},
    });
}

TEST_F(EmergencyRepoTest, AnEmptyCaseIdIsNeverSent) {
    // The stub would answer any request with success, so the failure below can only come from the
    // repository refusing the empty ID before sending.
    stub->onAny([](const test::RecordedRequest&) { return test::StubReply::json(R"({"id":"r1"})"); });
    EXPECT_FALSE(QCoro::waitFor(emergency.closeCase("")).isSuccess);
    EXPECT_EQ(stub->requestCount(), 0u);
}

// Unencoded, the "?" in "a/b?c" would cut the path short and turn "c" into a query.
TEST_F(EmergencyRepoTest, TheCaseIdGoesIntoTheClosePathAsOneEncodedSegment) {
    stub->onAny([](const test::RecordedRequest&) { return test::StubReply::json(R"({"id":"a/b?c"})"); });
    EXPECT_TRUE(QCoro::waitFor(emergency.closeCase("a/b?c")).isSuccess);
    const auto sent = stub->requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    // The stub records the decoded path: the "?" stayed in it, so no query was made of the id.
    EXPECT_EQ(sent[0].path, "/emergency/emergency-case/close/a/b?c");
    EXPECT_TRUE(sent[0].query.empty());
}

TEST_F(EmergencyRepoTest, AnOfflineTriageIsNotQueued) {
    setNetwork(false);
    // Stopping the server as well makes the connection itself fail, so no reply can arrive; the
    // result then carries the status 999.
    stopServer();
    const auto r = QCoro::waitFor(emergency.createTriageQueue(CreateBodyEmergencyQueue(DateTime::local(2024, 3, 5, 2, 10), 3)));
    EXPECT_FALSE(r.isSuccess);
    EXPECT_EQ(r.statusCode, 999);
    // A patient registration that fails offline is kept for resending, but a triage must leave
    // this list empty, so the caller has to handle the failure itself.
    EXPECT_TRUE(HiveQorImpl::getListData("failedRequests").empty());
}

} // namespace
