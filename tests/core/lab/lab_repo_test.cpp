// The laboratory repository against the loopback stub: every endpoint, the entity map of result
// replies and the bare-list replies.
#include <functional>

#include <gtest/gtest.h>

#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/map_extensions.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_endpoints.h"
#include "core/lab/lab_records.h"
#include "core/lab/lab_repo.h"
#include "core/lab/specimen.h"
#include "core/net/ids_map.h"
#include "support/request_table.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"

using namespace his;
using his::test::RecordedRequest;
using his::test::StubReply;

namespace {

// A bare array with exactly one record, which is the size labListSent() takes as success.
constexpr const char* kLabList = R"([{"id":"r1"}])";
// The specimen names no people and the visit no speciality, which decides the ids the getObjects
// row expects in its entity map body.
constexpr const char* kLabResult = R"({"visit":{"id":"v1"},"specimens":[{"id":"s1"}]})";
constexpr const char* kEntityMapPath = "/main/app/entity-map";

// The common outcome of calls whose result types differ, so that they all fit in one table.
struct LabSent {
    bool success = false;
    bool hasResult = false;
};
// Blocks until the call has ended, then keeps only whether it succeeded and whether a result came
// with it. The record's contents are checked in separate tests.
template <class T> LabSent labSent(QCoro::Task<ResponseHelper<T>> task) {
    const auto r = QCoro::waitFor(std::move(task));
    return {r.isSuccess, r.result.has_value()};
}
// A call that gives a plain list: it succeeded when the reply's one record came back.
template <class T> LabSent labListSent(QCoro::Task<std::vector<T>> task) {
    // These calls return a plain vector with no success flag, and a failure shows as an empty
    // list. The result is therefore reported as present, and table rows that use this helper
    // expect true.
    const auto list = QCoro::waitFor(std::move(task));
    return {list.size() == 1, true};
}

// One endpoint: the call to make, the reply the stub gives, and the request and outcome expected
// from it.
struct LabRow {
    const char* name;
    const char* verb;
    const char* path;
    std::optional<Json> body;  // nothing: no body sent
    std::string reply;
    // False for calls that succeed without handing back a record, such as the deletes and the
    // creation of orders.
    bool wantResult;
    // Deferred, because a QCoro task starts when it is created. Built directly in the table, the
    // request would go out before check() had cleared the stub and set this row's reply.
    std::function<LabSent()> call;
};

class LabRepoTest : public test::ServerFixture {
protected:
    // A reference to the single shared instance, so the tests of this class all work on the same
    // repository object.
    LabRepoImpl& lab = LabRepoImpl::instance();
    test::RecordingNotifier toasts;
    BaseFilter filter;

    // The base SetUp runs first so that the fixture is ready before the test's own data. The one
    // term on visitId makes the search bodies recognisable instead of empty.
    void SetUp() override {
        ServerFixture::SetUp();
        filter.setFilterAnd("visitId", "EQ", "v1");
    }

    // Bodies of the entity map requests since the last clear, in the order of arrival. Tests use
    // the count as well, to show that people were asked for once or not at all.
    std::vector<Json> entityMapBodies() const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo("POST", kEntityMapPath)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }

    // Runs every row against a stub that gives the same reply on any path, so a request to a wrong
    // address is still answered and the path expectation reports it. The rows capture the test's
    // locals by reference and must be run before that test returns.
    void check(const std::vector<LabRow>& rows) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            // Without this, front() would still be the request of the first row.
            stub->clearRequests();
            const std::string reply = row.reply;
            stub->onAny([reply](const RecordedRequest&) { return StubReply::json(reply); });
            const LabSent sent = row.call();
            const auto seen = stub->requests();
            // Stops before front() is taken from an empty list, as when a call gives up without
            // sending.
            ASSERT_FALSE(seen.empty());
            // Only the first request is compared. Result calls and the order search may ask for
            // the entity map afterwards, and that second request gets the row's reply as well.
            EXPECT_EQ(seen.front().method, row.verb);
            EXPECT_EQ(seen.front().path, row.path);
            // Bodies are compared as parsed JSON, so spacing does not matter. A row without a body
            // demands an empty one, not "{}" or "null".
            if (row.body) {
                ASSERT_FALSE(seen.front().body.empty());
                EXPECT_EQ(Json::parse(seen.front().body), *row.body);
            } else {
                EXPECT_EQ(seen.front().body, "");
            }
            EXPECT_TRUE(sent.success);
            EXPECT_EQ(sent.hasResult, row.wantResult);
        }
    }
};

// Covers the catalogues through one table. Bodies with a rule worth seeing are written out as
// JSON; the others go through test::cleanedBody, where the point is the path and the verb. Units
// and makers reuse the tube body, and samples reuse the type body.
TEST_F(LabRepoTest, TestCatalogueEndpoints) {
    const Json f = filter.toJson();
    const Json reason = Json::parse(R"({"reason":"typo"})");
    const DeleteBody del("typo");
    CreateBodyLabAnalyze analyze;
    // Only the two fields set here are expected in the change body, so fields left alone are not
    // sent as null.
    analyze.nameMn = "Глюкоз";
    analyze.displayNum = 3;
    CreateBodyLabAnalyzePanic panic;
    panic.analyzeId = "a1";
    panic.panicHighCriteria = 20;
    CreateBodyLabType type;
    type.nameMn = "Биохими";
    // An empty text is dropped like an unset field: the expected body for the type holds nameMn
    // alone.
    type.nameEn = "";
    CreateBodyLabTube tube;
    tube.name = "EDTA";
    CreateBodyLabEquipment equipment;
    equipment.name = "Cobas";
    equipment.makerId = "m1";
    // The null note is expected to be missing from the sent body, while "voided":false appears
    // although the input does not have it.
    const auto value = LabResultValue::fromJson(Json::parse(R"({"analyzeId":"a1","value":"Positive","note":null})"));
    // The bulk updates take a ready JSON map, keyed here by "k1", and must send it unchanged.
    const Json params = Json::parse(R"({"analyzeId":"a1","params":{"k1":{"nameMn":"HGB","unit":"g/L"}}})");
    const Json references = Json::parse(R"({"analyzeId":"a1","references":{"k1":{"low":1,"high":2}}})");
    // Searches answer with a page and single reads or writes with one record, each giving a
    // result. The deletes answer "{}" and must succeed without one. A bulk update answers with a
    // bare list, hence labListSent().
    check({
        {"searchLabTestAnalyze", "POST", "/laboratory/analyze/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchLabTestAnalyze(filter)); }},
        {"getLabTestAnalyze", "GET", "/laboratory/analyze/a1", std::nullopt, test::kOneRecordReply, true, [&] { return labSent(lab.getLabTestAnalyze("a1")); }},
        {"changeLabTestAnalyze", "PUT", "/laboratory/analyze/a1", Json::parse(R"({"displayNum":3,"nameMn":"Глюкоз"})"), test::kOneRecordReply, true,
         [&] { return labSent(lab.changeLabTestAnalyze("a1", analyze)); }},
        {"deleteLabTestAnalyze", "DELETE", "/laboratory/analyze/a1", reason, "{}", false, [&] { return labSent(lab.deleteLabTestAnalyze("a1", del)); }},
        {"paramsBulkUpdate", "POST", "/laboratory/analyze/params/bulk-update", params, kLabList, true, [&] { return labListSent(lab.paramsBulkUpdate(params)); }},
        {"referenceBulkUpdate", "POST", "/laboratory/analyze/references/bulk-update", references, kLabList, true,
         [&] { return labListSent(lab.referenceBulkUpdate(references)); }},
        {"searchLabTestAnalyzePanic", "POST", "/laboratory/analyze_panic/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchLabTestAnalyzePanic(filter)); }},
        {"createLabTestAnalyzePanic", "POST", "/laboratory/analyze_panic/", test::cleanedBody(panic), test::kOneRecordReply, true,
         [&] { return labSent(lab.createLabTestAnalyzePanic(panic)); }},
        {"searchLabTestType", "POST", "/laboratory/type/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchLabTestType(filter)); }},
        {"addLabTestType", "POST", "/laboratory/type/", Json::parse(R"({"nameMn":"Биохими"})"), test::kOneRecordReply, true, [&] { return labSent(lab.addLabTestType(type)); }},
        {"changeLabTestType", "PUT", "/laboratory/type/t1", Json::parse(R"({"nameMn":"Биохими"})"), test::kOneRecordReply, true,
         [&] { return labSent(lab.changeLabTestType("t1", type)); }},
        {"deleteLabTestType", "DELETE", "/laboratory/type/t1", reason, "{}", false, [&] { return labSent(lab.deleteLabTestType("t1", del)); }},
        {"searchLabTestSample", "POST", "/laboratory/sample/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchLabTestSample(filter)); }},
        {"addLabTestSample", "POST", "/laboratory/sample/", test::cleanedBody(type), test::kOneRecordReply, true, [&] { return labSent(lab.addLabTestSample(type)); }},
        {"changeLabTestSample", "PUT", "/laboratory/sample/x1", test::cleanedBody(type), test::kOneRecordReply, true, [&] { return labSent(lab.changeLabTestSample("x1", type)); }},
        {"deleteLabTestSample", "DELETE", "/laboratory/sample/x1", reason, "{}", false, [&] { return labSent(lab.deleteLabTestSample("x1", del)); }},
        {"searchLabTestTube", "POST", "/laboratory/tube/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchLabTestTube(filter)); }},
        {"addLabTestTube", "POST", "/laboratory/tube/", Json::parse(R"({"name":"EDTA"})"), test::kOneRecordReply, true, [&] { return labSent(lab.addLabTestTube(tube)); }},
        {"changeLabTestTube", "PUT", "/laboratory/tube/u1", test::cleanedBody(tube), test::kOneRecordReply, true, [&] { return labSent(lab.changeLabTestTube("u1", tube)); }},
        {"deleteLabTestTube", "DELETE", "/laboratory/tube/u1", reason, "{}", false, [&] { return labSent(lab.deleteLabTestTube("u1", del)); }},
        {"searchLabTestUnit", "POST", "/laboratory/unit/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchLabTestUnit(filter)); }},
        {"addLabTestUnit", "POST", "/laboratory/unit/", test::cleanedBody(tube), test::kOneRecordReply, true, [&] { return labSent(lab.addLabTestUnit(tube)); }},
        {"changeLabTestUnit", "PUT", "/laboratory/unit/n1", test::cleanedBody(tube), test::kOneRecordReply, true, [&] { return labSent(lab.changeLabTestUnit("n1", tube)); }},
        {"deleteLabTestUnit", "DELETE", "/laboratory/unit/n1", reason, "{}", false, [&] { return labSent(lab.deleteLabTestUnit("n1", del)); }},
        {"searchLabTestEquipment", "POST", "/laboratory/equipment/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchLabTestEquipment(filter)); }},
        {"addLabTestEquipment", "POST", "/laboratory/equipment/", Json::parse(R"({"name":"Cobas","makerId":"m1"})"), test::kOneRecordReply, true,
         [&] { return labSent(lab.addLabTestEquipment(equipment)); }},
        {"changeLabTestEquipment", "PUT", "/laboratory/equipment/e1", test::cleanedBody(equipment), test::kOneRecordReply, true,
         [&] { return labSent(lab.changeLabTestEquipment("e1", equipment)); }},
        {"deleteLabTestEquipment", "DELETE", "/laboratory/equipment/e1", reason, "{}", false, [&] { return labSent(lab.deleteLabTestEquipment("e1", del)); }},
        {"searchLabTestMaker", "POST", "/laboratory/make/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchLabTestMaker(filter)); }},
        {"addLabTestMaker", "POST", "/laboratory/make/", test::cleanedBody(tube), test::kOneRecordReply, true, [&] { return labSent(lab.addLabTestMaker(tube)); }},
        {"changeLabTestMaker", "PUT", "/laboratory/make/m1", test::cleanedBody(tube), test::kOneRecordReply, true, [&] { return labSent(lab.changeLabTestMaker("m1", tube)); }},
        {"deleteLabTestMaker", "DELETE", "/laboratory/make/m1", reason, "{}", false, [&] { return labSent(lab.deleteLabTestMaker("m1", del)); }},
        {"searchResultValue", "POST", "/laboratory/result_value/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchResultValue(filter)); }},
        {"createResultValue", "POST", "/laboratory/result_value/", Json::parse(R"({"voided":false,"analyzeId":"a1","value":"Positive"})"), test::kOneRecordReply, true,
         [&] { return labSent(lab.createResultValue(value)); }},
    });
}

// The bacteria class body serves the bacteria endpoints too, and the two differ in their paths
// alone.
TEST_F(LabRepoTest, MicrobiologyAndOrderEndpoints) {
    const Json f = filter.toJson();
    const Json reason = Json::parse(R"({"reason":"typo"})");
    const DeleteBody del("typo");
    CreateBodyLabBacteriaClass bacteria;
    // No seq is set, yet the written-out body expects "seq":0: unlike an unset text, it is not
    // dropped.
    bacteria.code = "E01";
    bacteria.name = "E. coli";
    CreateBodyLabAntibiotics antibiotic;
    antibiotic.code = "AMX";
    antibiotic.classId = "c1";
    CreateBodyLabOrder order;
    order.visitId = "v1";
    // The services are raw JSON objects and travel inside the order as they are.
    order.services = {Json::parse(R"({"serviceId":"s1"})")};
    // Two rows run the order search, with and without the entity join, and both must send the same
    // first request. The new order's reply lists a record, but the row wants no result because the
    // call reports success alone.
    check({
        {"getBacteriaList", "POST", "/laboratory/bacteria_class/search", f, test::kOnePageReply, true, [&] { return labSent(lab.getBacteriaList(filter)); }},
        {"createLabBacteriaClass", "POST", "/laboratory/bacteria_class/", Json::parse(R"({"code":"E01","name":"E. coli","seq":0})"), test::kOneRecordReply, true,
         [&] { return labSent(lab.createLabBacteriaClass(bacteria)); }},
        {"changeLabBacteriaClass", "PUT", "/laboratory/bacteria_class/c1", test::cleanedBody(bacteria), test::kOneRecordReply, true,
         [&] { return labSent(lab.changeLabBacteriaClass("c1", bacteria)); }},
        {"deleteLabBacteriaClass", "DELETE", "/laboratory/bacteria_class/c1", reason, "{}", false, [&] { return labSent(lab.deleteLabBacteriaClass("c1", del)); }},
        {"searchBacteria", "POST", "/laboratory/bacteria/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchBacteria(filter)); }},
        {"createLabBacteria", "POST", "/laboratory/bacteria/", test::cleanedBody(bacteria), test::kOneRecordReply, true, [&] { return labSent(lab.createLabBacteria(bacteria)); }},
        {"changeLabBacteria", "PUT", "/laboratory/bacteria/b1", test::cleanedBody(bacteria), test::kOneRecordReply, true, [&] { return labSent(lab.changeLabBacteria("b1", bacteria)); }},
        {"deleteLabBacterias", "DELETE", "/laboratory/bacteria/b1", reason, "{}", false, [&] { return labSent(lab.deleteLabBacterias("b1", del)); }},
        {"searchLabAntibiotics", "POST", "/laboratory/antibiotics/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchLabAntibiotics(filter)); }},
        {"createLabAntibiotics", "POST", "/laboratory/antibiotics/", test::cleanedBody(antibiotic), test::kOneRecordReply, true,
         [&] { return labSent(lab.createLabAntibiotics(antibiotic)); }},
        {"changeLabAntibiotics", "PUT", "/laboratory/antibiotics/x1", test::cleanedBody(antibiotic), test::kOneRecordReply, true,
         [&] { return labSent(lab.changeLabAntibiotics("x1", antibiotic)); }},
        {"deleteLabAntibiotics", "DELETE", "/laboratory/antibiotics/x1", reason, "{}", false, [&] { return labSent(lab.deleteLabAntibiotics("x1", del)); }},
        {"searchLabMainOrder", "POST", "/laboratory/main_order/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchLabMainOrder(filter)); }},
        {"searchLabMainOrder as sent", "POST", "/laboratory/main_order/search", f, test::kOnePageReply, true,
         [&] { return labSent(lab.searchLabMainOrder(filter, false)); }},
        {"createLabOrder", "POST", "/laboratory/main_order/many-input", Json::parse(R"({"visitId":"v1","services":[{"serviceId":"s1"}]})"),
         R"([{"id":"o1"}])", false, [&] { return labSent(lab.createLabOrder(order)); }},
        {"deleteLabOrder", "DELETE", "/laboratory/main_order/o1", reason, "{}", false, [&] { return labSent(lab.deleteLabOrder("o1", del)); }},
    });
}

// Here a reply of "{}" does count as a result for the bacteria calls, in contrast to the deletes
// of the other tables.
TEST_F(LabRepoTest, SpecimenResultAndDashboardEndpoints) {
    const Json f = filter.toJson();
    LabBacteriaBody bacterium;
    bacterium.bacteriaId = "b1";
    bacterium.specimenId = "s1";
    // One body is shared by the calls that add, delete, set and empty a specimen's bacterium, so
    // only the path tells them apart.
    const Json bacteriumJson = Json::parse(R"({"bacteriaId":"b1","specimenId":"s1"})");
    CreateBodyInputBacResult ast;
    LabBacResults sir;
    sir.id = "r1";
    // resultAmount is left unset and is expected as null in the body: the nested result lines keep
    // their nulls, whereas unset fields of the catalogue bodies are left out.
    sir.resultSIR = "S";
    ast.results = {sir};
    ast.specimenId = "s1";
    CreateBodyResultWithIds withIds;
    withIds.ids = {"a1", "a2"};
    withIds.visitId = "v1";
    // The period goes out as local time without a zone, ending at 23:59:59.000. Status is sent as
    // an explicit null and confirmed as true, though neither is set here.
    CreateBodyResultByDate byDate(DateTime::local(2026, 3, 1), DateTime::local(2026, 3, 31, 23, 59, 59));
    byDate.patientId = "p1";
    CreateBodyLabTypes types(DateTime::local(2026, 3, 4), DateTime::local(2026, 3, 4, 23, 59, 59));
    types.typeIds = {"t1"};
    // The three dashboard calls take this JSON as it is and share it.
    const Json day = Json::parse(R"({"date":"2026-03-04"})");
    // getObjects() takes a list of result replies, so the single reply is wrapped. Its specimen
    // lacks all three user ids, which gives one empty id in practitionerIds; its visit has no
    // speciality, which gives an empty list and not null.
    Json replies = Json::array();
    replies.push_back(Json::parse(kLabResult));
    check({
        {"searchSpecimen", "POST", "/laboratory/specimen/search", f, test::kOnePageReply, true, [&] { return labSent(lab.searchSpecimen(filter)); }},
        {"sendSms", "GET", "/laboratory/specimen/tosms/v1", std::nullopt, R"({"action":"sms","message":"Sent"})", true,
         [&] { return labSent(lab.sendSms("v1")); }},
        {"labBacteriaDetail", "GET", "/laboratory/specimen/ast-detail/s1", std::nullopt, kLabList, true,
         [&] { return labSent(lab.labBacteriaDetail("s1")); }},
        {"addLabBacteria", "POST", "/laboratory/specimen/add-bacteria-num", bacteriumJson, "{}", true, [&] { return labSent(lab.addLabBacteria(bacterium)); }},
        {"deleteLabBacteria", "POST", "/laboratory/specimen/delete-bacteria-num", bacteriumJson, "{}", true,
         [&] { return labSent(lab.deleteLabBacteria(bacterium)); }},
        {"getLabBacteria", "POST", "/laboratory/specimen/set-ast-bacteria", bacteriumJson, test::kOnePageReply, true, [&] { return labSent(lab.getLabBacteria(bacterium)); }},
        {"emptyAstBacteria", "POST", "/laboratory/specimen/empty-ast-bacteria", bacteriumJson, "{}", true,
         [&] { return labSent(lab.emptyAstBacteria(bacterium)); }},
        {"inputLabBacteriaResult", "POST", "/laboratory/specimen/input-ast-result",
         Json::parse(R"({"results":[{"id":"r1","resultAmount":null,"resultSIR":"S"}],"specimenId":"s1"})"), "{}", true,
         [&] { return labSent(lab.inputLabBacteriaResult(ast)); }},
        {"getLabPatientMatrix", "GET", "/laboratory/visits/get-matrix/p1", std::nullopt, kLabList, true, [&] { return labSent(lab.getLabPatientMatrix("p1")); }},
        {"getLaboratoryVisitResult", "GET", "/laboratory/visits/result/v1", std::nullopt, kLabResult, true,
         [&] { return labSent(lab.getLaboratoryVisitResult("v1")); }},
        {"getResultWithIds", "POST", "/laboratory/visits/result_withids", Json::parse(R"({"ids":["a1","a2"],"visitId":"v1"})"), kLabResult, true,
         [&] { return labSent(lab.getResultWithIds(withIds)); }},
        {"resultByDate", "POST", "/laboratory/visits/result-by-date",
         Json::parse(R"({"start":"2026-03-01T00:00:00.000","end":"2026-03-31T23:59:59.000","patientId":"p1","status":null,"confirmed":true})"),
         std::string("[") + kLabResult + "]", true, [&] { return labListSent(lab.resultByDate(byDate)); }},
        {"getDetails", "POST", "/laboratory/visits/analyses_types", test::cleanedBody(types), R"([{"visitId":"v1","data":[]}])", true,
         [&] { return labListSent(lab.getDetails(types)); }},
        {"getObjects", "POST", kEntityMapPath,
         Json::parse(R"({"patientIds":null,"practitionerIds":[""],"organizationIds":null,"locationIds":null,"equipmentIds":null,
                         "serviceIds":null,"specialityIds":[],"orderDetailIds":null,"visitIds":null})"),
         R"({"practitioners":{}})", true, [&] { return LabSent{true, QCoro::waitFor(lab.getObjects(replies)) != nullptr}; }},
        {"labDashboardService", "POST", "/laboratory/dashboard/countOrderCountByService", day, kLabList, true,
         [&] { return labSent(lab.labDashboardService(day)); }},
        {"labDashboardPriority", "POST", "/laboratory/dashboard/specimenCountByPriority", day, kLabList, true,
         [&] { return labSent(lab.labDashboardPriority(day)); }},
        {"labDashboardType", "POST", "/laboratory/dashboard/specimenCountByType", day, kLabList, true,
         [&] { return labSent(lab.labDashboardType(day)); }},
    });
}

// Four replies with repeated, missing and null people show how the ids are gathered before a
// single request goes out.
TEST_F(LabRepoTest, ResultPeopleAreAskedOnceEachInOrder) {
    stub->on("POST", kEntityMapPath, StubReply::json(R"({"practitioners":{"u1":{"id":"u1","fullName":"Bold"}}})"));
    // The second visit has no speciality, the third reply has no specimens key and the last has a
    // null one and no visit. None of these gaps may fail the gathering.
    const Json replies = Json::parse(R"([
        {"visit":{"id":"v1","specialityId":"sp1"},
         "specimens":[{"confirmedUserId":"u1","collectedUserId":"u2","analyzedUserId":"u3"},
                      {"confirmedUserId":"u1","analyzedUserId":"u3"}]},
        {"visit":{"id":"v2"},"specimens":[{"confirmedUserId":"u4","collectedUserId":"u1","analyzedUserId":null}]},
        {"visit":{"id":"v3","specialityId":"sp1"}},
        {"specimens":null}])");
    const auto people = QCoro::waitFor(lab.getObjects(replies));
    // A null pointer stands for "no map", so this must hold before the people are looked up.
    ASSERT_TRUE(people);
    EXPECT_EQ(people->practitioners.at("u1")["fullName"], "Bold");
    const auto bodies = entityMapBodies();
    ASSERT_EQ(bodies.size(), 1u);
    // Each specimen gives its confirmed, collected and analyzed user in that order. The first adds
    // u1, u2 and u3. The second repeats u1 and u3 and adds "" for the missing collector. The third
    // adds u4; its u1 and its null, read as "", are already there.
    EXPECT_EQ(bodies[0]["practitionerIds"], Json::parse(R"(["u1","u2","u3","","u4"])"));
    // A missing speciality adds no empty id, unlike a missing user. The value sp1 appears once
    // although two visits carry it.
    EXPECT_EQ(bodies[0]["specialityIds"], Json::parse(R"(["sp1"])"));
    // Kinds that are not gathered go as null, not as an empty list.
    EXPECT_TRUE(bodies[0]["patientIds"].is_null());
    EXPECT_TRUE(toasts.entries.empty());

    // A failing entity map, and replies of the wrong shape, give no map.
    stub->on("POST", kEntityMapPath, StubReply::json(R"({"message":"down"})", 500));
    // The failure comes back as a null pointer and not as an exception, so callers can go on
    // without names.
    EXPECT_FALSE(QCoro::waitFor(lab.getObjects(replies)));
    // The two earlier calls each asked for the map. Clearing lets the final check speak for the
    // wrong shapes alone.
    stub->clearRequests();
    // The shapes are a number as user id, a number as speciality id, a map where the specimens
    // should be a list, an item that is no object, and an object in place of the outer list.
    for (const char* wrong : {R"([{"specimens":[{"confirmedUserId":7}]}])", R"([{"visit":{"specialityId":3}}])",
                              R"([{"specimens":{}}])", R"([5])", R"({"visit":{}})"})
        EXPECT_FALSE(QCoro::waitFor(lab.getObjects(Json::parse(wrong)))) << wrong;
    // Wrong shapes are found while the ids are gathered, before anything is sent.
    EXPECT_TRUE(entityMapBodies().empty());
}

// Reading one visit's result takes two requests: the result itself, then the entity map built from
// the ids found in it.
TEST_F(LabRepoTest, VisitResultsCarryTheirPeople) {
    stub->on("GET", "/laboratory/visits/result/v1",
             StubReply::json(R"({"visit":{"id":"v1","specialityId":"sp1"},"specimens":[{"id":"s1","confirmedUserId":"u1"}]})"));
    stub->on("POST", kEntityMapPath,
             StubReply::json(R"({"practitioners":{"u1":{"fullName":"Bold"}},"specialities":{"sp1":{"name":"Лаборатори"}}})"));
    const auto found = QCoro::waitFor(lab.getLaboratoryVisitResult("v1"));
    ASSERT_TRUE(found.isSuccess);
    ASSERT_TRUE(found.result);
    ASSERT_TRUE(found.result->visit);
    EXPECT_EQ(found.result->visit->id, "v1");
    ASSERT_EQ(found.result->specimens.size(), 1u);
    EXPECT_EQ(found.result->specimens[0].confirmedUserId, "u1");
    ASSERT_TRUE(found.result->idsMapResponse);
    EXPECT_EQ(found.result->idsMapResponse->practitioners.at("u1")["fullName"], "Bold");
    // The u1 is the confirming user. The collector and the analyst are both missing and share a
    // single empty id.
    EXPECT_EQ(entityMapBodies().at(0)["practitionerIds"], Json::parse(R"(["u1",""])"));

    // Without the entity map the results still come, with no map.
    stub->on("POST", kEntityMapPath, StubReply::json("{}", 503));
    // The second request is an addition: its 503 must not turn a result that was read into a
    // failure, so callers have to check the map before using it.
    const auto withoutPeople = QCoro::waitFor(lab.getLaboratoryVisitResult("v1"));
    EXPECT_TRUE(withoutPeople.isSuccess);
    ASSERT_TRUE(withoutPeople.result);
    EXPECT_FALSE(withoutPeople.result->idsMapResponse);
}

// Only the last case is a refusal by the server. The others arrive with status 200 and fail while
// being read.
TEST_F(LabRepoTest, ResultRepliesThatCannotBeReadFail) {
    struct Case {
        const char* name;
        StubReply reply;
        // The status the caller sees. It stays 200 for an unreadable reply, so isSuccess has to be
        // checked and not the status code.
        int status;
    };
    const std::vector<Case> cases{
        {"empty text", StubReply::json(""), 200},
        {"not JSON", StubReply::json("<html>"), 200},
        {"a list", StubReply::json("[1]"), 200},
        {"specimens not a list", StubReply::json(R"({"specimens":{}})"), 200},
        {"server failure", StubReply::json(R"({"message":"no"})", 500), 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the entity map count at the end of the loop limited to this case.
        stub->clearRequests();
        stub->on("POST", "/laboratory/visits/result_withids", c.reply);
        CreateBodyResultWithIds body;
        const auto found = QCoro::waitFor(lab.getResultWithIds(body));
        EXPECT_FALSE(found.isSuccess);
        EXPECT_FALSE(found.result);
        EXPECT_EQ(found.statusCode, c.status);
        // A result that could not be read has no ids to gather, so no second request may follow.
        EXPECT_TRUE(entityMapBodies().empty());
    }
}

// The period call reads a list of visit results and asks for their people together, not once per
// visit.
TEST_F(LabRepoTest, PeriodResultsShareOneEntityMap) {
    stub->on("POST", "/laboratory/visits/result-by-date", StubReply::json(R"([
        {"visit":{"id":"v1","specialityId":"sp1"},"specimens":[{"id":"s1","collectedUserId":"u1"}]},
        {"visit":{"id":"v2","specialityId":"sp2"},"specimens":[]},
        {"visit":{"id":"v3","specialityId":"sp1"}}])"));
    stub->on("POST", kEntityMapPath, StubReply::json(R"({"specialities":{"sp1":{"name":"A"},"sp2":{"name":"B"}}})"));
    CreateBodyResultByDate body(DateTime::local(2026, 1, 1), DateTime::local(2026, 1, 31));
    const auto results = QCoro::waitFor(lab.resultByDate(body));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2].visit->id, "v3");
    // The third result has no specimens key and reads as an empty list, just as the second one's
    // explicit [] does.
    EXPECT_TRUE(results[2].specimens.empty());
    ASSERT_TRUE(results[0].idsMapResponse);
    // Every result carries the same map, so a caller can take any one of them and look up people
    // from the whole period.
    EXPECT_EQ(results[0].idsMapResponse, results[1].idsMapResponse);
    EXPECT_EQ(results[0].idsMapResponse, results[2].idsMapResponse);
    const auto bodies = entityMapBodies();
    ASSERT_EQ(bodies.size(), 1u);
    // Visits one and three both name sp1, which is asked for once, in the order of first
    // appearance.
    EXPECT_EQ(bodies[0]["specialityIds"], Json::parse(R"(["sp1","sp2"])"));
    EXPECT_TRUE(Json::parse(stub->requestsTo("POST", "/laboratory/visits/result-by-date").at(0).body)["status"].is_null());

    // A paged wrapper is not accepted where a bare list is due. In the last text one specimen has
    // a number as id, and that fails the entire list, since this call has no way to report a
    // record left out.
    for (const char* wrong : {R"({"data":[]})", "not json", R"([{"specimens":[{"id":5}]}])"}) {
        stub->on("POST", "/laboratory/visits/result-by-date", StubReply::json(wrong));
        EXPECT_TRUE(QCoro::waitFor(lab.resultByDate(body)).empty()) << wrong;
    }
    stub->on("POST", "/laboratory/visits/result-by-date", StubReply::json("{}", 500));
    EXPECT_TRUE(QCoro::waitFor(lab.resultByDate(body)).empty());
    // None of the failures above may raise a toast: the caller sees an empty list and nothing
    // else.
    EXPECT_TRUE(toasts.entries.empty());
}

TEST_F(LabRepoTest, BareListRepliesAndTheirFailures) {
    // Used for both bulk updates, since the repository passes the map on without looking at which
    // one it describes.
    const Json map = Json::parse(R"({"analyzeId":"a1","params":{"k":{"nameMn":"HGB"}}})");
    stub->on("POST", "/laboratory/analyze/params/bulk-update", StubReply::json(R"([{"id":"p1"},{"id":"p2"}])"));
    const auto params = QCoro::waitFor(lab.paramsBulkUpdate(map));
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[1].toJson()["id"], "p2");
    // The call also logs its name and the map in a form without quotes, and this text is matched
    // exactly.
    EXPECT_TRUE(printed("paramsBulkUpdate: {analyzeId: a1, params: {k: {nameMn: HGB}}}"));

    stub->on("POST", "/laboratory/analyze/params/bulk-update", StubReply::json(R"({"message":"Locked analysis"})", 400));
    // A refusal gives an empty list, the same value as an update that returned no records. The
    // toast is what tells the user of the failure.
    EXPECT_TRUE(QCoro::waitFor(lab.paramsBulkUpdate(map)).empty());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    // The description is the server's own message, not a fixed text.
    EXPECT_EQ(toasts.entries[0].description, "Locked analysis");

    // Removes the parameter update's toast, so the emptiness checked below covers the reference
    // update and the detail call.
    toasts.entries.clear();
    stub->on("POST", "/laboratory/analyze/references/bulk-update", StubReply::json(R"({"message":"no"})", 500));
    EXPECT_TRUE(QCoro::waitFor(lab.referenceBulkUpdate(map)).empty());
    stub->on("POST", "/laboratory/visits/analyses_types", StubReply::json(R"({"message":"no"})", 500));
    CreateBodyLabTypes types(DateTime::local(2026, 3, 4), DateTime::local(2026, 3, 4));
    EXPECT_TRUE(QCoro::waitFor(lab.getDetails(types)).empty());
    EXPECT_TRUE(toasts.entries.empty()) << "only the parameter update shows its failure";

    // A paged wrapper, an empty body and a list whose item is not an object: all three arrive with
    // a success status and still give an empty list.
    for (const char* wrong : {R"({"data":[{"id":"x"}]})", "", "[1]"}) {
        stub->on("POST", "/laboratory/analyze/references/bulk-update", StubReply::json(wrong));
        EXPECT_TRUE(QCoro::waitFor(lab.referenceBulkUpdate(map)).empty()) << wrong;
    }
}

// The server sends a bare array, but the call hands it back as a page, with the rows under
// result->data.
TEST_F(LabRepoTest, PatientMatrixReadsABareList) {
    stub->on("GET", "/laboratory/visits/get-matrix/p1",
             StubReply::json(R"([{"id":"a1","nameMn":"Глюкоз","result":"5.4"},{"id":"a1","result":"6.1"}])"));
    const auto matrix = QCoro::waitFor(lab.getLabPatientMatrix("p1"));
    ASSERT_TRUE(matrix.isSuccess);
    // Both rows have the id a1 and both are kept: the id is not treated as a unique key, so a test
    // done twice shows twice.
    ASSERT_EQ(matrix.result->data.size(), 2u);
    EXPECT_EQ(matrix.result->data[1].result, "6.1");
}

TEST_F(LabRepoTest, NewOrdersGiveNoResultEvenWhenTheServerSendsThem) {
    stub->on("POST", "/laboratory/main_order/many-input", StubReply::json(R"([{"id":"o1"},{"id":"o2"}])"));
    // An order with no fields set is enough here, because the test is about the reply.
    const auto created = QCoro::waitFor(lab.createLabOrder(CreateBodyLabOrder()));
    EXPECT_TRUE(created.isSuccess);
    // The two records in the reply are not passed on. A caller that needs the new orders has to
    // search for them.
    EXPECT_FALSE(created.result);
}

// The search reply carries ids alone. By default the repository asks the entity map for them and
// fills in the creator and the patient; a second argument of false skips that step.
TEST_F(LabRepoTest, OrderSearchJoinsEntitiesUnlessAskedNot) {
    stub->on("POST", "/laboratory/main_order/search",
             StubReply::json(R"({"data":[{"id":"o1","creatorUserId":"d1","patientId":"p1"}]})"));
    stub->on("POST", kEntityMapPath, StubReply::json(R"({"practitioners":{"d1":{"id":"d1","fullName":"Dr. Bat"}},)"
                                                     R"("patients":{"p1":{"id":"p1","firstName":"Saraa"}}})"));
    const auto joined = QCoro::waitFor(lab.searchLabMainOrder(filter));
    ASSERT_TRUE(joined.isSuccess);
    // A reference into joined's own page, valid while joined lives.
    const LabMainOrder& order = joined.result->data.at(0);
    ASSERT_TRUE(order.creatorUser && order.patient);
    // The creator is found under practitioners by creatorUserId d1, and the patient under patients
    // by patientId p1. The creator stays a JSON-like map, while the patient is a typed record.
    EXPECT_EQ(order.creatorUser->at("fullName"), "Dr. Bat");
    EXPECT_EQ(order.patient->firstName, "Saraa");
    // The joined patient is also written out, so an order saved or logged after a join differs
    // from the one the server sent.
    EXPECT_EQ(order.toJson()["patient"]["firstName"], "Saraa");
    EXPECT_EQ(entityMapBodies().size(), 1u);

    // The joined search asked for the map once. Without the clear, the zero expected at the end
    // could not hold.
    stub->clearRequests();
    const auto asSent = QCoro::waitFor(lab.searchLabMainOrder(filter, false));
    ASSERT_TRUE(asSent.isSuccess);
    const LabMainOrder& plain = asSent.result->data.at(0);
    EXPECT_FALSE(plain.creatorUser);
    EXPECT_FALSE(plain.patient);
    EXPECT_FALSE(plain.toJson().contains("patient"));
    EXPECT_TRUE(entityMapBodies().empty());
}

// The visit list, the analysis catalogue and the makers come back as typed records; a value of
// another kind fails the reply.
TEST_F(LabRepoTest, CatalogueAndVisitRepliesReadIntoTheirRecords) {
    // Each catalogue gets its own reply, so a record read from the wrong path would show in the
    // values below.
    stub->on("POST", "/laboratory/visits/search",
             StubReply::json(R"({"data":[{"id":"v1","visitId":"v1","statusId":"PAID","urgent":true,)"
                             R"("ward":{"id":"w1","name":"Ward 2"}}],"totalCount":1,"totalPage":1})"));
    stub->on("POST", "/laboratory/analyze/search",
             StubReply::json(R"({"data":[{"id":"a1","nameMn":"Глюкоз","usage":"2.5","mainType":"GENERAL",)"
                             R"("refs":[{"id":"r1","low":3.9,"high":6.1}]}],"totalCount":1,"totalPage":1})"));
    stub->on("POST", "/laboratory/make/search",
             StubReply::json(R"({"data":[{"id":"m1","name":"Roche"}],"totalCount":1,"totalPage":1})"));
    // The visit search is a static call on PmsApi and not on the repository, but it uses the same
    // filter and stub.
    const auto visits = QCoro::waitFor(PmsApi::searchLabVisits(filter));
    ASSERT_TRUE(visits.isSuccess && visits.result);
    const LabVisit& row = visits.result->data.at(0);
    EXPECT_EQ(row.statusId, "PAID");
    EXPECT_EQ(row.ward->name, "Ward 2");
    // A record the reply did not contain is left out on writing, not written as null.
    EXPECT_FALSE(row.toJson().contains("patient"));
    const auto analyses = QCoro::waitFor(lab.searchLabTestAnalyze(filter));
    ASSERT_TRUE(analyses.isSuccess && analyses.result);
    const LabAnalyze& analysis = analyses.result->data.at(0);
    // The server sent the usage as the text "2.5" and it is read as a number, so this field
    // accepts text where the strict number fields of other records refuse it.
    EXPECT_EQ(analysis.usage, 2.5);
    ASSERT_EQ(analysis.refs.size(), 1u);
    EXPECT_EQ(analysis.refs[0].high, 6.1);
    const auto makers = QCoro::waitFor(lab.searchLabTestMaker(filter));
    ASSERT_TRUE(makers.isSuccess && makers.result);
    // The reply has no equipments key, and that reads as "not given" and not as an empty list.
    EXPECT_FALSE(makers.result->data.at(0).equipments);
    for (const char* path : {"/laboratory/visits/search", "/laboratory/analyze/search", "/laboratory/make/search"}) {
        const auto sent = stub->requestsTo("POST", path);
        ASSERT_EQ(sent.size(), 1u) << path;
        // The filter must arrive as it was built, with no term or range added on the way.
        EXPECT_EQ(Json::parse(sent[0].body), filter.toJson()) << path;
    }

    // A record that does not read is left out of its page; the page keeps the others.
    stub->on("POST", "/laboratory/analyze/search",
             StubReply::json(R"({"data":[{"id":"a1","refs":[{"low":3.9}]},{"id":"a2"}],"totalCount":2,"totalPage":1})"));
    // The range of a1 has a low but no id, and that one gap makes the whole of a1 unreadable. The
    // reply still succeeds with a2 alone.
    const auto analyzes = QCoro::waitFor(lab.searchLabTestAnalyze(filter));
    ASSERT_TRUE(analyzes.isSuccess && analyzes.result) << "a range without its id";
    ASSERT_EQ(analyzes.result->data.size(), 1u);
    EXPECT_EQ(analyzes.result->data[0].id, "a2");
    // The number of dropped records is reported with the page, so a caller can tell a short page
    // from an incomplete one.
    EXPECT_EQ(analyzes.result->leftOut.count, 1);
    // The text "yes" under urgent is not a boolean, so the only visit is dropped. The page still
    // succeeds with no rows and one left out, which differs from the period results, where one bad
    // record empties the list.
    stub->on("POST", "/laboratory/visits/search", StubReply::json(R"({"data":[{"id":"v1","urgent":"yes"}]})"));
    const auto unreadVisits = QCoro::waitFor(PmsApi::searchLabVisits(filter));
    ASSERT_TRUE(unreadVisits.isSuccess && unreadVisits.result);
    EXPECT_TRUE(unreadVisits.result->data.empty());
    EXPECT_EQ(unreadVisits.result->leftOut.count, 1);
}

// An empty id would leave a path that ends at the collection, such as "/laboratory/analyze/",
// which is where other calls post new records. The repository therefore fails the call itself.
TEST_F(LabRepoTest, EmptyIdsNeverReachTheServer) {
    const DeleteBody del("x");
    EXPECT_FALSE(QCoro::waitFor(lab.deleteLabOrder("", del)).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(lab.deleteLabTestAnalyze("", del)).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(lab.getLabTestAnalyze("")).isSuccess);
    EXPECT_FALSE(QCoro::waitFor(lab.sendSms("")).isSuccess);
    const auto results = QCoro::waitFor(lab.getLaboratoryVisitResult(""));
    EXPECT_FALSE(results.isSuccess);
    EXPECT_FALSE(QCoro::waitFor(lab.getLabPatientMatrix("")).isSuccess);
    // A failed outcome could also come from a request that went wrong, so the zero count is what
    // proves that the six calls sent nothing.
    EXPECT_EQ(stub->requestCount(), 0u);
}

} // namespace
