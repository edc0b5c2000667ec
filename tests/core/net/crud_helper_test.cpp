// The entity join and the failed-request record, against the loopback stub and a real store.
#include <gtest/gtest.h>

#include "core/directory/registry_records.h"
#include "core/net/crud.h"
#include "core/net/crud_context.h"
#include "core/net/crud_helper.h"
#include "core/net/failed_request.h"
#include "support/server_fixture.h"
#include "core/base/clock.h"
#include "core/store/hive_qor_impl.h"
#include "support/record_keys.h"

using namespace his;
using his::test::StubReply;

namespace {

// Checks the join that puts whole records beside the ids in a reply, and the record kept of a
// failed request. The join looks in the stored boxes first, asks the server's entity map once for
// the ids still missing, stores the records that may be cached and fills them in. Tests seed the
// boxes with cache() and tell by the stub's request count whether the boxes were enough. What
// happens to an object the reply already carries differs by field: it is kept, replaced or merged.
class EntityJoinTest : public test::ServerFixture {
protected:
    Json join(const char* reply) { return QCoro::waitFor(CrudHelper::getEntityMap(Json::parse(reply))); }
    std::vector<Json> entityMapBodies() {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", "/main/app/entity-map")) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    // The records must be wrapped in a "data" list, the form in which the box is stored.
    void cache(const char* box, const char* records) {
        HiveQorImpl::setData(box, Json{{"data", Json::parse(records)}});
    }
};

TEST_F(EntityJoinTest, ResultObjectsAreLeftAlone) {
    // The reply has a practitionerId that could be joined, but it sits under "result", and such a
    // reply passes through unchanged.
    const char* reply = R"({"result":{"id":"1","practitionerId":"d1"}})";
    EXPECT_EQ(join(reply), Json::parse(reply));
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(EntityJoinTest, CachedRecordsNeedNoRequest) {
    cache("practitioners", R"([{"id":"d1","firstName":"Saran"}])");
    // Two fields point at d1 and both are filled from the practitioners box: the creator's user id
    // is looked up there as well.
    const auto out = join(R"({"data":[{"id":"1","practitionerId":"d1","creatorUserId":"d1"}]})");
    EXPECT_EQ(out["data"][0]["practitioner"]["firstName"], "Saran");
    EXPECT_EQ(out["data"][0]["creatorUser"]["id"], "d1");
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(EntityJoinTest, MissingRecordsAreFetchedOnceStoredAndShared) {
    stub->on("POST", "/main/app/entity-map",
             StubReply::json(R"({"patients":{"p1":{"id":"p1","firstName":"Bat"}},"visits":{"v1":{"id":"v1"}}})"));
    // Three rows share p1, yet the body below asks for it once, and the one answer fills all
    // three.
    const auto out = join(R"({"data":[{"patientId":"p1","visitId":"v1"},{"patientId":"p1"},{"patientId":"p1"}]})");
    const auto bodies = entityMapBodies();
    ASSERT_EQ(bodies.size(), 1u);
    // Lists without ids are sent too, as empty arrays, in this fixed key order.
    EXPECT_EQ(bodies[0].dump(),
              R"({"patientIds":["p1"],"practitionerIds":[],"organizationIds":[],"locationIds":[],)"
              R"("equipmentIds":[],"serviceIds":[],"specialityIds":[],"orderDetailIds":[],"visitIds":["v1"]})");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out["data"][i]["patient"]["firstName"], "Bat") << i;
    EXPECT_EQ(out["data"][0]["visit"]["id"], "v1");
    EXPECT_TRUE(HiveQorImpl::getData("patients", "p1"));
    EXPECT_TRUE(printed("GET IDS BODY: "));

    // Visits are never cached: the next reply asks again.
    join(R"({"visitId":"v1","patientId":"p1"})");
    EXPECT_EQ(entityMapBodies().size(), 2u);
    // p1 was stored by the first join and is no longer asked for; v1 alone causes this second
    // request.
    EXPECT_EQ(entityMapBodies()[1]["patientIds"], Json::array());
}

TEST_F(EntityJoinTest, RulesKeepReplaceAndMerge) {
    cache("patients", R"([{"id":"p1","firstName":"Cached"}])");
    cache("practitioners", R"([{"id":"d1","firstName":"Cached"}])");
    cache("services", R"([{"id":"s1","name":"X-ray","price":9000}])");
    // The entity map finds nothing, so whatever is filled in below comes from the boxes or from
    // the reply itself.
    stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
    const auto out = join(R"({"id":"1",
        "patientId":"p1","patient":{"id":"p1","firstName":"Own"},
        "practitionerId":"d1","practitioner":{"id":"d1","firstName":"Own"},
        "locationId":"l9","location":{"id":"l9","name":"Own ward"},
        "fromLocationId":"l8",
        "serviceId":"s1","service":{"price":100,"discount":5},
        "organizationId":42})");
    EXPECT_EQ(out["patient"]["firstName"], "Own");            // kept
    EXPECT_EQ(out["practitioner"]["firstName"], "Cached");    // replaced
    EXPECT_EQ(out["location"]["name"], "Own ward");           // not found: the server's own stays
    // Nothing was found and the reply brought no object of its own, so the key is added with null.
    EXPECT_TRUE(out.contains("fromLocation") && out["fromLocation"].is_null());
    // Merging lets the stored fields win and keeps those only the reply has: price goes from 100
    // to 9000 and discount stays 5. The reply's keys keep their place and the new ones follow.
    EXPECT_EQ(out["service"].dump(), R"({"price":9000,"discount":5,"id":"s1","name":"X-ray"})");
    // A numeric id is asked for by its text form.
    const auto bodies = entityMapBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["organizationIds"], Json::parse(R"(["42"])"));
    // locationId and fromLocationId are looked up in the same box, so their ids go into one list.
    EXPECT_EQ(bodies[0]["locationIds"], Json::parse(R"(["l9","l8"])"));
}

TEST_F(EntityJoinTest, NumericServiceIdsAreNotJoined) {
    // A service id takes part only as text, unlike the organization's number above, which is
    // turned into "42".
    const auto out = join(R"({"serviceId":7})");
    EXPECT_FALSE(out.contains("service"));
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(EntityJoinTest, OfflineKeepsTheFirstPassQuietly) {
    stopServer();
    const auto out = join(R"({"data":[{"practitionerId":"d1"}]})");
    EXPECT_TRUE(out["data"][0]["practitioner"].is_null());
    // A missing connection is an expected state and prints nothing, while a reply of the wrong
    // shape does print this line in the next test.
    EXPECT_FALSE(printed("Error getting entity map: "));
    EXPECT_TRUE(HiveQorImpl::getListData("practitioners").empty());
}

TEST_F(EntityJoinTest, MalformedEntityMapRepliesKeepTheFirstPass) {
    // The server has to give an object keyed by id; a plain list cannot be matched to the ids.
    stub->on("POST", "/main/app/entity-map", StubReply::json(R"({"patients":["not","a","map"]})"));
    const auto out = join(R"({"patientId":"p1"})");
    EXPECT_FALSE(out.contains("patient"));
    EXPECT_TRUE(printed("Error getting entity map: "));
}

// Items of a page the join cannot take are left as they are, and the page's reader leaves them out;
// a single record the join cannot take fails its request as a value.
TEST_F(EntityJoinTest, BadItemsAreLeftOutOfTheirPageAndFailASingleRecord) {
    // The numbers 1 and 2 are no records at all. Item "b" is one, but its practitionerId is an
    // object where an id is expected.
    stub->on("POST", "/main/list",
             StubReply::json(R"({"data":[1,{"id":"b","practitionerId":{"id":"x"}},{"id":"c","practitionerId":"d1"},2]})"));
    stub->on("POST", "/main/one", StubReply::json(R"({"practitionerId":{"id":"x"}})"));
    RequestHelperSearch<BaseTableId> search{"POST", QUrl(url("/main/list")), Json::object(),
                                            readerOf<BaseTableId>()};
    const auto page = QCoro::waitFor(Crud::requestSearch(search));
    EXPECT_TRUE(page.isSuccess);
    ASSERT_TRUE(page.result);
    ASSERT_EQ(page.result->data.size(), 2u);
    // "b" stays in the page: the join passes it over, and its reader needs no more than the id.
    EXPECT_EQ(page.result->data[0].id, "b");
    EXPECT_EQ(page.result->data[1].id, "c");
    // Counts the two bare numbers, so a caller can tell that the page came back shorter than it
    // was sent.
    EXPECT_EQ(page.result->leftOut.count, 2);
    RequestHelper<BaseTableId> one{"POST", QUrl(url("/main/one")), Json::object(), readerOf<BaseTableId>()};
    const auto single = QCoro::waitFor(Crud::request(one));
    // The same kind of id that a page tolerates fails the request here, reported through isSuccess
    // and error and not by an exception.
    EXPECT_FALSE(single.isSuccess);
    EXPECT_TRUE(single.error);
}

// A box kept in a record's form (the equipments) joins the record in that form, read into form once
// while it is stored as it is and again once it is stored anew.
TEST_F(EntityJoinTest, AFormedRecordIsReadIntoFormOnceUntilStoredAgain) {
    cache("equipments", R"([{"id":"e1","voided":false,"name":"Cobas"}])");
    const char* reply = R"({"data":[{"id":"1","equipmentId":"e1"},{"id":"2","equipmentId":"e1"}]})";
    // The expected value goes through Equipment and back, because the joined record has the form
    // of toJson() and not the stored text as it stands.
    const Json formed = Equipment::fromJson(Json::parse(R"({"id":"e1","voided":false,"name":"Cobas"})")).toJson();
    const auto first = join(reply);
    EXPECT_EQ(first["data"][0]["equipment"], formed);
    EXPECT_EQ(first["data"][1]["equipment"], formed);
    const auto read = crud_context::readSharedFromBox("equipments", "e1");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, formed);
    // The two handles are compared, not what they point to: a second read must return the same
    // object.
    EXPECT_EQ(crud_context::readSharedFromBox("equipments", "e1"), read) << "the same formed record";
    EXPECT_EQ(join(reply), first);

    // Storing under the same id has to discard the formed copy, or the join would go on showing
    // "Cobas".
    cache("equipments", R"([{"id":"e1","voided":false,"name":"Sysmex"}])");
    EXPECT_EQ(join(reply)["data"][1]["equipment"]["name"], "Sysmex");
    EXPECT_EQ(crud_context::readSharedFromBox("equipments", "e1")->at("name"), "Sysmex");
    HiveQorImpl::deleteData("equipments", "e1");
    EXPECT_FALSE(crud_context::readSharedFromBox("equipments", "e1"));
    // With the record deleted the join turns to the server, and this empty answer makes sure that
    // nothing is found there either.
    stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
    EXPECT_FALSE(join(reply)["data"][0].contains("equipment")) << "kept rule: nothing found, nothing set";
}

TEST(FailedRequest, RecordsRoundTripAndResendToTheSameRequest) {
    // With the clock held still both records are created at the same instant, which is the case
    // where their ids could collide.
    ScopedClock clock(DateTime::utc(2026, 12, 15, 4, 0));
    const Json body = Json::parse(R"({"requestType":"patientCreate","lastName":"Bold","firstName":"Bat"})");
    const auto a = FailedRequest::create("POST", QUrl("https://his.local/api/main/patient?x=1"), body,
                                         RequestType::patientCreate);
    const auto b = FailedRequest::create("POST", QUrl("https://his.local/api/main/patient"), body,
                                         RequestType::patientCreate);
    // Ids are compared as text, so a fixed length is what makes that order agree with the order of
    // creation.
    EXPECT_EQ(a.id.size(), 13u);
    EXPECT_LT(a.id, b.id);  // unique within one millisecond, still in time order
    const Json j = a.toJson();
    EXPECT_EQ(his::test::keysOf(j), (std::vector<std::string>{"method", "url", "body", "retryCount", "type", "id"}));
    const auto back = FailedRequest::fromJson(j);
    // The title is built from the body, last name first, so it survives storing without a field of
    // its own.
    EXPECT_EQ(back.title(), "Bold Bat");
    EXPECT_EQ(back.id, a.id);
    // The base address already ends in /api, and that part must not appear twice; the query is
    // carried over.
    EXPECT_EQ(back.resendUrl(QUrl("https://his.local/api")).toString(),
              "https://his.local/api/main/patient?x=1");
    // A record that cannot be read throws, so code that loads stored records has to be ready for
    // it.
    EXPECT_THROW(FailedRequest::fromJson(Json::parse(R"({"body":{"requestType":"nope"}})")), std::exception);
}

} // namespace
