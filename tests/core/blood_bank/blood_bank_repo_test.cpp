// The blood-bank repository against the loopback stub: every endpoint, bodies sent whole.
#include <gtest/gtest.h>

#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/blood_bank_records.h"
#include "core/blood_bank/blood_bank_repo.h"
#include "core/blood_bank/blood_request.h"
#include "core/templates/template_bodies.h"
#include "support/request_table.h"

using namespace his;
using his::test::sentCall;

namespace {


// The repository runs against a local stub server, so what leaves the client and what comes back
// are both under the test's control. The stub and checkRows are inherited from the base fixture. A
// test first registers replies on the stub, then runs a repository coroutine to its end, and
// finally compares the recorded requests and the returned result. The endpoint table covers verbs,
// paths and bodies, while the other tests cover null entries, joined patients and replies of the
// wrong shape.
class BloodBankRepoTest : public test::RequestTableTest {
protected:
    // Bound to the shared object that instance() returns; the fixture neither creates nor destroys
    // it, so the tests vary the stub's replies and not the repository.
    DivavEduvRepoImpl& bank = DivavEduvRepoImpl::instance();
    BaseFilter filter;

    // The base set-up goes first, as the stub belongs to it. GoogleTest builds a new fixture for
    // each test, so the condition is added once to a fresh filter and does not pile up.
    void SetUp() override {
        RequestTableTest::SetUp();
        filter.setFilterAnd("donorStatus", "EQ", "REGISTERED");
    }
};

// A row holds a name, the verb and path, the body to expect, the reply to serve, the id to expect
// back and the call to make. Deletes are answered with "{}" and expect no id. Paths are compared
// as written, so BloodDonation and BloodBag keep their capital B, and create paths keep their
// closing slash.
TEST_F(BloodBankRepoTest, BloodBankEndpoints) {
    const Json f = filter.toJson();
    const DeleteBody del("duplicate");
    // Written out by hand instead of taken from del.toJson(), so a changed key in DeleteBody fails
    // the delete rows.
    const Json reason = Json::parse(R"({"reason":"duplicate"})");
    // The records below are read from JSON and sent through toJson(), which is also what their
    // rows expect. Those rows therefore check that the repository passes the body on unaltered,
    // not which keys a record writes.
    const auto adverse = BloodAdverse::fromJson(Json::parse(R"({"id":"a1","reaction":"FEVER","note":null})"));
    const auto order = BloodOrder::fromJson(Json::parse(R"({"patientId":"p1","volume":null})"));
    const auto exam = BloodDonorExamination::fromJson(Json::parse(R"({"id":"e1","voided":false,"bloodDonorId":"d1","weight":61})"));
    const auto stock = BloodStock::fromJson(Json::parse(R"({"id":"k1","addedFrom":"BLOOD_REQUEST","bloodRequestId":null})"));
    CreateBodyBloodDonation donation;
    donation.bloodDonorId = "d1";
    donation.donationStatus = "REGISTERED";
    // The create row spells this body out as two keys, patientId and donorStatus, while the update
    // row reuses toJson(). A renamed key would slip past the update row but not past the create
    // row.
    CreateBodyDonor donor;
    donor.patientId = "p1";
    donor.donorStatus = "EXAMINED";
    CreateBodyBloodRequest request;
    request.status = "IN_STOCK";
    // The calls capture the locals above by reference, so they may run only while this test body
    // is active. Donation, donor examination and bag rows use the voidable replies, the remaining
    // search, create and update rows the plain ones.
    checkRows({
        {"searchBloodAdverse", "POST", "/main/divaveduv/bloodAdverse/search", f, test::kOnePageReply, "r1", [&] { return sentCall(bank.searchBloodAdverse(filter)); }},
        {"updateBloodAdverse", "PUT", "/main/divaveduv/bloodAdverse/a1", adverse.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(bank.updateBloodAdverse("a1", adverse)); }},
        {"createBloodAdverse", "POST", "/main/divaveduv/bloodAdverse/", adverse.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(bank.createBloodAdverse(adverse)); }},
        {"deleteBloodAdverse", "DELETE", "/main/divaveduv/bloodAdverse/a1", reason, "{}", std::nullopt, [&] { return sentCall(bank.deleteBloodAdverse("a1", del)); }},
        {"searchBloodOrder", "POST", "/main/divaveduv/bloodOrder/search", f, test::kOnePageReply, "r1", [&] { return sentCall(bank.searchBloodOrder(filter)); }},
        {"updateBloodOrder", "PUT", "/main/divaveduv/bloodOrder/o1", order.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(bank.updateBloodOrder("o1", order)); }},
        {"createBloodOrder", "POST", "/main/divaveduv/bloodOrder/", order.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(bank.createBloodOrder(order)); }},
        {"searchBloodDonation", "POST", "/main/divaveduv/BloodDonation/search", f, test::kOneVoidablePageReply, "r1", [&] { return sentCall(bank.searchBloodDonation(filter)); }},
        {"deleteBloodDonation", "DELETE", "/main/divaveduv/BloodDonation/n1", reason, "{}", std::nullopt, [&] { return sentCall(bank.deleteBloodDonation("n1", del)); }},
        {"updateBloodDonation", "PUT", "/main/divaveduv/BloodDonation/n1", donation.toJson(), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(bank.updateBloodDonation("n1", donation)); }},
        {"searchDonor", "POST", "/main/divaveduv/donor/search", f, test::kOnePageReply, "r1", [&] { return sentCall(bank.searchDonor(filter)); }},
        {"createDonor", "POST", "/main/divaveduv/donor/", Json::parse(R"({"patientId":"p1","donorStatus":"EXAMINED"})"), test::kOneRecordReply, "r1",
         [&] { return sentCall(bank.createDonor(donor)); }},
        {"deleteDonor", "DELETE", "/main/divaveduv/donor/d1", reason, "{}", std::nullopt, [&] { return sentCall(bank.deleteDonor("d1", del)); }},
        {"updateDonor", "PUT", "/main/divaveduv/donor/d1", donor.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(bank.updateDonor("d1", donor)); }},
        {"createBloodDonorExamination", "POST", "/main/divaveduv/donorExamination/", exam.toJson(), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(bank.createBloodDonorExamination(exam)); }},
        {"searchBloodRequest", "POST", "/main/divaveduv/bloodRequest/search", f, test::kOnePageReply, "r1", [&] { return sentCall(bank.searchBloodRequest(filter)); }},
        {"deleteBloodRequest", "DELETE", "/main/divaveduv/bloodRequest/q1", reason, "{}", std::nullopt, [&] { return sentCall(bank.deleteBloodRequest("q1", del)); }},
        {"updateBloodRequest", "PUT", "/main/divaveduv/bloodRequest/q1", request.toJson(), test::kOneRecordReply, "r1",
         [&] { return sentCall(bank.updateBloodRequest("q1", request)); }},
        {"createBloodStock", "POST", "/main/divaveduv/bloodStock/", stock.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(bank.createBloodStock(stock)); }},
        {"searchBloodStock", "POST", "/main/divaveduv/bloodStock/search", f, test::kOnePageReply, "r1", [&] { return sentCall(bank.searchBloodStock(filter)); }},
        {"updateBloodStock", "PUT", "/main/divaveduv/bloodStock/k1", stock.toJson(), test::kOneRecordReply, "r1", [&] { return sentCall(bank.updateBloodStock("k1", stock)); }},
        {"searchBloodDonorExamination", "POST", "/main/divaveduv/donorExamination/search", f, test::kOneVoidablePageReply, "r1",
         [&] { return sentCall(bank.searchBloodDonorExamination(filter)); }},
        {"deleteBloodDonorExamination", "DELETE", "/main/divaveduv/donorExamination/e1", reason, "{}", std::nullopt,
         [&] { return sentCall(bank.deleteBloodDonorExamination("e1", del)); }},
        {"updateBloodDonorExamination", "PUT", "/main/divaveduv/donorExamination/e1", exam.toJson(), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(bank.updateBloodDonorExamination("e1", exam)); }},
        {"createBloodDonation", "POST", "/main/divaveduv/BloodDonation/", donation.toJson(), test::kOneVoidableRecordReply, "r1",
         [&] { return sentCall(bank.createBloodDonation(donation)); }},
        {"searchBloodBag", "POST", "/main/divaveduv/BloodBag/search", f, test::kOneVoidablePageReply, "r1", [&] { return sentCall(bank.searchBloodBag(filter)); }},
        {"createBloodRequest", "POST", "/main/divaveduv/bloodRequest/", request.toJson(), test::kOneRecordReply, "r1",
         [&] { return sentCall(bank.createBloodRequest(request)); }},
    });
}

// The bodies go out whole: a null key is sent as null, an empty text as "".
TEST_F(BloodBankRepoTest, BodiesKeepTheirNullAndEmptyEntries) {
    stub->on("PUT", "/main/divaveduv/BloodDonation/n1", test::StubReply::json(test::kOneVoidableRecordReply));
    // Three kinds of entry are in play: bloodDonorId with a text, barCode set but empty, and
    // practitionerId never set.
    CreateBodyBloodDonation donation;
    donation.bloodDonorId = "d1";
    donation.barCode = "";
    // waitFor blocks until the coroutine has finished, so the request is already recorded when it
    // is looked up on the next line.
    ASSERT_TRUE(QCoro::waitFor(bank.updateBloodDonation("n1", donation)).isSuccess);
    const auto sent = stub->requestsTo("PUT", "/main/divaveduv/BloodDonation/n1");
    // A fatal check, because sent[0] below needs an element to exist.
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent[0].body);
    // The key must be known to exist before it is indexed: operator[] on a const JSON object does
    // not add a missing key. It also tells a null entry from one left out.
    ASSERT_TRUE(body.contains("practitionerId"));
    EXPECT_TRUE(body["practitionerId"].is_null());
    EXPECT_EQ(body["barCode"], "");
    // Catches a dropped key other than the two looked at above; leaving out nulls would make the
    // sent body smaller than toJson().
    EXPECT_EQ(body.size(), donation.toJson().size());
}

// A search reply that references patients has them joined before the records are read.
TEST_F(BloodBankRepoTest, SearchesJoinTheReferencedRecords) {
    // The donor carries only the reference p7 and no patient object, so a name found later can
    // come only from the second reply.
    stub->on("POST", "/main/divaveduv/donor/search",
             test::StubReply::json(R"({"data":[{"id":"d1","patientId":"p7"}],"totalCount":1,"totalPage":1})"));
    // Grouped by kind, then by id: the inner key p7 has to equal the donor's patientId for the
    // join to find it.
    stub->on("POST", "/main/app/entity-map", test::StubReply::json(R"({"patients":{"p7":{"id":"p7","firstName":"Saraa"}}})"));
    const auto found = QCoro::waitFor(bank.searchDonor(filter));
    ASSERT_TRUE(found.isSuccess);
    // Success and result are separate answers, as the next test shows, so both are checked before
    // the page is read.
    ASSERT_TRUE(found.result);
    ASSERT_EQ(found.result->data.size(), 1u);
    EXPECT_EQ(stub->requestsTo("POST", "/main/app/entity-map").size(), 1u);
    ASSERT_TRUE(found.result->data[0].patient);
    EXPECT_EQ(found.result->data[0].patient->firstName, "Saraa");
}

// A record reply that is no object gives no record; a page leaves out its items that are no
// objects; an empty id never reaches the server.
TEST_F(BloodBankRepoTest, WrongShapesGiveNothingAndEmptyIdsAreRefused) {
    stub->onAny([](const test::RecordedRequest&) { return test::StubReply::json(R"([{"id":"r1"}])"); });
    const auto list = QCoro::waitFor(bank.createDonor(CreateBodyDonor()));
    // The call counts as successful although the list held no usable record. Callers must look at
    // result as well as isSuccess before reading it.
    EXPECT_TRUE(list.isSuccess);
    EXPECT_FALSE(list.result);
    // Takes over from the reply above for the calls that follow. The single item is a text, not an
    // object.
    stub->onAny([](const test::RecordedRequest&) { return test::StubReply::json(R"({"data":["r1"],"totalCount":1})"); });
    const auto page = QCoro::waitFor(bank.searchBloodBag(filter));
    EXPECT_TRUE(page.isSuccess);
    ASSERT_TRUE(page.result);
    EXPECT_TRUE(page.result->data.empty());
    // The count tells a page whose items were dropped from one that was empty to begin with: here
    // one item came and one was left out.
    EXPECT_EQ(page.result->leftOut.count, 1);
    // The two calls above were recorded too; without this the zero below could not hold.
    stub->clearRequests();
    const auto noId = QCoro::waitFor(bank.updateDonor("", CreateBodyDonor()));
    EXPECT_FALSE(noId.isSuccess);
    EXPECT_EQ(stub->requestCount(), 0u);
}

} // namespace
