// The inpatient repository against the loopback stub: every endpoint, the product-usage and
// admission-queue joins, and the admission requests kept for a resend when offline.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/map_extensions.h"
#include "core/directory/practitioner_bodies.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/ipd_repo.h"
#include "core/orders/order_bodies.h"
#include "core/store/hive_qor_impl.h"
#include "support/request_table.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::sentCall;
using his::test::StubReply;

namespace {

// Drives the inpatient repository through real requests to a stub server and compares the sent
// method, path and body, and the records read from the reply. Plain endpoints are checked as rows
// of one table. The two joined searches need a second route: the stub first answers the main
// search, then a handler made by detailServer or icd10Server answers the lookups for the ids or
// codes found in it. Those handlers can hold back part of their matches, which forces the
// repository to ask again. The last test takes the server away and reads the stored queue instead.
constexpr const char* kUsageSearch = "/ipd/product-usage/search";
constexpr const char* kDetailSearch = "/pharmacy/prescription-detail/search";
constexpr const char* kQueueSearch = "/ipd/admission-queue/search";
constexpr const char* kIcd10Search = "/solr/ICDALL/select";

// The body as it is expected on the wire, with empty keys dropped. In the endpoint table below,
// for example, a usage with status "GIVEN" and note "" is expected as the status alone.
Json ipdCleaned(const BaseBody& body) { return MapExtensions::clearEmptyKeys(body.toJson()); }

Json ipdPageOf(Json items) {
    Json page = Json::object();
    page["data"] = std::move(items);
    // Counted from the page, because items has been moved from by now and no longer holds the
    // rows.
    page["totalCount"] = page["data"].size();
    page["totalPage"] = 1;
    return page;
}

// The prescription-detail search of a server that knows `known` and answers at most `perPage`
// of the asked ids.
test::StubServer::Handler detailServer(std::set<std::string> known, std::size_t perPage = 100) {
    // The set is moved into the handler, which is called long after this function has returned and
    // so can't refer to its arguments.
    return [known = std::move(known), perPage](const RecordedRequest& r) {
        Json lines = Json::array();
        std::size_t matches = 0;
        // Reads the ids from the first term of the first filter group, so the lookup must keep
        // them there as a list.
        const Json asked = Json::parse(r.body)["filter"][0][0]["value"];
        for (const auto& id : asked) {
            if (!known.count(id.get<std::string>())) continue;
            ++matches;
            // Matches past perPage are counted but not returned. With 80 known ids among those
            // asked and perPage 30, the reply has 30 lines and a total of 80.
            if (lines.size() < perPage) lines.push_back(Json::parse(R"({"id":")" + id.get<std::string>() + R"(","dose":"1x"})"));
        }
        Json page = ipdPageOf(std::move(lines));
        // Replaces the total set by ipdPageOf, which counted only the returned lines. The higher
        // number tells the caller that more matches are left.
        page["totalCount"] = matches;
        return StubReply::json(page.dump());
    };
}

// The codes of an index query "id:(A B C)".
std::vector<std::string> codesAsked(const RecordedRequest& r) {
    std::string q = r.params.find("q")->second;
    // Drops the four characters "id:(" and the closing bracket: "id:(A01 B02 Z99)" has 16
    // characters, and the 11 from position 4 are "A01 B02 Z99". For "id:()" the length is 0 and
    // the list stays empty.
    q = q.substr(4, q.size() - 5);
    std::vector<std::string> codes;
    std::size_t from = 0;
    while (from < q.size()) {
        // After the last code no blank is found, and the search gives the largest possible
        // position; the minimum brings it back to the end of the string, so the last code is cut
        // rightly and the loop ends.
        const std::size_t to = std::min(q.find(' ', from), q.size());
        codes.push_back(q.substr(from, to - from));
        from = to + 1;
    }
    return codes;
}

// The index, knowing `known` and answering at most `perPage` documents per query.
test::StubServer::Handler icd10Server(std::set<std::string> known, std::size_t perPage = 10) {
    return [known = std::move(known), perPage](const RecordedRequest& r) {
        Json docs = Json::array();
        std::size_t matches = 0;
        for (const auto& code : codesAsked(r)) {
            if (!known.count(code)) continue;
            ++matches;
            // Works like the cap in detailServer: codes past perPage raise numFound but give no
            // document.
            if (docs.size() < perPage) docs.push_back(Json::parse(R"({"id":")" + code + R"(","NAMEL":"name of )" + code + "\"}"));
        }
        Json reply = Json::object();
        // The reply is built in the index's own shape, with count and documents under "response",
        // and not as a page with "data" like the other routes.
        reply["response"]["numFound"] = matches;
        reply["response"]["start"] = 0;
        reply["response"]["numFoundExact"] = true;
        reply["response"]["docs"] = std::move(docs);
        return StubReply::json(reply.dump());
    };
}

// Gives each test the shared repository instance and a filter on one stay. The instance outlives a
// single test, while the filter is made anew for each, so a test may change the filter but must
// not count on state left in the repository.
class IpdRepoTest : public test::RequestTableTest {
protected:
    IpdRepoImpl& ipd = IpdRepoImpl::instance();
    BaseFilter filter;

    void SetUp() override {
        RequestTableTest::SetUp();
        filter.setFilterAnd("admissionId", "EQ", "adm-1");
    }

    // The parsed bodies of the POSTs to one path since the requests were last cleared. Its size
    // therefore also tells how many lookups were made.
    std::vector<Json> bodiesTo(const char* path) const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", path)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
};

// One row per endpoint. A row holds the call's name, the method, path and body it must send, the
// reply to give, the id expected from that reply, and the call itself. The bodies are built first
// because the calls take them by reference, and some serve two rows: approve is used for both the
// practitioner and the location approval, queue for both the update and the creation.
TEST_F(IpdRepoTest, InpatientEndpoints) {
    const Json f = filter.toJson();
    CreateBodyTransferLocationApprove complete;
    complete.transferRequestId = "tr-1";
    complete.locationId = "bed-9";
    CreateBodyTransferPractitionerApprove approve;
    approve.practitionerId = "pr-2";
    approve.admissionId = "adm-1";
    CreateBodyAdmissionQueue queue;
    queue.patientId = "p1";
    queue.status = "CANCELLED";
    CreateBodyProductUsage usage;
    usage.status = "GIVEN";
    // Left empty on purpose: the expected body of updateProductUsage is written out as the status
    // alone, which shows that the empty note is not sent.
    usage.note = "";
    CreateBodyCancelDischarge cancel;
    cancel.admissionId = "adm-1";
    CreateBodyPatientDischarge discharge;
    discharge.admissionId = "adm-1";
    discharge.notes = "home";
    // The dates are fixed, so the expected body and the sent one can't differ by the time at which
    // the test runs.
    CreateBodyAdmission extend(DateTime::local(2024, 3, 12, 12, 0));
    CreateBodyBedTransfer bed(DateTime::local(2024, 3, 5, 16, 0));
    bed.bedId = "bed-4";
    CreateBodyTransferLocation ward(DateTime::local(2024, 3, 5, 15, 20));
    ward.toLocationId = "icu-1";
    CreateBodyProductDispense dispense(DateTime::local(2024, 3, 5, 9, 0));
    dispense.prescriptionId = "rx-1";
    CreateBodyTransferPractitionerRequest practitioner;
    practitioner.admissionId = "adm-1";
    practitioner.reason = "shift";
    // Stays and transfers get the "voidable" replies because such records don't read without a
    // voided flag. Dispenses, usages and queue entries do without it. The GET row has no body to
    // compare.
    checkRows({
        {"transferLocationComplete", "POST", "/ipd/transfer/transfer-location-complete", ipdCleaned(complete), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(ipd.transferLocationComplete(complete)); }},
        {"transferPractitionerApprove", "POST", "/ipd/transfer/transfer-practitioner-approve", ipdCleaned(approve), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(ipd.transferPractitionerApprove(approve)); }},
        {"searchProductDispense", "POST", "/ipd/product-dispense/search", f, test::kOnePageReply, "r1", [&] { return sentCall(ipd.searchProductDispense(filter)); }},
        {"transferLocationApprove", "POST", "/ipd/transfer/transfer-location-approve", ipdCleaned(approve), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(ipd.transferLocationApprove(approve)); }},
        {"searchAdmission", "POST", "/ipd/admission/search", f, test::kOneVoidablePageReply, "r1", [&] { return sentCall(ipd.searchAdmission(filter)); }},
        {"updateAdmissionQueue", "PUT", "/ipd/admission-queue/q1", ipdCleaned(queue), test::kOneRecordReply, "r1",
         [&] { return sentCall(ipd.updateAdmissionQueue("q1", queue)); }},
        {"searchIpdTransferRequest", "POST", "/ipd/transfer-request/search", f, test::kOneVoidablePageReply, "r1", [&] { return sentCall(ipd.searchIpdTransferRequest(filter)); }},
        {"updateProductUsage", "PUT", "/ipd/product-usage/u1", Json::parse(R"({"status":"GIVEN"})"), test::kOneRecordReply, "r1",
         [&] { return sentCall(ipd.updateProductUsage("u1", usage)); }},
        {"getAdmission", "GET", "/ipd/admission/adm-1", std::nullopt, test::kOneVoidableRecordReply, "r1", [&] { return sentCall(ipd.getAdmission("adm-1")); }},
        {"cancelDischarge", "POST", "/ipd/admission/cancel-discharge", Json::parse(R"({"admissionId":"adm-1"})"), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(ipd.cancelDischarge(cancel)); }},
        {"dischargePatient", "POST", "/ipd/admission/discharge-patient", ipdCleaned(discharge), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(ipd.dischargePatient(discharge)); }},
        {"updateAdmission", "PUT", "/ipd/admission/adm-1", ipdCleaned(extend), test::kOneVoidableRecordReply, "r1", [&] { return sentCall(ipd.updateAdmission("adm-1", extend)); }},
        {"bedTransfer", "POST", "/ipd/transfer/transfer-bed", ipdCleaned(bed), test::kOneVoidableRecordReply, "r1", [&] { return sentCall(ipd.bedTransfer(bed)); }},
        {"transferLocation", "POST", "/ipd/transfer/transfer-location-request", ipdCleaned(ward), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(ipd.transferLocation(ward)); }},
        {"createProductDispense", "POST", "/ipd/product-dispense/", ipdCleaned(dispense), test::kOneRecordReply, "r1",
         [&] { return sentCall(ipd.createProductDispense(dispense)); }},
        {"createAdmissionQueue", "POST", "/ipd/admission-queue/", ipdCleaned(queue), test::kOneRecordReply, "r1", [&] { return sentCall(ipd.createAdmissionQueue(queue)); }},
        {"ipdTransferPractitionerRequest", "POST", "/ipd/transfer/transfer-practitioner-request", ipdCleaned(practitioner), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(ipd.ipdTransferPractitionerRequest(practitioner)); }},
    });
}

// Every usage stays, in reply order; each one that names a known line gets it, repeats included.
TEST_F(IpdRepoTest, ProductUsagesKeepEveryRowAndGetTheirLines) {
    // The numbers disagree with the rows on purpose: count says 4 while five rows come. The page
    // must pass on the server's numbers as they are and not work them out from the rows.
    stub->on("POST", kUsageSearch, StubReply::json(R"({"page":3,"count":4,"totalCount":40,"totalPage":10,"data":[
        {"id":"u1","prescriptionDetailId":"d1"},{"id":"u2","prescriptionDetailId":"d1"},
        {"id":"u3"},{"id":"u4","prescriptionDetailId":"d2"},{"id":"u5","prescriptionDetailId":""}]})"));
    stub->on("POST", kDetailSearch, detailServer({"d1"}));
    const auto page = QCoro::waitFor(ipd.searchProductUsage(filter));
    EXPECT_EQ(page.page, 3);
    EXPECT_EQ(page.count, 4);
    EXPECT_EQ(page.totalCount, 40);
    EXPECT_EQ(page.totalPage, 10);
    ASSERT_EQ(page.data.size(), 5u);
    const char* ids[] = {"u1", "u2", "u3", "u4", "u5"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(page.data[i].id, ids[i]);
    // u1 and u2 share d1, so one returned line has to reach both rows.
    ASSERT_TRUE(page.data[0].prescriptionDetail);
    ASSERT_TRUE(page.data[1].prescriptionDetail);
    EXPECT_EQ(page.data[1].prescriptionDetail->id, "d1");
    EXPECT_EQ(page.data[1].toJson()["prescriptionDetail"]["dose"], "1x");
    EXPECT_FALSE(page.data[2].prescriptionDetail);
    EXPECT_FALSE(page.data[3].prescriptionDetail) << "the pharmacy does not know d2";
    // In the written-out row, too, the missing line must read as null and not as an empty record.
    EXPECT_TRUE(page.data[3].toJson()["prescriptionDetail"].is_null());
    const auto lookups = bodiesTo(kDetailSearch);
    // One lookup is enough although d2 stays unknown: the reply's total is 1 and it holds one
    // line, so nothing more is to come.
    ASSERT_EQ(lookups.size(), 1u);
    // Five usages leave two ids to ask for: the repeated d1 goes out once, and u3 without an id
    // and u5 with an empty one add nothing.
    EXPECT_EQ(lookups[0], Json::parse(R"({"filter":[[{"key":"id","operation":"EQ","value":["d1","d2"],"obj":null}]],
                                          "range":{"count":100,"page":0},"sort":[]})"));
}

// Without usages the lookup still goes out, for none; a failed search gives the empty page and
// asks nothing more; a failed lookup leaves the usages without lines.
TEST_F(IpdRepoTest, ProductUsageEdges) {
    stub->on("POST", kUsageSearch, StubReply::json(R"({"data":[],"totalCount":0,"totalPage":0})"));
    stub->on("POST", kDetailSearch, detailServer({}));
    EXPECT_TRUE(QCoro::waitFor(ipd.searchProductUsage(filter)).data.empty());
    const auto lookups = bodiesTo(kDetailSearch);
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0]["filter"][0][0]["value"], Json::array());

    // Cleared so that the check for no lookups below doesn't see the one made above.
    stub->clearRequests();
    stub->on("POST", kUsageSearch, StubReply::json(R"({"message":"down"})", 500));
    const auto empty = QCoro::waitFor(ipd.searchProductUsage(filter));
    // The failure is not reported to the caller; it looks like a page without rows, with all four
    // numbers at 0.
    EXPECT_EQ(empty.page, 0);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.totalPage, 0);
    EXPECT_EQ(empty.totalCount, 0);
    EXPECT_TRUE(empty.data.empty());
    EXPECT_TRUE(bodiesTo(kDetailSearch).empty());

    // A usage that does not read is left out of the page, which is looked up like any other.
    stub->clearRequests();
    // The id is a number where a string is needed, so the row can't be read. It is counted in
    // leftOut, and the server's total of 1 stays.
    stub->on("POST", kUsageSearch, StubReply::json(R"({"data":[{"id":5}],"totalCount":1})"));
    const auto unread = QCoro::waitFor(ipd.searchProductUsage(filter));
    EXPECT_TRUE(unread.data.empty());
    EXPECT_EQ(unread.leftOut.count, 1);
    EXPECT_EQ(unread.totalCount, 1);
    ASSERT_EQ(bodiesTo(kDetailSearch).size(), 1u);
    EXPECT_EQ(bodiesTo(kDetailSearch)[0]["filter"][0][0]["value"], Json::array());

    stub->on("POST", kUsageSearch, StubReply::json(R"({"data":[{"id":"u1","prescriptionDetailId":"d1"}],"totalCount":1})"));
    // The usage search works and only the lookup fails, so the row must still arrive, without its
    // line.
    stub->on("POST", kDetailSearch, StubReply::json("{}", 500));
    const auto bare = QCoro::waitFor(ipd.searchProductUsage(filter));
    ASSERT_EQ(bare.data.size(), 1u);
    EXPECT_FALSE(bare.data[0].prescriptionDetail);
}

// More lines than one lookup answers: the missing ids are asked for again until each is found,
// at most 100 at a time, and ids the pharmacy does not know are given up.
TEST_F(IpdRepoTest, ProductUsageLinesAreLookedUpUntilEachIsFound) {
    Json usages = Json::array();
    std::set<std::string> known;
    for (int i = 0; i < 250; ++i) {
        const std::string id = "d" + std::to_string(i);
        usages.push_back(Json::parse(R"({"id":"u)" + std::to_string(i) + R"(","prescriptionDetailId":")" + id + "\"}"));
        // Every fifth id is unknown, which leaves 200 of the 250 to be found.
        if (i % 5 != 4) known.insert(id);
    }
    stub->on("POST", kUsageSearch, StubReply::json(ipdPageOf(usages).dump()));
    // At 30 lines a reply, a request for 100 ids can't be answered at once, so the missing ones
    // have to be asked for again.
    stub->on("POST", kDetailSearch, detailServer(known, 30));
    const auto page = QCoro::waitFor(ipd.searchProductUsage(filter));
    ASSERT_EQ(page.data.size(), 250u);
    // The known ones must have a line and the unknown ones none, whichever request brought it.
    for (const auto& usage : page.data)
        EXPECT_EQ(usage.prescriptionDetail.has_value(), known.count(*usage.prescriptionDetailId) > 0) << *usage.id;
    std::set<std::string> askedAfterFound;
    std::set<std::string> found;
    // Replays the lookups in the order sent and works out from each what the stub must have
    // answered, by the same rule as detailServer: the first 30 known ids of the request.
    for (const auto& body : bodiesTo(kDetailSearch)) {
        const Json& ids = body["filter"][0][0]["value"];
        EXPECT_LE(ids.size(), 100u);
        // Checked before this request's own answers are added, so only ids answered by an earlier
        // request count as asked again.
        for (const auto& id : ids) EXPECT_FALSE(found.count(id.get<std::string>())) << "asked again after it was found";
        std::size_t answered = 0;
        for (const auto& id : ids)
            if (known.count(id.get<std::string>()) && answered < 30) {
                found.insert(id.get<std::string>());
                ++answered;
            }
    }
    // With the limits above kept, the set also has to be complete: a lookup that stopped early
    // would leave known ids out of it.
    EXPECT_EQ(found, known);
}

// A server that answers the same lines whatever is asked, claiming more: the lookup still ends,
// giving up each batch that brings nothing new.
TEST_F(IpdRepoTest, ProductUsageLookupEndsWhenTheServerIgnoresTheIds) {
    Json usages = Json::array();
    Json lines = Json::array();
    for (int i = 0; i < 250; ++i) {
        const std::string id = "d" + std::to_string(i);
        usages.push_back(Json::parse(R"({"id":"u)" + std::to_string(i) + R"(","prescriptionDetailId":")" + id + "\"}"));
        // The server only ever has lines for d0 to d29, and this fixed reply carries them for
        // every request.
        if (i < 30) lines.push_back(Json::parse(R"({"id":")" + id + "\"}"));
    }
    Json always = ipdPageOf(lines);
    // A total far above the 30 lines keeps promising more, so the lookup can't rely on the total
    // to end; it has to notice that a reply brought nothing new.
    always["totalCount"] = 1000;
    stub->on("POST", kUsageSearch, StubReply::json(ipdPageOf(usages).dump()));
    stub->on("POST", kDetailSearch, StubReply::json(always.dump()));
    const auto page = QCoro::waitFor(ipd.searchProductUsage(filter));
    ASSERT_EQ(page.data.size(), 250u);
    // Row 29 is the last with a line in the reply, and row 30 the first without one.
    EXPECT_TRUE(page.data[29].prescriptionDetail);
    EXPECT_FALSE(page.data[30].prescriptionDetail);
    // The first reply brings all 30 lines. The 220 ids left need three more requests at no more
    // than 100 each, and each of those brings nothing new and is given up: four in all.
    EXPECT_EQ(bodiesTo(kDetailSearch).size(), 4u);
}

// Every request gets the ICD-10 record of its code, also when several share one; empty and
// missing codes take no part in the lookup.
TEST_F(IpdRepoTest, AdmissionRequestsGetTheirDiagnoses) {
    stub->on("POST", kQueueSearch, StubReply::json(R"({"data":[
        {"id":"q1","primaryDiagnosisIcd10":"A01"},{"id":"q2","primaryDiagnosisIcd10":"A01"},
        {"id":"q3","primaryDiagnosisIcd10":""},{"id":"q4","primaryDiagnosisIcd10":"B02"},{"id":"q5"},
        {"id":"q6","primaryDiagnosisIcd10":"Z99"}],"totalCount":6,"totalPage":1})"));
    stub->on("GET", kIcd10Search, icd10Server({"A01", "B02"}));
    const auto found = QCoro::waitFor(ipd.searchAdmissionQueue(filter));
    ASSERT_TRUE(found.isSuccess);
    ASSERT_TRUE(found.result);
    const auto& entries = found.result->data;
    ASSERT_EQ(entries.size(), 6u);
    ASSERT_TRUE(entries[0].primaryDiagnosis);
    ASSERT_TRUE(entries[1].primaryDiagnosis);
    // The second request for A01 is checked, since a join that serves only the first user of a
    // code would miss it.
    EXPECT_EQ(entries[1].primaryDiagnosis->nameL, "name of A01");
    EXPECT_EQ(entries[1].toJson()["primaryDiagnosis"]["id"], "A01");
    EXPECT_FALSE(entries[2].primaryDiagnosis);
    ASSERT_TRUE(entries[3].primaryDiagnosis);
    EXPECT_EQ(entries[3].primaryDiagnosis->id, "B02");
    EXPECT_FALSE(entries[4].primaryDiagnosis);
    EXPECT_FALSE(entries[5].primaryDiagnosis);
    const auto lookups = stub->requestsTo("GET", kIcd10Search);
    // Z99 is unknown to the index, yet it isn't asked for twice: numFound is 2 and both documents
    // came.
    ASSERT_EQ(lookups.size(), 1u);
    // A01 appears once for its two requests, and the empty and the missing code leave no gap
    // between the blanks.
    EXPECT_EQ(lookups[0].params.find("q")->second, "id:(A01 B02 Z99)");
}

// More codes than one index answer holds: the missing ones are asked for again.
TEST_F(IpdRepoTest, AdmissionDiagnosesAreLookedUpUntilEachIsFound) {
    Json entries = Json::array();
    std::set<std::string> known;
    for (int i = 0; i < 35; ++i) {
        const std::string code = "C" + std::to_string(i);
        entries.push_back(Json::parse(R"({"id":"q)" + std::to_string(i) + R"(","primaryDiagnosisIcd10":")" + code + "\"}"));
        // Leaves out C7, so 34 of the 35 codes can be found.
        if (i != 7) known.insert(code);
    }
    stub->on("POST", kQueueSearch, StubReply::json(ipdPageOf(entries).dump()));
    stub->on("GET", kIcd10Search, icd10Server(known, 10));
    const auto found = QCoro::waitFor(ipd.searchAdmissionQueue(filter));
    ASSERT_TRUE(found.result);
    for (const auto& entry : found.result->data)
        EXPECT_EQ(entry.primaryDiagnosis.has_value(), known.count(*entry.primaryDiagnosisIcd10) > 0) << *entry.id;
    // Ten, ten, ten and four documents make 34, so four is the least that can do; the unknown C7
    // must not cost a fifth lookup.
    EXPECT_EQ(stub->requestsTo("GET", kIcd10Search).size(), 4u) << "34 known codes, ten a reply";
}

// Without codes one lookup for none still goes out; a failed lookup or search leaves the reply
// as the pipeline gave it.
TEST_F(IpdRepoTest, AdmissionQueueEdges) {
    stub->on("POST", kQueueSearch, StubReply::json(R"({"data":[{"id":"q1"}],"totalCount":1})"));
    stub->on("GET", kIcd10Search, StubReply::json("{}", 500));
    const auto plain = QCoro::waitFor(ipd.searchAdmissionQueue(filter));
    // The failed lookup doesn't turn the search into a failure; the row only lacks its diagnosis.
    ASSERT_TRUE(plain.isSuccess);
    ASSERT_EQ(plain.result->data.size(), 1u);
    EXPECT_FALSE(plain.result->data[0].primaryDiagnosis);
    const auto lookups = stub->requestsTo("GET", kIcd10Search);
    ASSERT_EQ(lookups.size(), 1u);
    // The brackets stay in the query even with nothing to put in them.
    EXPECT_EQ(lookups[0].params.find("q")->second, "id:()");

    stub->clearRequests();
    stub->on("POST", kQueueSearch, StubReply::json(R"({"message":"No access"})", 403));
    // Unlike the product-usage search, this one hands the failure on, with the server's status and
    // message.
    const auto refused = QCoro::waitFor(ipd.searchAdmissionQueue(filter));
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_EQ(refused.statusCode, 403);
    EXPECT_EQ(refused.message, "No access");
    EXPECT_TRUE(stub->requestsTo("GET", kIcd10Search).empty());
}

// A stay without its id or its voided flag is no stay: a single reply fails, a page leaves the
// row out and keeps the others in order.
TEST_F(IpdRepoTest, AStayWithoutIdOrVoidedIsAFailedReplyOrALeftOutRow) {
    // The first reply lacks the id and the second the voided flag; either gap alone must be enough
    // to fail.
    for (const char* reply : {R"({"voided":false,"status":"ADMITTED"})", R"({"id":"adm-1","status":"ADMITTED"})"}) {
        stub->on("GET", "/ipd/admission/adm-1", StubReply::json(reply));
        const auto one = QCoro::waitFor(ipd.getAdmission("adm-1"));
        EXPECT_FALSE(one.isSuccess) << reply;
        EXPECT_FALSE(one.result) << reply;
    }
    // The same record with both fields reads well, which shows that the failures above came from
    // the gaps. The day also arrives as the string "4" and must be read as the number 4.
    stub->on("GET", "/ipd/admission/adm-1", StubReply::json(R"({"id":"adm-1","voided":false,"dayOfStay":"4"})"));
    const auto read = QCoro::waitFor(ipd.getAdmission("adm-1"));
    ASSERT_TRUE(read.isSuccess && read.result);
    EXPECT_EQ(read.result->dayOfStay, 4);

    stub->on("POST", "/ipd/admission/search",
             StubReply::json(R"({"data":[{"id":"a1","voided":false},{"id":"a2"},{"id":"a3","voided":false}],"totalCount":3})"));
    const auto page = QCoro::waitFor(ipd.searchAdmission(filter));
    ASSERT_TRUE(page.isSuccess && page.result);
    // a2 has an id but no voided flag. It alone is dropped, a1 and a3 close up in order, and
    // leftOut keeps count of it.
    ASSERT_EQ(page.result->data.size(), 2u);
    EXPECT_EQ(page.result->data[0].id, "a1");
    EXPECT_EQ(page.result->data[1].id, "a3");
    EXPECT_EQ(page.result->leftOut.count, 1);

    stub->on("POST", "/ipd/transfer/transfer-bed", StubReply::json(R"({"id":"t1"})"));
    // The same rule holds for a transfer: its id without the flag gives a failed reply.
    EXPECT_FALSE(QCoro::waitFor(ipd.bedTransfer(CreateBodyBedTransfer(DateTime::local(2024, 3, 5, 16, 0)))).isSuccess);
}

// Offline, an admission request, its edit and its cancellation are each kept once, marker first.
TEST_F(IpdRepoTest, OfflineAdmissionRequestsAreQueuedOnce) {
    CreateBodyAdmissionQueue request;
    request.patientId = "p1";
    CreateBodyAdmissionQueue cancel;
    cancel.status = "CANCELLED";
    setNetwork(false);
    // With the server gone no request can be recorded, so the checks below read the stored queue
    // and not the stub.
    stopServer();
    EXPECT_FALSE(QCoro::waitFor(ipd.createAdmissionQueue(request)).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(ipd.updateAdmissionQueue("q1", cancel)).isSuccess);
    // A discharge fails like the other two but must not be kept, which is why three calls leave
    // only two entries.
    EXPECT_FALSE(QCoro::waitFor(ipd.dischargePatient(CreateBodyPatientDischarge())).isSuccess);
    const auto queued = HiveQorImpl::getListData("failedRequests");
    ASSERT_EQ(queued.size(), 2u);
    // A multiset, so that the order of the entries doesn't matter while a method kept twice would
    // still show.
    std::multiset<std::string> methods;
    for (const auto& q : queued) {
        EXPECT_EQ(q["type"], "admissionQueueCreate");
        // The marker must be the first key, which holds only where keys stay in the order they
        // were added: sorted by name, patientId would come before requestType.
        EXPECT_EQ(q["body"].begin().key(), "requestType");
        EXPECT_EQ(q["body"]["requestType"], "admissionQueueCreate");
        methods.insert(q["method"].get<std::string>());
    }
    EXPECT_EQ(methods, (std::multiset<std::string>{"POST", "PUT"}));
}

} // namespace
