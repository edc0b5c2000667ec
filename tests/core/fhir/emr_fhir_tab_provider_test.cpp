// The FHIR tab's holder against the hospital server's stub and a stub playing the hospital the
// records come from: the lookup, the fifteen type searches, the batch-job poll and the groups.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>

#include "core/emr/emr_provider.h"
#include "core/app/dialogs/fhir_dialogs.h"
#include "core/fhir/emr_fhir_tab_provider.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/fhir/open_record.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;
using his::test::StubServer;

namespace {

constexpr const char* kOwnerNationalId = "УБ99010203";
// The stub's answer and the look-up of recorded requests share this path; if they differed, the
// polls would go uncounted.
constexpr const char* kJobQuery = "/report/api/query/execute/batch-job";

// Several records are passed as one text joined by commas, and an empty text gives an empty data
// list. The counts in the envelope stay at 1 in each case, so only `data` says how many records
// came.
std::string storePage(const std::string& docs) {
    return R"({"page":0,"count":10,"totalRecords":1,"totalPages":1,"data":[)" + docs + "]}";
}

// A set is used so that the tests do not depend on the order of the groups.
std::set<std::string> groupTitlesOf(const EmrFhirTabProvider& holder) {
    std::set<std::string> titles;
    for (const auto& group : holder.groups()) titles.insert(group.title);
    return titles;
}

// The result points into the holder's own groups, so it should be used before another search
// changes them. It is null when no group has the title, which the tests check before reading on
// where that is in doubt.
const RecordExplorerHistory* tabGroupOf(const EmrFhirTabProvider& holder, const std::string& title) {
    for (const auto& group : holder.groups())
        if (group.title == title) return &group;
    return nullptr;
}

// Two servers keep the roads apart: `stub` is the user's own hospital server, and `other` is the
// hospital the records come from. A request that reaches the wrong one shows up in its list.
class EmrFhirTabProviderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        // The base runs first because the address and the stub used below come from it.
        ServerFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\n");
        // A session has to exist for the header checks to mean anything: the own server must
        // receive it and the other hospital must not.
        prefs().setToken("session-token");
        // Each type answers with an empty list by default. A test replaces only the types it cares
        // about, and the later answer for the same path takes effect.
        for (const auto& [type, table] : EmrFhirTabProvider::resourceTypes())
            stub->on("GET", "/report/" + type + "/patient/pat-9", StubReply::json("[]"));
    }
    Json hospital() const {
        // The link ends in "/fhir" on purpose: the patient look-up is expected at the same server
        // without that ending.
        return Json{{"id", "h2"}, {"name", "Second Clinic"}, {"fhirLink", other.baseUrl().toStdString() + "/fhir"}};
    }
    // The open record whose patient has the given national id.
    std::unique_ptr<EmrProvider> record(const std::string& nationalId) {
        auto state = test::openRecordOf(*stub, nationalId);
        // Opening the record sends requests of its own. They are waited for and then cleared, so
        // that each test counts only what the holder sends.
        EXPECT_TRUE(waitForReplies());
        stub->clearRequests();
        return state;
    }
    // The batch-job collection: `waiting` answers to the poll's filter, `all` to the patient's jobs.
    void jobs(std::shared_ptr<std::atomic<int>> polls, int waitingPolls, const std::string& all) {
        // The handler holds its own share of the counter, so it stays valid after the test's copy
        // is gone.
        stub->on("POST", kJobQuery, [polls, waitingPolls, all](const RecordedRequest& r) {
            // Both questions go to the same path, and only the poll filters on a list of statuses,
            // so "$in" in the body tells them apart. The question for all jobs does not raise the
            // poll count.
            if (r.body.find("$in") == std::string::npos) return StubReply::json(storePage(all));
            // With waitingPolls at 2, polls one and two find a running job and the third finds
            // none, which ends the wait. Zero means that the first poll already ends it.
            const bool waiting = ++*polls <= waitingPolls;
            return StubReply::json(storePage(waiting ? R"({"id":"j1","status":"IN_PROGRESS"})" : ""));
        });
    }
    void patientAtOther(const std::string& id) {
        // The id goes through Json so that it is quoted properly, whatever characters a test puts
        // in it.
        other.on("POST", "/report/api/query/execute/patient",
                 StubReply::json(storePage(Json{{"id", id}, {"nationalityId", kOwnerNationalId}}.dump())));
    }
    // The slash after "patient" matters: a type search has the id behind it, while the look-up
    // path ends at "/patient" and is not counted.
    std::size_t typeSearches() const {
        std::size_t n = 0;
        for (const auto& r : stub->requests())
            if (r.path.rfind("/report/", 0) == 0 && r.path.find("/patient/") != std::string::npos) ++n;
        return n;
    }

    StubServer other;
    test::RecordingNotifier toasts;
    // Answers are stored under a dialog's name before the holder opens it, and each opened dialog
    // is kept with its arguments.
    test::ScriptedDialogPort dialogs;
};

TEST_F(EmrFhirTabProviderTest, BeforeAnyChoiceNothingIsSent) {
    auto owner = record(kOwnerNationalId);
    EmrFhirTabProvider holder;
    // The holder gets a plain pointer, so the record is declared before the holder and outlives
    // it.
    holder.setRecord(owner.get());
    QCoro::waitFor(holder.search());
    EXPECT_FALSE(holder.loading());
    EXPECT_TRUE(holder.groups().empty());
    // The search ends quietly without a hospital. The zero is exact because record() has already
    // cleared the requests made while opening.
    EXPECT_EQ(stub->requestCount(), 0u);
    EXPECT_EQ(other.requestCount(), 0u);
}

// The choice waits for the job, then looks the patient up at the other hospital (its base
// without "/fhir", no session) and reads the fifteen types with the id found there.
TEST_F(EmrFhirTabProviderTest, AfterAFinishedJobTheLookupAndTheTypeSearchesGoOut) {
    auto owner = record(kOwnerNationalId);
    auto polls = std::make_shared<std::atomic<int>>(0);
    // Two waiting polls and one that finds nothing make the three expected below; the finished job
    // is what the question for all jobs then returns.
    jobs(polls, 2, R"({"id":"j1","status":"COMPLETED","createdAt":"2026-03-04T01:00:00Z"})");
    patientAtOther("pat-9");
    stub->on("GET", "/report/Condition/patient/pat-9", StubReply::json(R"([{"id":"c1"},{"id":"c2"}])"));
    stub->on("GET", "/report/CarePlan/patient/pat-9", StubReply::json(R"([{"id":"cp1"}])"));
    // The status here is not in the status table, so the title below has empty brackets and does
    // not show the raw code.
    stub->on("GET", "/report/appointment/patient/pat-9",
             StubReply::json(R"([{"id":"a1","status":"no-such-status","basedOn":[{"display":"Referral"}]}])"));
    stub->on("GET", "/report/encounter/patient/pat-9",
             StubReply::json(R"([{"id":"e1","basedOn":[{"display":"Visit"}],"actualPeriod":{"start":"2026-03-01T09:00:00+08:00"}},{"id":"e2"}])"));
    dialogs.results[fhir_dialogs::kChooseHospital.name] = hospital();
    EmrFhirTabProvider holder;
    holder.setRecord(owner.get());
    // The short interval has to be set before the choice, because the choice starts the poll.
    holder.setPollInterval(std::chrono::milliseconds(20));
    QCoro::waitFor(holder.chooseHospital());
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].arguments, (Json{{"nationalityId", kOwnerNationalId}}));
    // Waiting for the choice does not mean waiting for the job: chooseHospital returns while the
    // poll still runs in the background.
    EXPECT_FALSE(holder.batchJobDone());
    // The conditions are needed together. Once the job is done there may be a moment before
    // loading starts, and the groups show that the search has really brought its records.
    ASSERT_TRUE(test::waitFor([&] { return holder.batchJobDone() && !holder.loading() && !holder.groups().empty(); }, 5000));
    EXPECT_EQ(polls->load(), 3);
    const auto polled = stub->requestsTo("POST", kJobQuery);
    ASSERT_FALSE(polled.empty());
    // The poll asks only for jobs that are pending or running, so an empty page means that no job
    // is left to wait for.
    EXPECT_EQ(Json::parse(polled[0].body),
              (Json{{"patientRd", kOwnerNationalId}, {"status", {{"$in", {"PENDING", "IN_PROGRESS"}}}}}));
    EXPECT_EQ(polled[0].params.find("count")->second, "10");

    const auto lookups = other.requestsTo("POST", "/report/api/query/execute/patient");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(Json::parse(lookups[0].body), (Json{{"nationalityId", kOwnerNationalId}}));
    // The session belongs to the user's own server and must not travel to another hospital.
    EXPECT_FALSE(lookups[0].hasHeader("authorization"));
    EXPECT_EQ(holder.patientId(), "pat-9");
    // The records are read from the own server, using the id that the other hospital gave. Each
    // type is asked for once, and the total below rules out further types.
    for (const auto& [type, table] : EmrFhirTabProvider::resourceTypes())
        EXPECT_EQ(stub->requestsTo("GET", "/report/" + type + "/patient/pat-9").size(), 1u) << type;
    EXPECT_EQ(typeSearches(), 15u);

    // Eleven types answered with an empty list and get no group.
    EXPECT_EQ(groupTitlesOf(holder), (std::set<std::string>{"Condition", "CarePlan", "appointment", "encounter"}));
    const auto* conditions = tabGroupOf(holder, "Condition");
    ASSERT_TRUE(conditions && conditions->showAsTable);
    // A table group has a single item that holds all its records as rows, so two conditions make
    // one item with two rows. The encounters below get one item each.
    ASSERT_EQ(conditions->items.size(), 1u);
    EXPECT_EQ(conditions->items[0].type, HistoryItemType::table);
    EXPECT_EQ(conditions->items[0].tableRows, (std::vector<Json>{{{"data", {{"id", "c1"}}}}, {{"data", {{"id", "c2"}}}}}));
    const auto* encounters = tabGroupOf(holder, "encounter");
    ASSERT_TRUE(encounters && !encounters->showAsTable);
    ASSERT_EQ(encounters->items.size(), 2u);
    // The title joins the first basedOn display with the start of the period in brackets, and the
    // start is copied as it was sent. When both are missing, the space and brackets remain, as in
    // the next check.
    EXPECT_EQ(encounters->items[0].title, "Visit (2026-03-01T09:00:00+08:00)");
    EXPECT_EQ(encounters->items[1].title, " ()");
    EXPECT_EQ(encounters->items[0].views.size(), 1u);
    EXPECT_EQ(tabGroupOf(holder, "appointment")->items[0].title, "Referral ()");
    // A type without a title rule of its own shows the record's id.
    EXPECT_EQ(tabGroupOf(holder, "CarePlan")->items[0].title, "cp1");
    EXPECT_TRUE(toasts.entries.empty());
}

// The patient's newest job decides: one that ended "FAILED" says so once the poll ends.
TEST_F(EmrFhirTabProviderTest, ANewestFailedJobShowsItsToast) {
    struct Case {
        const char* jobs;
        bool failed;
    };
    // In both rows j2 is the newer job by createdAt. The older failure in the second row must not
    // raise the toast once a later job has completed.
    const Case cases[] = {
        {R"({"id":"j1","status":"COMPLETED","createdAt":"2026-03-01T00:00:00Z"},{"id":"j2","status":"FAILED","createdAt":"2026-03-02T00:00:00Z"})", true},
        {R"({"id":"j1","status":"FAILED","createdAt":"2026-03-01T00:00:00Z"},{"id":"j2","status":"COMPLETED","createdAt":"2026-03-02T00:00:00Z"})", false},
    };
    auto owner = record(kOwnerNationalId);
    patientAtOther("pat-9");
    // The toasts are cleared and the holder is new in each round, so a failure shown in the first
    // case cannot count for the second.
    for (const Case& c : cases) {
        toasts.entries.clear();
        jobs(std::make_shared<std::atomic<int>>(0), 0, c.jobs);
        dialogs.results[fhir_dialogs::kChooseHospital.name] = hospital();
        EmrFhirTabProvider holder;
        holder.setRecord(owner.get());
        holder.setPollInterval(std::chrono::milliseconds(10));
        QCoro::waitFor(holder.chooseHospital());
        // Groups are not waited for here, since the types all answer with empty lists and none
        // will appear.
        ASSERT_TRUE(test::waitFor([&] { return holder.batchJobDone() && !holder.loading(); }, 5000));
        const bool toasted = !toasts.entries.empty() && toasts.entries.back().kind == "error" &&
                             toasts.entries.back().description == translate("Batch_job_failed");
        EXPECT_EQ(toasted, c.failed) << c.jobs;
    }
}

// A failed poll counts as a job still running; without a national id nothing opens.
TEST_F(EmrFhirTabProviderTest, AFailedPollKeepsWaitingAndAMissingNationalIdStops) {
    auto owner = record("");
    EmrFhirTabProvider holder;
    holder.setRecord(owner.get());
    // The national id is needed to find the jobs and the patient elsewhere, so the choice stops
    // before the dialog and tells the user why.
    QCoro::waitFor(holder.chooseHospital());
    EXPECT_TRUE(dialogs.opened.empty());
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "info");
    EXPECT_EQ(toasts.entries.back().description, translate("Nationality_id_not_found"));

    auto withId = record(kOwnerNationalId);
    stub->on("POST", kJobQuery, StubReply::json("{}", 503));
    dialogs.results[fhir_dialogs::kChooseHospital.name] = hospital();
    EmrFhirTabProvider waiting;
    waiting.setRecord(withId.get());
    waiting.setPollInterval(std::chrono::milliseconds(10));
    QCoro::waitFor(waiting.chooseHospital());
    // Several failed asks must have gone by before the checks below, otherwise an unfinished job
    // would prove nothing.
    ASSERT_TRUE(test::waitFor([&] { return stub->requestsTo("POST", kJobQuery).size() >= 3u; }, 5000));
    EXPECT_FALSE(waiting.batchJobDone());
    EXPECT_EQ(typeSearches(), 0u);
    // The job never finishes here, so the poll is ended by hand before the test leaves.
    waiting.stop();
}

// Three failed asks in a row stop the poll with the error and nothing is searched; a failure
// between answers does not count on; a retry asks again and a finished job then searches.
TEST_F(EmrFhirTabProviderTest, APollStopsAfterThreeFailuresInARowAndARetryGoesOn) {
    auto owner = record(kOwnerNationalId);
    patientAtOther("pat-9");
    dialogs.results[fhir_dialogs::kChooseHospital.name] = hospital();
    auto asks = std::make_shared<std::atomic<int>>(0);
    // Two failures, then a job still running, again and again.
    stub->on("POST", kJobQuery, [asks](const RecordedRequest&) {
        // Asks 1 and 2 fail and ask 3 is answered, then 4 and 5 fail and 6 is answered, so there
        // are never three failures in a row.
        if (++*asks % 3 != 0) return StubReply::json("{}", 503);
        return StubReply::json(storePage(R"({"id":"j1","status":"IN_PROGRESS"})"));
    });
    EmrFhirTabProvider holder;
    holder.setRecord(owner.get());
    holder.setPollInterval(std::chrono::milliseconds(2));
    QCoro::waitFor(holder.chooseHospital());
    // Nine asks hold six failures, twice the limit, and the poll still runs: an answer sets the
    // count of failures back.
    ASSERT_TRUE(test::waitFor([&] { return asks->load() >= 9; }, 5000));
    EXPECT_FALSE(holder.pollStopped());

    stub->on("POST", kJobQuery, StubReply::json(R"({"message":"No route"})", 404));
    stub->clearRequests();
    ASSERT_TRUE(test::waitFor([&] { return holder.pollStopped(); }, 5000));
    // Outstanding replies are waited for before counting, so that a fourth ask would be seen here.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(stub->requestsTo("POST", kJobQuery).size(), 3u);
    // The text shown to the user is the message from the server's own reply.
    EXPECT_EQ(holder.pollError(), QStringLiteral("No route"));
    EXPECT_FALSE(holder.batchJobDone());
    EXPECT_EQ(typeSearches(), 0u);

    // The stub must be repaired before the retry, which asks again. With no waiting polls, the
    // next answer ends the wait and the search follows.
    jobs(std::make_shared<std::atomic<int>>(0), 0, "");
    holder.retryPoll();
    // The stopped state and its error are cleared at once, before any answer to the retry has
    // come.
    EXPECT_FALSE(holder.pollStopped());
    EXPECT_TRUE(holder.pollError().isEmpty());
    ASSERT_TRUE(test::waitFor([&] { return holder.batchJobDone() && !holder.loading() && typeSearches() == 15u; }, 5000));
}

// A hidden tab rests its poll: the run ends, so nothing more is asked, and showing the tab asks
// at once; a poll started while hidden waits for the tab too.
TEST_F(EmrFhirTabProviderTest, AHiddenTabRestsItsPoll) {
    auto owner = record(kOwnerNationalId);
    auto polls = std::make_shared<std::atomic<int>>(0);
    // The count is far beyond what the test can reach, so the job stays unfinished and only the
    // tab's visibility can end a run.
    jobs(polls, 1000000, "");
    EmrFhirTabProvider holder;
    holder.setRecord(owner.get());
    holder.setPollInterval(std::chrono::milliseconds(2));
    // The run is kept so that its end can be observed; it is started directly, without choosing a
    // hospital.
    auto run = holder.startBatchJobTimer();
    ASSERT_TRUE(test::waitFor([&] { return polls->load() >= 2; }, 5000));
    holder.setScreenShown(false);
    ASSERT_TRUE(test::waitFor([&] { return run.isReady(); }, 5000));
    // A rested run reports that it was overtaken, not that the job finished, so a caller must not
    // begin the search on this result.
    EXPECT_EQ(QCoro::waitFor(std::move(run)), LoadSlot::PollEnd::overtaken);
    // An ask may still be on its way when the tab is hidden. Its reply has to arrive before the
    // count is read, or it would pass for a new ask.
    ASSERT_TRUE(waitForReplies());
    const int rested = polls->load();
    holder.setScreenShown(true);
    ASSERT_TRUE(test::waitFor([&] { return polls->load() > rested; }, 5000));

    holder.setScreenShown(false);
    ASSERT_TRUE(waitForReplies());
    const int hidden = polls->load();
    auto waiting = holder.startBatchJobTimer();
    // Started while hidden, the run ends at once without a request, as the unchanged count below
    // shows. The wish to poll is remembered, and showing the tab starts it.
    ASSERT_TRUE(waiting.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(waiting)), LoadSlot::PollEnd::overtaken);
    EXPECT_EQ(polls->load(), hidden);
    holder.setScreenShown(true);
    ASSERT_TRUE(test::waitFor([&] { return polls->load() > hidden; }, 5000));
    holder.stop();
}

// From the batch list: the store's own patient; a slow first search overtaken by a second
// leaves only the second's records.
TEST_F(EmrFhirTabProviderTest, AnOvertakenSearchLeavesOnlyTheNewerGroups) {
    stub->on("POST", "/report/api/query/execute/patient", StubReply::json(storePage(R"({"id":"pat-9"})")));
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The first reply is held back and the later one is quick, so the old records arrive after the
    // new ones have been read.
    stub->on("GET", "/report/Condition/patient/pat-9",
             test::slowFirstReply(R"([{"id":"old"}])", R"([{"id":"new1"},{"id":"new2"}])", calls));
    // The old search finds a flag and the new one finds none. If late replies were merged in, a
    // Flag group would appear although the newer search has none.
    stub->on("GET", "/report/Flag/patient/pat-9", test::slowFirstReply(R"([{"id":"f-old"}])", "[]",
                                                                        std::make_shared<std::atomic<int>>(0)));
    // Built with a patient and a hospital, the holder searches without an open record, a dialog or
    // a poll.
    EmrFhirTabProvider holder("pat-9", FhirHospital::fromJson(hospital()));
    auto first = holder.search();
    // The second search starts only once the first has reached the server; otherwise the slow
    // reply could go to the wrong search.
    ASSERT_TRUE(test::waitFor([&] { return calls->load() == 1; }, 5000));
    QCoro::waitFor(holder.search());
    // The overtaken search has to finish too, since its late replies are what could spoil the
    // groups.
    QCoro::waitFor(std::move(first));
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(holder.loading());
    EXPECT_EQ(groupTitlesOf(holder), (std::set<std::string>{"Condition"}));
    // The two rows are new1 and new2; a leftover "old" would make three.
    EXPECT_EQ(tabGroupOf(holder, "Condition")->items[0].tableRows.size(), 2u);
    const auto lookups = stub->requestsTo("POST", "/report/api/query/execute/patient");
    ASSERT_EQ(lookups.size(), 2u);
    // Each search looks the patient up again, here by the store's own id and with the session,
    // because the request goes to the own server.
    EXPECT_EQ(Json::parse(lookups[0].body), (Json{{"_id", "pat-9"}}));
    EXPECT_TRUE(lookups[0].hasHeader("authorization"));
    EXPECT_EQ(holder.patient()->id, "pat-9");
}

// A record of a wrong kind is left out with one warning; the rest are grouped and loading ends.
TEST_F(EmrFhirTabProviderTest, AnUnreadableRecordIsSkipped) {
    stub->on("POST", "/report/api/query/execute/patient", StubReply::json(storePage("")));
    // The period as text and the status as a number are both of the wrong kind, so only e3
    // remains. The appointment's basedOn is an object where a list is expected, which leaves that
    // group empty and therefore unlisted.
    stub->on("GET", "/report/encounter/patient/pat-9",
             StubReply::json(R"([{"id":"e1","actualPeriod":"yesterday"},{"id":"e2","status":7},{"id":"e3"}])"));
    stub->on("GET", "/report/appointment/patient/pat-9", StubReply::json(R"([{"id":"a1","basedOn":{"display":"x"}}])"));
    stub->on("GET", "/report/task/patient/pat-9", StubReply::json("not json"));
    EmrFhirTabProvider holder("pat-9", FhirHospital::fromJson(hospital()));
    QCoro::waitFor(holder.search());
    EXPECT_FALSE(holder.loading());
    EXPECT_FALSE(holder.patient());  // the store found no patient: the given id is searched
    EXPECT_EQ(groupTitlesOf(holder), (std::set<std::string>{"encounter"}));
    ASSERT_EQ(tabGroupOf(holder, "encounter")->items.size(), 1u);
    EXPECT_EQ(tabGroupOf(holder, "encounter")->items[0].id, "e3");
    // Three records and one whole reply could not be read, yet the user sees a single warning.
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "warning");
    EXPECT_EQ(toasts.entries[0].description, translate("Some_records_could_not_be_read"));
}

// An id found elsewhere that would change the path is refused: no type is searched.
TEST_F(EmrFhirTabProviderTest, AnIdThatWouldChangeThePathIsRefused) {
    auto owner = record(kOwnerNationalId);
    // The id becomes part of a request path: "a/b" would add a step and ".." would go up one.
    // "x..y" is refused too, so two dots are enough wherever they stand.
    for (const char* id : {"a/b", "..", "x..y"}) {
        other.clearRequests();
        stub->clearRequests();
        patientAtOther(id);
        dialogs.results[fhir_dialogs::kBatchList.name] = hospital();
        EmrFhirTabProvider holder;
        holder.setRecord(owner.get());
        QCoro::waitFor(holder.showBatchList());
        // A hospital picked from the batch list counts as having its job done, so no poll runs and
        // the search can follow directly.
        EXPECT_TRUE(holder.batchJobDone());
        EXPECT_EQ(holder.hospital()->id, "h2");
        QCoro::waitFor(holder.search());
        // The look-up itself went out and was answered; it is the id in the answer that is
        // refused.
        EXPECT_EQ(other.requestsTo("POST", "/report/api/query/execute/patient").size(), 1u);
        EXPECT_FALSE(holder.patientId()) << id;
        EXPECT_EQ(typeSearches(), 0u) << id;
    }
}

// A hospital chosen after another whose look-up fails, finds nobody or finds an id it refuses:
// the first hospital's patient and records are gone, nothing is searched and the user is told.
TEST_F(EmrFhirTabProviderTest, ALookupAtAnotherHospitalThatFindsNobodyForgetsThePreviousPatient) {
    struct Case {
        const char* name;
        StubReply reply;
        QString toast;
    };
    // A refused id is reported like a patient not found, while a failed look-up shows the server's
    // own message.
    const Case cases[] = {
        {"nobody", StubReply::json(storePage("")), translate("Patient_not_found")},
        {"refused id", StubReply::json(storePage(R"({"id":"../x"})")), translate("Patient_not_found")},
        {"failed", StubReply::json(R"({"message":"Store is down"})", 503), QStringLiteral("Store is down")},
    };
    auto owner = record(kOwnerNationalId);
    patientAtOther("pat-9");
    stub->on("GET", "/report/Condition/patient/pat-9", StubReply::json(R"([{"id":"c1"}])"));
    for (const Case& c : cases) {
        dialogs.results[fhir_dialogs::kBatchList.name] = hospital();
        EmrFhirTabProvider holder;
        holder.setRecord(owner.get());
        QCoro::waitFor(holder.showBatchList());
        QCoro::waitFor(holder.search());
        // The first search must really have filled the holder, or the checks for emptiness below
        // would pass without proving anything.
        ASSERT_EQ(holder.patientId(), "pat-9") << c.name;
        ASSERT_EQ(holder.groups().size(), 1u) << c.name;
        // A group is selected so that the selection can be seen to go together with the records it
        // points to.
        holder.selectGroup(holder.groups().front());

        StubServer third;
        third.on("POST", "/report/api/query/execute/patient", c.reply);
        dialogs.results[fhir_dialogs::kBatchList.name] =
            Json{{"id", "h3"}, {"name", "Third Clinic"}, {"fhirLink", third.baseUrl().toStdString() + "/fhir"}};
        QCoro::waitFor(holder.showBatchList());
        // Both lists are cleared after the second choice, so the counts below belong to the second
        // search alone.
        stub->clearRequests();
        toasts.entries.clear();
        QCoro::waitFor(holder.search());
        EXPECT_EQ(third.requestsTo("POST", "/report/api/query/execute/patient").size(), 1u) << c.name;
        EXPECT_FALSE(holder.patientId()) << c.name;
        EXPECT_FALSE(holder.patient()) << c.name;
        EXPECT_EQ(typeSearches(), 0u) << c.name;
        // The raw records, the groups and the selection are all emptied. Anything left would show
        // the first hospital's patient under the third hospital's name.
        EXPECT_TRUE(holder.resourceData().empty()) << c.name;
        EXPECT_TRUE(holder.groups().empty()) << c.name;
        EXPECT_FALSE(holder.selectedGroup()) << c.name;
        EXPECT_FALSE(holder.loading()) << c.name;
        ASSERT_EQ(toasts.entries.size(), 1u) << c.name;
        EXPECT_EQ(toasts.entries[0].kind, "warning") << c.name;
        EXPECT_EQ(toasts.entries[0].description, c.toast) << c.name;
    }
}

TEST_F(EmrFhirTabProviderTest, CardTitles) {
    struct Case {
        const char* type;
        const char* record;
        const char* title;
    };
    // An empty basedOn list gives the same title as a missing one. CarePlan ignores its basedOn
    // and shows the id, and a record without an id gets an empty title.
    const Case cases[] = {
        {"appointment", R"({"id":"a","status":"no-such","basedOn":[{"display":"R"}]})", "R ()"},
        {"appointment", R"({"id":"a","basedOn":[]})", " ()"},
        {"encounter", R"({"id":"e"})", " ()"},
        {"encounter", R"({"basedOn":[{"display":"V"}],"actualPeriod":{"start":"2026"}})", "V (2026)"},
        {"CarePlan", R"({"id":"cp","basedOn":[{"display":"ignored"}]})", "cp"},
        {"FamilyMemberHistory", R"({})", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmrFhirTabProvider::groupChildTitle(c.type, Json::parse(c.record)), c.title) << c.record;
    // A known status is shown by its label: the first row of the table supplies both the code that
    // is sent and the text expected in brackets.
    const auto& label = statusMap().rows().front();
    EXPECT_EQ(EmrFhirTabProvider::groupChildTitle("appointment", Json{{"status", label.first}}),
              " (" + label.second.toStdString() + ")");
    EXPECT_EQ(LcMapData::fromJson(Json{{"id", "x"}}).toJson(), (Json{{"data", {{"id", "x"}}}}));
    // A table row must be an object; a list is refused with an error and is not wrapped under
    // "data".
    EXPECT_THROW(LcMapData::fromJson(Json::array()), RecordReadError);
}

// Dates out of order and widths at or beyond the limits change nothing.
TEST_F(EmrFhirTabProviderTest, DateWindowAndListWidthLimits) {
    EmrFhirTabProvider holder;
    int changes = 0;
    QObject::connect(&holder, &EmrFhirTabProvider::changed, [&] { ++changes; });
    const DateTime start = holder.startDate();
    const DateTime end = holder.endDate();
    // The window starts out as seven days: 7 * 86400 = 604800 seconds, counted here in
    // microseconds.
    EXPECT_EQ(end.toEpochMicros() - start.toEpochMicros(), 604800LL * 1000000);
    // The start must lie before the end, so moving it onto the end is refused, and so is moving
    // the end onto the start. A missing date is ignored, and none of the three signals a change.
    holder.onChangeStartDate(end);
    holder.onChangeStartDate(std::nullopt);
    holder.onChangeEndDate(start);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(holder.startDate(), start);
    holder.onChangeStartDate(start.addDays(1));
    EXPECT_EQ(holder.startDate(), start.addDays(1));
    // Only the fact of a signal is checked, not how many, so the holder may signal more than once
    // for one change.
    EXPECT_GT(changes, 0);

    struct Drag {
        double dx;
        double width;
    };
    // The drags build on each other from a width of 400. The first gives 250; adding 250 would
    // reach 500 and is refused. Then 250 - 149 = 101, one less is refused, 101 + 398 = 499, and
    // one more is refused. A width therefore stays strictly between 100 and 500.
    const Drag drags[] = {{-150, 250}, {250, 250}, {-149, 101}, {-1, 101}, {398, 499}, {1, 499}};
    for (const Drag& d : drags) {
        holder.onUpdateListWidth(d.dx);
        EXPECT_EQ(holder.listWidth(), d.width) << d.dx;
    }
}

} // namespace
