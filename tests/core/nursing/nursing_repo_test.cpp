// The nursing and care-plan repositories against the loopback stub: every endpoint and the
// creation of one care plan for many patients.
#include <gtest/gtest.h>

#include "core/base/base_bodies.h"
#include "core/base/map_extensions.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/nursing/nursing_records.h"
#include "core/nursing/nursing_repo.h"
#include "core/store/hive_qor_impl.h"
#include "support/request_table.h"

using namespace his;
using his::test::sentCall;
using his::test::StubReply;

namespace {

// Drives the nursing and care-plan repository singletons against a stub server, comparing what was
// sent and what came back. Table rows pair one call with its expected verb, path, body and result,
// and the fixture's filter serves the searches both as argument and as expected body. Two further
// tests run loops of their own, one to read the raw text of bodiless requests and one to follow
// the list result for many patients through good, refused and unreadable replies. The last test
// cuts the connection, lets two calls fail and then reads the stored list of failed requests.
constexpr const char* kManyPath = "/main/careplan/many";

// Gives the expected body as the model's own JSON after clearEmptyKeys, so a row need not spell
// out which fields were left unset. Such a row shows that the repository sends the cleaned model;
// the rows with literal JSON pin the key names themselves.
Json nursingCleaned(const BaseBody& body) { return MapExtensions::clearEmptyKeys(body.toJson()); }

// The patients are set after construction, so the same plan serves with an empty list and with
// several ids. The fixed start of 5 March 2024, 08:00 keeps the body equal from run to run.
CreateBodyCarePlan carePlanFor(std::vector<std::string> patients) {
    CreateBodyCarePlan plan({}, "Wound care", "IPD", std::nullopt, "pr-1", DateTime::local(2024, 3, 5, 8, 0), "Dressing");
    plan.patientIds = std::move(patients);
    return plan;
}

// The repositories are references to process-wide instances and outlive each test, while the
// filter is rebuilt every time because gtest makes a new fixture object per test.
class NursingRepoTest : public test::RequestTableTest {
protected:
    NursingRepoImpl& nursing = NursingRepoImpl::instance();
    CarePlanRepoImpl& plans = CarePlanRepoImpl::instance();
    BaseFilter filter;

    // The base fixture is set up first; the filter then gets its single term, patientId EQ p1,
    // which the search rows expect to find in the request.
    void SetUp() override {
        RequestTableTest::SetUp();
        filter.setFilterAnd("patientId", "EQ", "p1");
    }
};

TEST_F(NursingRepoTest, NursingEndpoints) {
    // Taken once from the filter that the search calls receive, so a search that added, dropped or
    // changed a term would no longer match.
    const Json f = filter.toJson();
    const auto plan = carePlanFor({});
    CreateBodyNursingPlan problem;
    problem.problemNumber = "3";
    CreateBodyDutyRoster shift;
    shift.practitionerId = "pr-2";
    // A false flag has to reach the server: the expected roster body holds acceptOverTime false
    // beside the practitioner, and no unset fields.
    shift.acceptOverTime = false;
    CreateBodyNursingOvertime overtime(DateTime::local(2024, 3, 5, 18, 0), DateTime::local(2024, 3, 5, 21, 0));
    NursingTask task;
    // The empty id must be left out of the body while voided, although false, stays in. The
    // expected task JSON therefore has two keys, not three.
    task.id = "";
    task.voided = false;
    task.description = "Turn patient";
    const DeleteBody del("entered twice");
    // A row reads: name, verb, path, expected body or nullopt, the stub's reply, the expected
    // record id and the call. The lambdas capture by reference, so the models above must stay
    // alive until checkRows returns.
    checkRows({
        {"getCarePlan", "GET", "/main/careplan/c1", std::nullopt, test::kOneRecordReply, "r1", [&] { return sentCall(nursing.getCarePlan("c1")); }},
        {"createNursingCarePlan", "POST", "/main/careplan/", nursingCleaned(plan), test::kOneRecordReply, "r1", [&] { return sentCall(nursing.createNursingCarePlan(plan)); }},
        {"searchPlan", "POST", "/nursing/nursing-problem/search", f, test::kOnePageReply, "r1", [&] { return sentCall(nursing.searchPlan(filter)); }},
        {"searchNursingCarePlan", "POST", "/nursing/nursing-care-plan/search", f, test::kOnePageReply, "r1",
         [&] { return sentCall(nursing.searchNursingCarePlan(filter)); }},
        {"searchDutyRoster", "POST", "/main/duty-roster/search", f, test::kOneVoidablePageReply, "r1", [&] { return sentCall(nursing.searchDutyRoster(filter)); }},
        {"createCarePlanMany", "POST", kManyPath, nursingCleaned(plan), "[]", "", [&] {
             // This call yields a list instead of one record, so the SentCall is put together by
             // hand from the success flag, the presence of a list and an empty string, which
             // matches the "" in the row. An empty list still counts as a result.
             const auto r = QCoro::waitFor(nursing.createCarePlanMany(plan));
             return test::SentCall{r.isSuccess, r.result.has_value(), std::string()};
         }},
        {"createPlan", "POST", "/nursing/nursing-problem/", nursingCleaned(problem), test::kOneRecordReply, "r1", [&] { return sentCall(nursing.createPlan(problem)); }},
        {"createDutyRoster", "POST", "/main/duty-roster/", Json::parse(R"({"practitionerId":"pr-2","acceptOverTime":false})"), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(nursing.createDutyRoster(shift)); }},
        {"searchDutyType", "POST", "/main/duty-Type/search", f, test::kOneVoidablePageReply, "r1", [&] { return sentCall(nursing.searchDutyType(filter)); }},
        {"deleteDutyRoster", "DELETE", "/main/duty-roster/s1", Json::parse(R"({"reason":"entered twice"})"), "{}", std::nullopt,
         [&] { return sentCall(nursing.deleteDutyRoster("s1", del)); }},
        {"deleteEvaluation", "DELETE", "/nursing/nursing-problem-evaluation/e1", std::nullopt, "{}", std::nullopt,
         [&] { return sentCall(nursing.deleteEvaluation("e1")); }},
        {"deletePlan", "DELETE", "/nursing/nursing-problem-plan/n1", std::nullopt, "{}", std::nullopt, [&] { return sentCall(nursing.deletePlan("n1")); }},
        {"searchCarePlanTask", "POST", "/main/careplan-task/search", f, test::kOnePageReply, "r1", [&] { return sentCall(nursing.searchCarePlanTask(filter)); }},
        {"createNursingOvertime", "POST", "/nursing/nursing-overtime/", nursingCleaned(overtime), test::kOneRecordReply, "r1",
         [&] { return sentCall(nursing.createNursingOvertime(overtime)); }},
        {"createNursingTask", "POST", "/nursing/nursing-task/", Json::parse(R"({"voided":false,"description":"Turn patient"})"), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(nursing.createNursingTask(task)); }},
        {"searchCarePlan", "POST", "/main/careplan/search", f, test::kOnePageReply, "r1", [&] { return sentCall(nursing.searchCarePlan(filter)); }},
        {"searchNursingOvertime", "POST", "/nursing/nursing-overtime/search", f, test::kOnePageReply, "r1",
         [&] { return sentCall(nursing.searchNursingOvertime(filter)); }},
    });
}

TEST_F(NursingRepoTest, CarePlanEndpoints) {
    // Both maps are keyed by task id and are expected to arrive as given. The empty notes stay in,
    // unlike empty fields in a cleaned model.
    const Json changes = Json::parse(R"({"t1":{"status":"COMPLETED","note":""},"t2":{"status":"CANCELLED","note":""}})");
    const Json assignments = Json::parse(R"({"t1":"pr-2","t2":"pr-3"})");
    // changeActivityStatus takes the status first and the activity second, the reverse of their
    // order in the path: ("on-hold", "a7") becomes activity/a7/status/on-hold.
    checkRows({
        {"taskBatchStatus", "POST", "/main/careplan/activity/task/batch-status", changes, "{}", std::nullopt,
         [&] { return sentCall(plans.taskBatchStatus(changes)); }},
        {"onHold", "POST", "/main/careplan/c1/status/on-hold", std::nullopt, test::kOneRecordReply, "r1", [&] { return sentCall(plans.onHold("c1")); }},
        {"active", "POST", "/main/careplan/c1/status/active", std::nullopt, test::kOneRecordReply, "r1", [&] { return sentCall(plans.active("c1")); }},
        {"complete", "POST", "/main/careplan/c1/status/complete", std::nullopt, test::kOneRecordReply, "r1", [&] { return sentCall(plans.complete("c1")); }},
        {"revoke", "POST", "/main/careplan/c1/status/revoke", std::nullopt, test::kOneRecordReply, "r1", [&] { return sentCall(plans.revoke("c1")); }},
        {"changeActivityStatus", "POST", "/main/careplan/activity/a7/status/on-hold", std::nullopt, "{}", std::nullopt,
         [&] { return sentCall(plans.changeActivityStatus("on-hold", "a7")); }},
        {"taskAssignPractitioner", "POST", "/main/careplan/activity/task/assign", assignments, "{}", std::nullopt,
         [&] { return sentCall(plans.taskAssignPractitioner(assignments)); }},
    });
}

// The calls the server takes without a body (the plan's state changes, the read, the activity
// status, the deletions) send none.
TEST_F(NursingRepoTest, BodilessCallsSendNoBody) {
    const struct {
        const char* name;
        std::string verb;
        std::string path;
        bool emptyObject;
        // Every lambda has a type of its own; std::function gives them a common one so that they
        // fit in one array.
        std::function<test::SentCall()> call;
    } cases[] = {
        {"onHold", "POST", "/main/careplan/c1/status/on-hold", false, [&] { return sentCall(plans.onHold("c1")); }},
        {"active", "POST", "/main/careplan/c1/status/active", false, [&] { return sentCall(plans.active("c1")); }},
        {"complete", "POST", "/main/careplan/c1/status/complete", false, [&] { return sentCall(plans.complete("c1")); }},
        {"revoke", "POST", "/main/careplan/c1/status/revoke", false, [&] { return sentCall(plans.revoke("c1")); }},
        {"getCarePlan", "GET", "/main/careplan/c1", false, [&] { return sentCall(nursing.getCarePlan("c1")); }},
        {"changeActivityStatus", "POST", "/main/careplan/activity/a7/status/complete", false,
         [&] { return sentCall(plans.changeActivityStatus("complete", "a7")); }},
        {"deleteEvaluation", "DELETE", "/nursing/nursing-problem-evaluation/e1", false,
         [&] { return sentCall(nursing.deleteEvaluation("e1")); }},
        {"deletePlan", "DELETE", "/nursing/nursing-problem-plan/n1", false, [&] { return sentCall(nursing.deletePlan("n1")); }},
    };
    // One reply serves all the rows, since apart from success only the request is examined.
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json(test::kOneRecordReply); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the count below would include the requests of earlier rows.
        stub->clearRequests();
        EXPECT_TRUE(c.call().success);
        const auto seen = stub->requests();
        // Must stop the test on failure, because front() on an empty vector is undefined.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front().method, c.verb);
        EXPECT_EQ(seen.front().path, c.path);
        // The raw text is compared without parsing, so an empty body and an empty JSON object are
        // told apart.
        EXPECT_EQ(seen.front().body, c.emptyObject ? "{}" : "");
        // The JSON content type is expected even though there is no content.
        EXPECT_EQ(seen.front().header("Content-Type"), "application/json");
    }
}

// The answer for many patients is made by the repository: status 200 always, the reply's plans
// in order on success, an empty list otherwise, with the server's message.
TEST_F(NursingRepoTest, CarePlansForManyPatients) {
    // A message of nullopt means that the text is not checked for that row. readError marks
    // replies that arrive with a good status but cannot be read as a list of plans.
    struct Case {
        const char* name;
        StubReply reply;
        bool success;
        std::vector<std::string> planIds;
        std::optional<std::string> message;
        bool readError;
    };
    // One bad element spoils the whole list: in [{"id":"c1"},7] the first plan is readable, yet no
    // ids are expected and the reply counts as unreadable.
    const Case cases[] = {
        {"plans", StubReply::json(R"([{"id":"c1","patientId":"p1"},{"id":"c2","patientId":"p2"}])"), true, {"c1", "c2"}, std::nullopt, false},
        {"no plans", StubReply::json("[]"), true, {}, std::nullopt, false},
        {"server error", StubReply::json(R"({"message":"Plan overlaps","validation":{"startDate":"taken"}})", 500), false, {}, "Plan overlaps", false},
        {"not a list", StubReply::json(R"({"id":"c1"})"), false, {}, std::nullopt, true},
        {"a list of other things", StubReply::json(R"([{"id":"c1"},7])"), false, {}, std::nullopt, true},
        {"empty reply", StubReply::json(""), false, {}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Registers the same route again on each turn, so the answer of this row takes the place
        // of the previous one.
        stub->on("POST", kManyPath, c.reply);
        const auto r = QCoro::waitFor(nursing.createCarePlanMany(carePlanFor({"p1", "p2"})));
        // Holds for the row answered with 500 too, so callers have to look at isSuccess and not at
        // the status.
        EXPECT_EQ(r.statusCode, 200);
        EXPECT_EQ(r.isSuccess, c.success);
        // The list is present even after a failure, and the loop below dereferences it.
        ASSERT_TRUE(r.result);
        std::vector<std::string> ids;
        for (const auto& plan : *r.result) ids.push_back(plan.id.value_or(""));
        EXPECT_EQ(ids, c.planIds);
        if (c.message) {
            EXPECT_EQ(r.message, c.message);
        }
        // Only the server error row gets here. Its validation object {"startDate":"taken"} comes
        // out as the texts alone, without the field names, and error stays unset because the
        // server did answer.
        if (!c.success && !c.readError) {
            EXPECT_EQ(r.validations(), (std::vector<std::string>{"taken"}));
            EXPECT_FALSE(r.error);
        }
        EXPECT_EQ(r.error.has_value(), c.readError);
        EXPECT_FALSE(r.body);
    }
    // Requests are not cleared between turns, so this holds the calls of the whole loop. The last
    // one shows both patients travelling in a single body, in the order given.
    const auto sent = stub->requestsTo("POST", kManyPath);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(Json::parse(sent.back().body)["patientIds"], Json::parse(R"(["p1","p2"])"));
}

// Nothing here carries a marker: a call that fails offline is not kept.
TEST_F(NursingRepoTest, NothingIsQueuedOffline) {
    // The network state and the server are both taken away, so neither call can get an answer.
    setNetwork(false);
    stopServer();
    EXPECT_FALSE(QCoro::waitFor(nursing.createCarePlanMany(carePlanFor({"p1"}))).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(nursing.createDutyRoster(CreateBodyDutyRoster())).isSuccess);
    // Read only after both calls have been waited for, so an entry stored on failure would already
    // be there.
    EXPECT_TRUE(HiveQorImpl::getListData("failedRequests").empty());
}

} // namespace
