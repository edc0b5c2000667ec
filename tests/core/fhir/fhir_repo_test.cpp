// The FHIR repository against the loopback stub of the hospital server and a second stub that
// plays another hospital of the exchange network (FHIR R4 search Bundles).
#include <gtest/gtest.h>

#include "core/fhir/fhir_appointment.h"
#include "core/fhir/fhir_records.h"
#include "core/fhir/fhir_repo.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/templates/template_bodies.h"
#include "support/request_table.h"
#include "support/time_zone.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::SentCall;
using his::test::StubReply;

namespace {

// The same constant is written into the environment by SetUp and expected back in the lookup's
// query, so the two cannot drift apart.
constexpr const char* kNationalIdSystem = "urn:mn:national-register-number";
constexpr const char* kBundle = R"({"resourceType":"Bundle","type":"searchset","total":1,
  "link":[{"relation":"self","url":"Patient?identifier=x"}],
  "entry":[{"fullUrl":"Patient/pat-9","resource":{"resourceType":"Patient","id":"pat-9"}}]})";
// A search without matches has no "entry" key at all, not an empty list, so code that reads the
// first entry must cope with the key being missing.
constexpr const char* kEmptyBundle = R"({"resourceType":"Bundle","type":"searchset","total":0,"link":[]})";
// The second slot leaves out status, schedule and comment on purpose, to show that a sparse slot
// still reads.
constexpr const char* kSlots = R"({"page":0,"count":10,"totalRecords":2,"totalPages":1,"data":[
  {"resourceType":"Slot","id":"slot-1","schedule":{"reference":"Schedule/pr-4@2026-03-04"},"status":"free",
   "start":"2026-03-04T09:00:00+08:00","end":"2026-03-04T09:20:00+08:00","overbooked":false,"comment":"room 2"},
  {"resourceType":"Slot","id":"slot-2","start":"2026-03-04T09:20:00+08:00","end":"2026-03-04T09:40:00+08:00"}]})";

// Waits for the query and reduces its reply to the form the request table compares: the success
// flag, whether a result was read, and the id of the first row. The id stays unset when there are
// no rows, while a row without an "id" key gives empty text, so the two cases can be told apart.
SentCall queried(QCoro::Task<ResponseHelper<FhirQueryResponse>> task) {
    const auto r = QCoro::waitFor(std::move(task));
    SentCall out{r.isSuccess, r.result.has_value(), std::nullopt};
    if (r.result && !r.result->data.empty()) out.readId = r.result->data.front().value("id", std::string());
    return out;
}

Json batchJobsOf(const std::string& nationalId) {
    Json q = Json::object();
    q["patientRd"] = nationalId;
    q["status"] = "IN_PROGRESS";
    return q;
}

// Two servers are in play. The inherited stub is the session's own hospital, named by BASE_URL,
// and otherHospital stands for a foreign one, reached by passing its address in the call. Checking
// which of them saw a request, and with which headers, is how the tests prove where data went.
class FhirRepoTest : public test::RequestTableTest {
protected:
    FhirRepoImpl& fhir = FhirRepoImpl::instance();
    // Held by pointer so that a test can shut the server down early with reset(). After that,
    // other() and seenByOther() must not be called, since both use the pointer.
    std::unique_ptr<test::StubServer> otherHospital = std::make_unique<test::StubServer>();

    // The base class is set up first, because the lines after it build on its url() and prefs().
    // The token and tenant are set for each test on purpose: if there were none, the checks that a
    // foreign hospital receives no session headers would pass without proving anything.
    void SetUp() override {
        RequestTableTest::SetUp();
        Env::loadFromText("BASE_URL=" + url("").toStdString() + "\nFHIR_NATIONAL_ID_SYSTEM=" + kNationalIdSystem + "\n");
        prefs().setToken("session-token");
        prefs().setTenantId("tenant-7");
    }
    std::string other(const std::string& path) const { return otherHospital->baseUrl().toStdString() + path; }

    // The one request the other hospital saw.
    RecordedRequest seenByOther() const {
        // The count is checked without stopping the test, so an empty list has to be handled
        // before front() is called. A blank request is returned then, and the failed count already
        // marks the test as failed.
        const auto seen = otherHospital->requests();
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? RecordedRequest() : seen.front();
    }
};

TEST_F(FhirRepoTest, RecordStoreEndpoints) {
    CreateBodyBatchJob job;
    job.patientId = "pat-9";
    job.hospitalId = "h2";
    job.patientRd = "УБ99010203";
    // Each row names the call, the method, path and body expected at the stub, the reply to give,
    // the id expected from it, and the call itself. The patient id "p 1" contains a space to show
    // that it arrives whole in the path. Without a patient id, search asks for "/all" instead. The
    // last row replies with an empty object, so no id is expected from it.
    checkRows({
        {"query", "POST", "/report/api/query/execute/batch-job", batchJobsOf("УБ99010203"),
         R"({"page":0,"count":1,"totalRecords":1,"totalPages":1,"data":[{"id":"j1"}]})", "j1",
         [&] { return queried(fhir.query(kFhirLocalStore, "batch-job", batchJobsOf("УБ99010203"), 10000)); }},
        {"search of a patient", "GET", "/report/Observation/patient/p 1", std::nullopt, R"([{"id":"o1"},{"id":"o2"}])", "o1",
         [&] { return test::listedCall(fhir.search("Observation", std::string("p 1"))); }},
        {"search of all", "GET", "/report/Condition/all", std::nullopt, R"([{"id":"c1"}])", "c1",
         [&] { return test::listedCall(fhir.search("Condition")); }},
        {"getHospitals", "GET", "/report/hospital", std::nullopt,
         R"([{"id":"h2","name":"Second","fhirLink":"http://h2/fhir","active":true}])", "h2",
         [&] { return test::listedCall(fhir.getHospitals()); }},
        {"createBatchJob", "POST", "/report/batch-job", Json::parse(R"({"patientId":"pat-9","hospitalId":"h2","patientRd":"УБ99010203"})"),
         "{}", std::nullopt, [&] { return test::sentCall(fhir.createBatchJob(job)); }},
    });
}

TEST_F(FhirRepoTest, QueryAsksForPageZeroWithTheCount) {
    struct Case {
        int count;
        const char* expected;
    };
    stub->onAny([](const RecordedRequest&) { return StubReply::json(R"({"data":[]})"); });
    for (const Case c : {Case{10, "10"}, Case{10000, "10000"}}) {
        // The stub keeps what it has seen, so the list is cleared on each pass for the count of
        // one request below to hold.
        stub->clearRequests();
        const auto r = QCoro::waitFor(fhir.query(kFhirLocalStore, "batch-job", batchJobsOf("УБ1"), c.count));
        ASSERT_TRUE(r.result);
        EXPECT_TRUE(r.result->data.empty());
        const auto seen = stub->requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front().query, std::string("page=0&count=") + c.expected);
        // The local store does receive the token and the tenant. This is the counterpart to the
        // tests below, where another hospital must not see them.
        EXPECT_EQ(seen.front().header("authorization"), "Bearer session-token");
        EXPECT_EQ(seen.front().header("x-tenant-id"), "tenant-7");
    }
}

TEST_F(FhirRepoTest, PatientLookupAtAnotherHospitalCarriesNoSessionHeaders) {
    otherHospital->on("GET", "/fhir/Patient/_search", StubReply::json(kBundle));
    // The number holds a space and an "&" on purpose. Unescaped, the "&" would end the parameter
    // and the server would see a shorter identifier, so the test expects the decoded value to
    // equal the text passed in.
    const auto reply = QCoro::waitFor(fhir.getPatientByNationalityId(other("/fhir"), "УБ99 01&02"));
    EXPECT_TRUE(reply.isSuccess);
    EXPECT_EQ(fhirFirstResourceId(reply), "pat-9");
    const RecordedRequest seen = seenByOther();
    EXPECT_EQ(seen.method, "GET");
    const auto identifier = seen.params.find("identifier");
    ASSERT_NE(identifier, seen.params.end());
    EXPECT_EQ(identifier->second, "УБ99 01&02");
    EXPECT_EQ(seen.params.find("identifier-system")->second, kNationalIdSystem);
    EXPECT_FALSE(seen.hasHeader("authorization"));
    EXPECT_FALSE(seen.hasHeader("x-tenant-id"));
    EXPECT_EQ(seen.header("content-type"), "application/json");
    // The session's own server must stay out of the lookup entirely.
    EXPECT_EQ(stub->requestCount(), 0u);
}

// A query to another hospital's store leaves the session's token and tenant home even with
// authorization on.
TEST_F(FhirRepoTest, QueryAtAnotherHospitalLeavesTheSessionHome) {
    otherHospital->on("POST", "/report/api/query/execute/slot", StubReply::json(R"({"data":[]})"));
    const auto r = QCoro::waitFor(fhir.query(other(""), "slot", batchJobsOf("УБ1")));
    EXPECT_TRUE(r.isSuccess);
    const RecordedRequest seen = seenByOther();
    EXPECT_FALSE(seen.hasHeader("authorization"));
    EXPECT_FALSE(seen.hasHeader("x-tenant-id"));
}

TEST_F(FhirRepoTest, SlotsOfAnotherHospital) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    otherHospital->on("POST", "/report/api/query/execute/slot", StubReply::json(kSlots));
    // The call posts a filter with the schedule's reference and the status ACTIVE, and asks for
    // the first ten rows. Choosing by status is left to the server: slot-1 comes back as "free"
    // and is still returned.
    const auto found = QCoro::waitFor(fhir.findSlotsSchedules(other(""), "Schedule/pr-4@2026-03-04"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, "slot-1");
    EXPECT_EQ(found[0].status, "free");
    EXPECT_EQ(found[0].comment, "room 2");
    EXPECT_EQ(found[0].overbooked, false);
    // 09:20 at +08:00 is also 09:20 on the clock in Ulaanbaatar, so the slot holds local time. It
    // is written back without an offset too, as the next line shows for its end.
    EXPECT_EQ(found[1].start, DateTime::local(2026, 3, 4, 9, 20));
    EXPECT_EQ(found[1].toJson()["end"], "2026-03-04T09:40:00.000");
    const RecordedRequest seen = seenByOther();
    EXPECT_EQ(seen.query, "page=0&count=10");
    EXPECT_EQ(Json::parse(seen.body), Json::parse(R"({"schedule.reference":"Schedule/pr-4@2026-03-04","status":"ACTIVE"})"));
    EXPECT_FALSE(seen.hasHeader("authorization"));
}

// A slot document that does not read costs only its own slot; the others of the page are offered,
// in order.
TEST_F(FhirRepoTest, AnUnreadableSlotIsLeftOut) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    otherHospital->on("POST", "/report/api/query/execute/slot", StubReply::json(R"({"page":0,"data":[
      {"id":"slot-1","status":"ACTIVE","start":"2026-03-04T01:00:00Z"},
      {"id":"slot-2","status":"ACTIVE","start":1772586000},
      {"id":"slot-3","schedule":"Schedule/pr-4@2026-03-04"},
      {"id":"slot-4","status":"ACTIVE","appointmentType":[{"text":"ROUTINE"}]},
      {"id":"slot-5","status":"ACTIVE","start":"2026-03-04T02:00:00Z"}]})"));
    // Three of the five documents have one key of the wrong kind: a number as start, text as
    // schedule and a list as appointmentType. Slots 1 and 5 remain, and 02:00 in UTC becomes 10:00
    // local time.
    const auto found = QCoro::waitFor(fhir.findSlotsSchedules(other(""), "Schedule/pr-4@2026-03-04"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, "slot-1");
    EXPECT_EQ(found[1].id, "slot-5");
    EXPECT_EQ(found[1].start, DateTime::local(2026, 3, 4, 10));
    EXPECT_EQ(seenByOther().path, "/report/api/query/execute/slot");
    std::vector<std::string> leftOut;
    // Each slot left out has to leave a line in the error output. The position in that line counts
    // from zero, so slot-2 is reported as document 1. Only the start of each line is compared,
    // which leaves the rest of the wording free.
    for (const auto& line : err)
        if (line.starts_with("Slot document")) leftOut.push_back(line);
    ASSERT_EQ(leftOut.size(), 3u);
    EXPECT_TRUE(leftOut[0].starts_with("Slot document 1 left out: FhirSlot: \"start\"")) << leftOut[0];
    EXPECT_TRUE(leftOut[1].starts_with("Slot document 2 left out: FhirSlot: \"schedule\"")) << leftOut[1];
    EXPECT_TRUE(leftOut[2].starts_with("Slot document 3 left out: FhirSlot: \"appointmentType\"")) << leftOut[2];
}

// Replies the exchange cannot use give no patient id, no slots and no records, never a crash.
TEST_F(FhirRepoTest, UnusableRepliesGiveNothing) {
    struct Case {
        const char* name;
        StubReply reply;
        bool localToo = true;  // also unusable as a reply of the local store's lists
    };
    StubReply dropped;
    dropped.dropConnection = true;
    // The row with status 503 carries a Bundle that would otherwise read, so the status alone has
    // to make it unusable. The row with a list is kept from the local calls because search and
    // getHospitals expect exactly that form and would read a record from it.
    const Case cases[] = {
        {"a Bundle without entry", StubReply::json(kEmptyBundle)},
        {"an entry without a resource", StubReply::json(R"({"resourceType":"Bundle","entry":[{}]})")},
        {"entry is not a list", StubReply::json(R"({"resourceType":"Bundle","entry":{"resource":{"id":"x"}}})")},
        {"not JSON", StubReply::json("<html>busy</html>")},
        {"a list", StubReply::json(R"([{"id":"x"}])"), false},
        {"an error status", StubReply::json(kBundle, 503)},
        {"a dropped connection", dropped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler takes its own copy of the reply, so it does not depend on the loop variable.
        otherHospital->onAny([reply = c.reply](const RecordedRequest&) { return reply; });
        EXPECT_EQ(fhirFirstResourceId(QCoro::waitFor(fhir.getPatientByNationalityId(other("/fhir"), "УБ1"))), std::nullopt);
        EXPECT_TRUE(QCoro::waitFor(fhir.findSlotsSchedules(other(""), "Schedule/x@2026-03-04")).empty());
        if (!c.localToo) continue;
        stub->onAny([reply = c.reply](const RecordedRequest&) { return reply; });
        EXPECT_TRUE(QCoro::waitFor(fhir.search("Observation", std::string("p1"))).empty());
        EXPECT_TRUE(QCoro::waitFor(fhir.getHospitals()).empty());
    }
}

TEST_F(FhirRepoTest, ASilentHospitalGivesNothing) {
    otherHospital.reset();  // its port is closed now
    const auto reply = QCoro::waitFor(fhir.getPatientByNationalityId("http://127.0.0.1:9/fhir", "УБ1"));
    EXPECT_FALSE(reply.isSuccess);
    EXPECT_EQ(fhirFirstResourceId(reply), std::nullopt);
    EXPECT_TRUE(QCoro::waitFor(fhir.findSlotsSchedules("http://127.0.0.1:9", "Schedule/x")).empty());
}

// An address from the hospital list that is empty, or an empty argument, never reaches a server.
TEST_F(FhirRepoTest, EmptyAddressPartsSendNothing) {
    // The stub would answer any request with a valid empty list, so empty results alone could not
    // show that nothing was sent. The request count at the end does.
    stub->onAny([](const RecordedRequest&) { return StubReply::json("[]"); });
    EXPECT_FALSE(QCoro::waitFor(fhir.getPatientByNationalityId("", "УБ1")).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(fhir.query(kFhirLocalStore, "", batchJobsOf("УБ1"))).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(fhir.query("BASE_URL/{}", "slot", batchJobsOf("УБ1"))).isSuccess);
    EXPECT_TRUE(QCoro::waitFor(fhir.search("", std::string("p1"))).empty());
    // An empty patient id must not be taken for a missing one, because search without an id asks
    // for the records of all patients.
    EXPECT_TRUE(QCoro::waitFor(fhir.search("Observation", std::string())).empty());
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(FhirRepoTest, AHospitalsSecretsAreNeverLogged) {
    stub->on("GET", "/report/hospital", StubReply::json(
        R"([{"id":"h2","fhirLink":"http://h2/fhir","clientId":"c","clientSecret":"s3cr3t-value","apiKey":"key-4711"}])"));
    const auto hospitals = QCoro::waitFor(fhir.getHospitals());
    ASSERT_EQ(hospitals.size(), 1u);
    // The secret does reach the record, so the search through both outputs below is looking for a
    // value that the program really held.
    EXPECT_EQ(hospitals[0].clientSecret, "s3cr3t-value");
    for (const auto* lines : {&out, &err})
        for (const auto& line : *lines) {
            EXPECT_EQ(line.find("s3cr3t-value"), std::string::npos) << line;
            EXPECT_EQ(line.find("key-4711"), std::string::npos) << line;
        }
}

TEST(FhirRecordsTest, KeysInOrderAndMissingData) {
    const auto hospital = FhirHospital::fromJson(Json::parse(R"({"id":"h2","active":true})"));
    const Json written = hospital.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : written.items()) keys.push_back(k);
    // All eleven keys are written in this order although the input had two. The client secret is
    // not among them, even though it is read from a reply.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "code", "logo", "address", "phone", "email", "fhirLink",
                                              "authType", "clientId", "active"}));
    // A missing "data" key reads as an empty page, but one of the wrong kind is an error, as the
    // last line of the test shows.
    const auto page = FhirQueryResponse::fromJson(Json::parse(R"({"page":0,"totalRecords":0})"));
    EXPECT_TRUE(page.data.empty());
    EXPECT_EQ(page.totalRecords, 0);
    EXPECT_THROW(FhirHospital::fromJson(Json::parse(R"({"active":"yes"})")), RecordReadError);
    EXPECT_THROW(FhirQueryResponse::fromJson(Json::parse(R"({"data":{}})")), RecordReadError);
}

} // namespace
