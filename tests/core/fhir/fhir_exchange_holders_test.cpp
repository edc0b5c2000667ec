// The hospital choice and the batch-job list against the hospital server's stub and stubs that
// play other hospitals of the exchange network.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/fhir/fhir_exchange_holders.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;
using his::test::StubServer;

namespace {

// Set as FHIR_NATIONAL_ID_SYSTEM in SetUp and expected back as the identifier-system parameter of
// the patient searches.
constexpr const char* kSystem = "urn:mn:national-register-number";
// The Cyrillic letters and the & test the encoding of the query. Sent as it is, the & would end
// the parameter after "УБ99".
constexpr const char* kNationalId = "УБ99&01020";
constexpr const char* kBatches = "/report/api/query/execute/batch_job";

// A search result with one patient. The id is put into the text without escaping, so it must hold
// no quote or backslash.
std::string bundleOf(const std::string& id) {
    return R"({"resourceType":"Bundle","type":"searchset","entry":[{"resource":{"resourceType":"Patient","id":")" + id +
           R"("}}]})";
}

// One job as the server sends it. The hospital "h2" and the patientRd are fixed, and the resend
// test expects them in the new job. Anything in extra goes in before the closing brace, so it must
// begin with a comma.
std::string batchDoc(const std::string& id, const std::string& patientId, const std::string& status,
                     const std::string& extra = "") {
    return R"({"id":")" + id + R"(","patientId":")" + patientId + R"(","hospitalId":"h2","patientRd":"УБ99010203",)"
           R"("status":")" + status + R"(","createdAt":"2026-03-04T01:00:00Z")" + extra + "}";
}

// Wraps documents in a page of results. They are joined as raw text, which lets a test slip in
// documents that do not read as jobs.
std::string page(const std::vector<std::string>& docs) {
    std::string data;
    for (const auto& d : docs) data += std::string(data.empty() ? "" : ",") + d;
    return R"({"page":0,"count":10000,"totalRecords":)" + std::to_string(docs.size()) + R"(,"totalPages":1,"data":[)" +
           data + "]}";
}

class FhirExchangeTest : public test::ServerFixture {
protected:
    // GoogleTest calls only the most derived SetUp, so the base one has to be called here. The
    // token and tenant are set so that requests have a session to carry; without them, the checks
    // that other hospitals do not receive it would prove nothing.
    void SetUp() override {
        ServerFixture::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nFHIR_NATIONAL_ID_SYSTEM=" + kSystem + "\n");
        prefs().setToken("session-token");
        prefs().setTenantId("tenant-7");
    }
    // Builds the hospital list from pairs of id and link. The hospitals all get a clientSecret and
    // an apiKey, which the test on written hospitals looks for afterwards.
    std::string hospitalsJson(const std::vector<std::pair<std::string, std::string>>& idAndLink) {
        std::string out;
        for (const auto& [id, link] : idAndLink)
            out += std::string(out.empty() ? "" : ",") + R"({"id":")" + id + R"(","name":"H )" + id + R"(","fhirLink":")" + link +
                   R"(","clientSecret":"s3cr3t","apiKey":"k3y"})";
        return "[" + out + "]";
    }
    static std::string fhirOf(const StubServer& s) { return s.baseUrl().toStdString() + "/fhir"; }

    // Collects the toasts of one test. Nothing here clears it, so the counts checked below cover
    // the whole test up to that point.
    test::RecordingNotifier toasts;
};

// The hospitals are asked one after another at their own addresses, never with the session;
// an error, an empty Bundle, a link over plain http elsewhere and a missing link are "not found".
TEST_F(FhirExchangeTest, ChecksTheHospitalsOneAfterAnother) {
    StubServer first, second, failing;
    // Atomic, because the stubs' handlers may run on another thread than the test.
    std::atomic<bool> firstAnswered{false};
    std::atomic<bool> secondSawFirstDone{false};
    first.on("GET", "/fhir/Patient/_search", [&](const RecordedRequest&) {
        // The delay makes an overlap visible. If both searches were sent together, the second
        // would be answered within these 150 ms and would find firstAnswered still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        firstAnswered = true;
        return StubReply::json(bundleOf("pat/Ө&9"));
    });
    second.on("GET", "/fhir/Patient/_search", [&](const RecordedRequest&) {
        secondSawFirstDone = firstAnswered.load();
        // A Bundle with no entry list at all, which must count as "not found" and not as an error
        // that ends the round.
        return StubReply::json(R"({"resourceType":"Bundle","type":"searchset"})");
    });
    // The body does name a patient, so only the status 503 can keep this hospital out of the
    // result.
    failing.on("GET", "/fhir/Patient/_search", StubReply::json(bundleOf("x"), 503));
    stub->on("GET", "/report/hospital",
             StubReply::json(hospitalsJson({{"h1", fhirOf(first)}, {"h2", fhirOf(second)}, {"h3", fhirOf(failing)},
                                            {"h4", "http://h4.example.org/fhir"}, {"h5", ""}})));
    FhirChooseHospitalProvider holder(kNationalId);
    // The holder counts as loading from its construction, before anything is asked.
    EXPECT_TRUE(holder.loading());
    QCoro::waitFor(holder.getHospitals());
    EXPECT_FALSE(holder.loading());
    EXPECT_EQ(holder.hospitals().size(), 5u);
    // Of five hospitals only h1 has a patient. The id is kept exactly as found, with its slash,
    // Cyrillic letter and &.
    EXPECT_EQ(holder.patientIdsByHospital(), (std::map<std::string, std::string>{{"h1", "pat/Ө&9"}}));
    EXPECT_TRUE(secondSawFirstDone);
    for (StubServer* other : {&first, &second, &failing}) {
        const auto seen = other->requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].params.find("identifier")->second, kNationalId);
        EXPECT_EQ(seen[0].params.find("identifier-system")->second, kSystem);
        EXPECT_FALSE(seen[0].hasHeader("authorization"));
        EXPECT_FALSE(seen[0].hasHeader("x-tenant-id"));
    }
    // The hospital server was asked for the list and nothing else. If the empty link of h5 were
    // resolved against the base address, the search would show up here as a second request.
    EXPECT_EQ(stub->requestCount(), 1u);
}

TEST_F(FhirExchangeTest, AnEmptyOrFailedListEndsTheLoading) {
    // Three ways to get no hospitals: an empty list, an error status with a readable body, and an
    // object where a list belongs. The holder is made anew each time, so loading starts as true
    // and has to be ended by that reply.
    for (const StubReply& reply : {StubReply::json("[]"), StubReply::json("[]", 500), StubReply::json("{}")}) {
        stub->on("GET", "/report/hospital", reply);
        FhirChooseHospitalProvider holder(kNationalId);
        QCoro::waitFor(holder.getHospitals());
        EXPECT_FALSE(holder.loading());
        EXPECT_TRUE(holder.hospitals().empty());
    }
}

// Ticking a second hospital unticks the first; a hospital without the patient closes at once;
// one with the patient starts the job with the id found there; a refused job keeps the dialog.
TEST_F(FhirExchangeTest, ConfirmStartsAJobOnlyWhereThePatientIsKnown) {
    StubServer known, unknown;
    known.on("GET", "/fhir/Patient/_search", StubReply::json(bundleOf("pat/Ө&9")));
    unknown.on("GET", "/fhir/Patient/_search", StubReply::json("{}"));
    stub->on("GET", "/report/hospital", StubReply::json(hospitalsJson({{"h1", fhirOf(known)}, {"h2", fhirOf(unknown)}})));
    FhirChooseHospitalProvider holder(kNationalId);
    QCoro::waitFor(holder.getHospitals());
    // With nothing ticked, confirm gives no hospital and the dialog stays open.
    EXPECT_EQ(QCoro::waitFor(holder.confirm()), std::nullopt);
    holder.tick("h1", true);
    holder.tick("h2", true);
    EXPECT_EQ(holder.chosenHospitalId(), "h2");
    // Unticking a hospital that is not the chosen one must leave the choice alone.
    holder.tick("h1", false);
    EXPECT_EQ(holder.chosenHospitalId(), "h2");
    const auto closedWith = QCoro::waitFor(holder.confirm());
    ASSERT_TRUE(closedWith);
    EXPECT_EQ(closedWith->id, "h2");
    EXPECT_EQ(stub->requestsTo("POST", "/report/batch-job").size(), 0u);

    // h1 has the patient, so this time confirm does send a job. The 500 yields nullopt, ends the
    // loading and keeps h1 chosen, so confirm can simply be called again. The toast shows the
    // translated text of the program, not the server's "busy".
    holder.tick("h1", true);
    stub->on("POST", "/report/batch-job", StubReply::json(R"({"message":"busy"})", 500));
    EXPECT_EQ(QCoro::waitFor(holder.confirm()), std::nullopt);
    EXPECT_FALSE(holder.loading());
    EXPECT_EQ(holder.chosenHospitalId(), "h1");
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    EXPECT_EQ(toasts.entries.back().description, translate("Failed to create batch job"));

    stub->on("POST", "/report/batch-job", StubReply::json("{}"));
    const auto started = QCoro::waitFor(holder.confirm());
    ASSERT_TRUE(started);
    EXPECT_EQ(started->id, "h1");
    EXPECT_EQ(toasts.entries.back().kind, "success");
    EXPECT_EQ(toasts.entries.back().description, translate("Batch job created"));
    const auto jobs = stub->requestsTo("POST", "/report/batch-job");
    // The refused job and the accepted one; the stub records requests whatever it answers.
    ASSERT_EQ(jobs.size(), 2u);
    // patientId is the id found at h1, while patientRd is the national id the holder was made
    // with. Parsing the body first keeps differences in escaping or spacing out of the comparison.
    EXPECT_EQ(Json::parse(jobs.back().body),
              Json::parse(R"({"patientId":"pat/Ө&9","hospitalId":"h1","patientRd":"УБ99&01020"})"));
    EXPECT_EQ(jobs.back().header("authorization"), "Bearer session-token");
    holder.tick("h1", false);
    EXPECT_EQ(holder.chosenHospital(), nullptr);
}

TEST_F(FhirExchangeTest, AWrittenHospitalHasNoSecret) {
    stub->on("GET", "/report/hospital", StubReply::json(hospitalsJson({{"h1", "https://h1/fhir"}})));
    stub->on("POST", kBatches, StubReply::json(page({batchDoc("j1", "p1", "COMPLETED",
        R"(,"hospitalInfo":{"id":"h1","name":"First","clientSecret":"s3cr3t","apiKey":"k3y"})")})));
    FhirChooseHospitalProvider choice("УБ99010203");
    QCoro::waitFor(choice.getHospitals());
    ASSERT_EQ(choice.hospitals().size(), 1u);
    EXPECT_EQ(choice.hospitals()[0].clientSecret, "s3cr3t");  // carried in memory
    FhirBatchListProvider list(std::nullopt);
    QCoro::waitFor(list.getBatches());
    ASSERT_EQ(list.batches().size(), 1u);
    // Both ways a hospital gets written are covered: on its own, and nested in a job that came
    // with hospitalInfo.
    for (const Json& written : {choice.hospitals()[0].toJson(), list.batches()[0].toJson()}) {
        const std::string text = written.dump();
        // Searching the dumped text finds the secret at any depth and under any key name.
        EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
        EXPECT_EQ(text.find("k3y"), std::string::npos) << text;
        EXPECT_EQ(text.find("clientSecret"), std::string::npos) << text;
    }
    // The captured output lines are searched too, so a secret that was logged along the way also
    // fails the test.
    for (const auto* lines : {&out, &err})
        for (const auto& line : *lines) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
}

TEST_F(FhirExchangeTest, TheListFilterWithAndWithoutAPatient) {
    stub->on("POST", kBatches, StubReply::json(page({})));
    FhirPatient patient;
    patient.id = "p 1";
    patient.nationalityId = "УБ99010203";
    // With a patient, the filter asks for that id alone; the nationality id is not part of it.
    // Without one, {"$ne":null} asks for the jobs that have some patient id.
    for (const auto& [given, expected] : {std::pair{std::optional<FhirPatient>(patient), R"({"patientId":"p 1"})"},
                                          std::pair{std::optional<FhirPatient>(), R"({"patientId":{"$ne":null}})"}}) {
        // Drops the requests of the previous round, so that the count of one below holds for both
        // rounds.
        stub->clearRequests();
        FhirBatchListProvider holder(given);
        QCoro::waitFor(holder.getBatches());
        const auto seen = stub->requestsTo("POST", kBatches);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(Json::parse(seen[0].body), Json::parse(expected));
        EXPECT_EQ(seen[0].query, "page=0&count=10000");
        EXPECT_EQ(seen[0].header("authorization"), "Bearer session-token");
        EXPECT_EQ(holder.nationalIdEditable(), !given);
    }
}

// The poll reads the jobs, leaving out one that does not read; the first patient and job per
// patient id stay; a page that cannot be read stops it with the toast and keeps the rows.
TEST_F(FhirExchangeTest, ThePollReadsTheJobsUntilAPageCannotBeRead) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    std::atomic<int> calls{0};
    stub->on("POST", kBatches, [&](const RecordedRequest&) {
        // The reply depends on the number of the query. First comes a page with j3, whose status
        // is a number and which is left out, and j4, whose unreadable date does not keep it from
        // being read. Then a 503, which the poll survives, a good page, and last an object where
        // the list of jobs belongs, which ends it.
        const int n = ++calls;
        if (n == 1)
            return StubReply::json(page({batchDoc("j1", "p1", "FAILED", R"(,"patient":{"id":"p1","firstName":"Бат"})"),
                                         batchDoc("j2", "p1", "COMPLETED", R"(,"patient":{"id":"p1","firstName":"Other"})"),
                                         R"({"id":"j3","status":7})", R"({"id":"j4","createdAt":"not a date"})"}));
        if (n == 2) return StubReply::json("{}", 503);
        if (n == 3) return StubReply::json(page({batchDoc("j5", "p2", "PENDING")}));
        return StubReply::json(R"({"data":{}})");
    });
    FhirBatchListProvider holder(std::nullopt);
    holder.setPollInterval(std::chrono::milliseconds(5));
    const auto end = QCoro::waitFor(holder.start());
    EXPECT_EQ(end, LoadSlot::PollEnd::done);
    EXPECT_EQ(calls, 4);
    EXPECT_FALSE(holder.polling());
    // The rows are replaced by each page that reads, but what is remembered per patient lasts: the
    // last good page holds only j5, yet p1 still has its patient and first job below.
    ASSERT_EQ(holder.batches().size(), 1u);  // the last page read
    EXPECT_EQ(holder.batches()[0].id, "j5");
    ASSERT_NE(holder.patientOf("p1"), nullptr);
    EXPECT_EQ(holder.patientOf("p1")->firstName, "Бат");
    EXPECT_EQ(holder.firstBatchOf("p1")->id, "j1");
    EXPECT_EQ(holder.firstBatchOf("")->id, "j4");  // a job without a patient id, under ""
    // j5 names p2 but brings no patient record, so there is none to give.
    EXPECT_EQ(holder.patientOf("p2"), nullptr);
    // One toast for four queries: the 503 in between was not reported.
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].description, translate("Failed to get batches"));
    // The number in the log is the place in the page counted from zero, so document 2 is j3.
    EXPECT_EQ(std::count_if(err.begin(), err.end(), [](const std::string& l) { return l.starts_with("Batch job document 2 left out"); }), 1);
}

// Three failed queries in a row stop the poll with the error, no toast; a retry reads the list
// and polls on; hidden, the list rests and asks again once shown.
TEST_F(FhirExchangeTest, ThePollStopsAfterThreeFailedQueriesInARowAndRestsWhileHidden) {
    std::atomic<int> calls{0};
    stub->on("POST", kBatches, [&](const RecordedRequest&) {
        ++calls;
        return StubReply::json(R"({"message":"No route"})", 404);
    });
    FhirBatchListProvider holder(std::nullopt);
    holder.setPollInterval(std::chrono::milliseconds(2));
    auto first = holder.start();
    // The wait has a limit, so a poll that did not stop would fail the test here instead of
    // hanging it in the next line.
    ASSERT_TRUE(test::waitFor([&] { return first.isReady(); }, 5000));
    EXPECT_EQ(QCoro::waitFor(std::move(first)), LoadSlot::PollEnd::done);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(holder.pollStopped());
    EXPECT_FALSE(holder.polling());
    EXPECT_EQ(holder.pollError(), QStringLiteral("No route"));
    EXPECT_TRUE(toasts.entries.empty());

    stub->on("POST", kBatches, [&](const RecordedRequest&) {
        ++calls;
        return StubReply::json(page({batchDoc("j1", "p1", "PENDING")}));
    });
    holder.retryPoll();
    // Three failed queries came before. A fourth is the read of the retry, so only a fifth shows
    // that the poll goes on by itself.
    ASSERT_TRUE(test::waitFor([&] { return holder.batches().size() == 1u && calls >= 5; }, 5000));
    EXPECT_FALSE(holder.pollStopped());
    EXPECT_TRUE(holder.polling());

    // Starting again gives a task whose end can be watched. The wait below lets it send at least
    // one query before the list is hidden.
    auto run = holder.start();
    const int started = calls;
    ASSERT_TRUE(test::waitFor([&] { return calls > started; }, 5000));
    holder.setScreenShown(false);
    // The run has ended, so nothing more is asked; the poll is resting, not over.
    ASSERT_TRUE(test::waitFor([&] { return run.isReady(); }, 5000));
    EXPECT_EQ(QCoro::waitFor(std::move(run)), LoadSlot::PollEnd::overtaken);
    EXPECT_TRUE(holder.polling());
    // Lets replies still on their way finish before the count is taken. A late query could
    // otherwise pass for the one expected after the list is shown again.
    ASSERT_TRUE(waitForReplies());
    const int rested = calls;
    holder.setScreenShown(true);
    ASSERT_TRUE(test::waitFor([&] { return calls > rested; }, 5000));
    holder.stop();
    EXPECT_FALSE(holder.polling());
}

TEST(FhirBatchRecordTest, DatesInLocalTimeAndTheHospitalWrittenAsHospital) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    const auto batch = FhirBatch::fromJson(Json::parse(
        R"({"id":"j1","createdAt":"2026-03-04T01:00:00Z","updatedAt":"yesterday","hospitalInfo":{"id":"h1","name":"First"},
            "hospital":{"id":"ignored"}})"));
    // 01:00 in UTC is 09:00 in Ulaanbaatar, eight hours ahead. The unreadable "yesterday" gives no
    // date, whereas a status of the wrong kind, at the end of the test, throws.
    EXPECT_EQ(batch.createdAt, DateTime::local(2026, 3, 4, 9));
    EXPECT_EQ(batch.updatedAt, std::nullopt);
    ASSERT_TRUE(batch.hospitalInfo);
    EXPECT_EQ(batch.hospitalInfo->name, "First");
    const Json written = batch.toJson();
    std::vector<std::string> keys;
    // The keys are compared in the order they are written, which is not alphabetical, so moving a
    // field in toJson changes this result. Fields without a value, such as status, have their key
    // too.
    for (const auto& [k, v] : written.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "patientId", "hospitalId", "hospitalFhirUrl", "status", "createdAt",
                                              "updatedAt", "patientRd", "patient", "hospital"}));
    EXPECT_EQ(written["hospital"]["name"], "First");
    EXPECT_EQ(written["createdAt"], "2026-03-04T09:00:00.000");
    EXPECT_THROW(FhirBatch::fromJson(Json::parse(R"({"status":1})")), RecordReadError);
}

TEST_F(FhirExchangeTest, AFailedJobIsSentAgainAsANewJob) {
    stub->on("POST", kBatches, StubReply::json(page({batchDoc("j1", "p1", "FAILED")})));
    stub->on("POST", "/report/batch-job", StubReply::json("{}"));
    FhirBatchListProvider holder(std::nullopt);
    QCoro::waitFor(holder.getBatches());
    // Forgets the first read of the list, so that only what fetchAgain sends is counted.
    stub->clearRequests();
    QCoro::waitFor(holder.fetchAgain(holder.batches()[0]));
    // The job first, then the list again.
    std::vector<RecordedRequest> seen;
    for (const auto& r : stub->requests())
        if (r.path == "/report/batch-job" || r.path == kBatches) seen.push_back(r);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/report/batch-job");
    // The new job is built from the patient, hospital and patientRd of the old one; its id and
    // status are not sent.
    EXPECT_EQ(Json::parse(seen[0].body), Json::parse(R"({"patientId":"p1","hospitalId":"h2","patientRd":"УБ99010203"})"));
    EXPECT_EQ(seen[1].path, kBatches);
    // A refused resend is not reported and refreshes nothing.
    stub->on("POST", "/report/batch-job", StubReply::json("{}", 500));
    stub->clearRequests();
    QCoro::waitFor(holder.fetchAgain(holder.batches()[0]));
    // Only the refused job itself: a second request here would be the list being read again.
    EXPECT_EQ(stub->requestCount(), 1u);
    EXPECT_TRUE(toasts.entries.empty());
}

// A poll reply that arrives after the list was closed changes nothing.
TEST_F(FhirExchangeTest, AnOvertakenPollChangesNothing) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", kBatches,
             test::slowFirstReply(page({batchDoc("j1", "p1", "PENDING")}), page({}), calls));
    // Held by pointer so that the holder can be destroyed in the middle of a run further down.
    auto holder = std::make_unique<FhirBatchListProvider>(std::nullopt);
    int changes = 0;
    QObject::connect(holder.get(), &FhirBatchListProvider::changed, [&] { ++changes; });
    auto task = holder->start();
    // The stop has to come while the first, slow reply is under way; stopping before the query was
    // sent would test nothing.
    ASSERT_TRUE(test::waitFor([&] { return *calls == 1; }));
    const int before = changes;
    holder->stop();
    EXPECT_EQ(QCoro::waitFor(std::move(task)), LoadSlot::PollEnd::overtaken);
    EXPECT_TRUE(holder->batches().empty());
    EXPECT_EQ(changes, before);
    // Gone holders are left alone too.
    *calls = 0;
    // Starts a second run, whose query the wait below sees as call one because the counter was set
    // back. Destroying the holder then must end the task with holderGone, which differs from the
    // overtaken of a stopped poll.
    auto again = holder->start();
    ASSERT_TRUE(test::waitFor([&] { return *calls == 1; }));
    holder.reset();
    EXPECT_EQ(QCoro::waitFor(std::move(again)), LoadSlot::PollEnd::holderGone);
}

TEST_F(FhirExchangeTest, TheNationalIdAndTheChosenHospital) {
    FhirPatient patient;
    patient.id = "p1";
    FhirBatchListProvider withPatient(patient);
    stub->on("POST", kBatches, StubReply::json(page({})));
    // An interval this long keeps the poll from asking again during the test.
    withPatient.setPollInterval(std::chrono::hours(1));
    auto task = withPatient.start();
    EXPECT_EQ(withPatient.nationalId(), "");
    // A holder made with a patient does not take a typed national id, even a well-formed one. This
    // patient has none, so the choice of a hospital is refused with the info toast.
    withPatient.setNationalId("УБ99010203");
    EXPECT_EQ(withPatient.nationalId(), "");
    EXPECT_EQ(withPatient.nationalIdForChoice(), std::nullopt);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "info");
    EXPECT_EQ(toasts.entries[0].description, translate("Invalid_nationality_id"));
    withPatient.stop();
    QCoro::waitFor(std::move(task));

    FhirBatchListProvider open(std::nullopt);
    // Only two letters with eight digits are taken; seven or nine digits are refused. The length
    // must be counted in characters, as the two Cyrillic letters take four bytes in UTF-8.
    for (const auto& [typed, taken] : {std::pair{"УБ9901020", false}, std::pair{"УБ99010203", true},
                                       std::pair{"УБ990102031", false}}) {
        open.setNationalId(QString::fromUtf8(typed));
        EXPECT_EQ(open.nationalIdForChoice().has_value(), taken) << typed;
    }
    FhirBatch completed = FhirBatch::fromJson(Json::parse(R"({"status":"COMPLETED"})"));
    // Completed, but with no hospital in the job, so there is nothing to choose.
    withPatient.tapBatch(completed);
    EXPECT_FALSE(withPatient.chosenHospital());
    completed.hospitalInfo = FhirHospital::fromJson(Json::parse(R"({"id":"h1"})"));
    FhirBatch failed = completed;
    failed.status = "FAILED";
    // This job has a hospital, but its status is FAILED. Confirming needs a completed job with a
    // hospital and a holder with a patient, which is why the same completed job gives nothing to
    // confirm in the holder without one.
    withPatient.tapBatch(failed);
    EXPECT_FALSE(withPatient.canConfirm());
    withPatient.tapBatch(completed);
    EXPECT_TRUE(withPatient.canConfirm());
    open.tapBatch(completed);
    EXPECT_FALSE(open.canConfirm());
}

} // namespace
