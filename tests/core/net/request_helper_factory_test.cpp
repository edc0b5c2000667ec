// The shared builders and calls against the loopback stub: what crosses the wire and how the
// reply is read.
#include <algorithm>

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/net/pms_api.h"
#include "core/net/request_helper_factory.h"
#include "core/appointment/appointment_endpoints.h"
#include "core/billing/billing_endpoints.h"
#include "core/billing/billing_records.h"
#include "core/blood_bank/blood_bank_endpoints.h"
#include "core/diet/diet_endpoints.h"
#include "core/directory/directory_endpoints.h"
#include "core/directory/registry_records.h"
#include "core/directory/service.h"
#include "core/lab/lab_endpoints.h"
#include "core/orders/order_records.h"
#include "core/orders/orders_endpoints.h"
#include "core/patient/patient_endpoints.h"
#include "core/reception/reception_endpoints.h"
#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/net/ids_map.h"
#include "core/appointment/appointment_bodies.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/diet/diet_bodies.h"
#include "core/lab/lab_bodies.h"
#include "core/patient/patient_bodies.h"
#include "core/templates/template_bodies.h"
#include "core/diet/diet_records.h"
#include "core/lab/lab_records.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/patient/patient.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/orders/solr_response.h"
#include "core/blood_bank/blood_bank_records.h"
#include "core/blood_bank/blood_request.h"
#include "core/base/base_audit.h"
#include "core/reception/visit.h"
#include "support/request_table.h"
#include "support/server_fixture.h"
#include "core/base/date_time.h"
#include "core/store/env.h"

using namespace his;
using his::test::StubReply;

namespace {

// Checks request builders and API calls by sending them to a loopback stub and comparing what
// arrived with a table. A test fills a list of Row values and hands it to check, which scripts the
// stub, runs the row's call, and compares method, path, query and body, then whether a result was
// read. Calls of different reply types fit one table because sentOne and sentPage reduce them to a
// Sent. Tests that need no server set the base address through Env and inspect the built URL, and
// the last ones script replies by hand to see how errors and odd shapes are read.
constexpr const char* kSolrEmpty = R"({"response":{"numFound":0,"start":0,"numFoundExact":true,"docs":[]}})";
// Has one document, where the reply above has none. Rows use either to show that a Solr answer is
// read whether or not it found something.
constexpr const char* kSolrReply = R"({"response":{"numFound":1,"start":0,"numFoundExact":true,"docs":[{"id":"A01"}]}})";

// The outcome of a call with its reply type removed, so that rows for patients, pages and Solr
// answers can share one std::function signature.
struct Sent {
    bool success = false;
    // Kept apart from success because a call may succeed and still hand back no record, as the
    // delete rows expect.
    bool hasResult = false;
    std::size_t items = 0;
};

// Runs the event loop until the task is done, then keeps just the flags. The task is move-only, so
// it comes by value and is moved into waitFor. T is deduced from the call, which lets a table row
// leave the record type out.
template <class T> Sent sentOne(QCoro::Task<ResponseHelper<T>> task) {
    const auto r = QCoro::waitFor(std::move(task));
    return {r.isSuccess, r.result.has_value(), 0};
}
// The page form of sentOne, for calls whose result is a ListResponse. The result is looked into
// only when it is present, since a failed call leaves the optional empty.
template <class T> Sent sentPage(QCoro::Task<ResponseHelper<ListResponse<T>>> task) {
    const auto r = QCoro::waitFor(std::move(task));
    return {r.isSuccess, r.result.has_value(), r.result ? r.result->data.size() : 0};
}

// One line of a test table: the request a call must produce, the reply it gets, and the call
// itself. Rows are filled by position, so a new field in the middle or a changed order means
// editing each table below.
struct Row {
    const char* name;
    const char* verb;
    const char* path;
    // Values are already decoded when they are joined, so a single parameter with the value a&b is
    // written here as name=a&b. The exact escaping is checked by the URL tests instead.
    std::string query;             // decoded "k=v", empty for none
    // An empty object is not the same as nothing here: Json::object() demands a body that parses
    // to {}, while std::nullopt demands zero bytes.
    std::optional<Json> body;      // nothing: no body sent
    std::string reply;
    // Independent of success, which check demands of each row. A row with false here says that the
    // call succeeds without a parsed result.
    bool wantResult;               // a record or page was read
    // Run by check after the stub has been scripted, so building a table sends nothing. The
    // lambdas may capture locals of the test by reference because check runs them before it
    // returns.
    std::function<Sent()> call;
};

// Fixture for the table tests and for some of the scripted reply tests. It adds one shared filter
// and the table runner to the server fixture, whose stub answers the calls.
class RequestHelperFactoryTest : public test::ServerFixture {
protected:
    // Left at its defaults by the table tests. They take its JSON once as the expected body and
    // pass the same object to the builders, so changing it between those two steps would make the
    // search rows fail.
    BaseFilter filter;
    // Plays the rows in order against the stub. A mismatch in one row is reported and the run goes
    // on, but a failed ASSERT returns from this function, so the rows after it are not tried.
    void check(const std::vector<Row>& rows) {
        for (const auto& row : rows) {
            // Adds the row's name to failures reported in this pass of the loop; without it they
            // would all point at the same few lines here.
            SCOPED_TRACE(row.name);
            // Must come before the call: the checks look at the first recorded request, which
            // would otherwise be the one of the previous row.
            stub->clearRequests();
            const std::string reply = row.reply;
            // Answers whatever path is asked for, so a builder with a wrong address shows up as a
            // path mismatch below and not as a failed call. The handler holds its own copy of the
            // reply text and so does not depend on the row staying alive.
            stub->onAny([reply](const test::RecordedRequest&) { return StubReply::json(reply); });
            const Sent sent = row.call();
            const auto seen = stub->requests();
            // Guards the front() below, which is undefined on an empty list. No request is
            // recorded if, for example, a call gives up before it sends.
            ASSERT_FALSE(seen.empty());
            // Only the first request is compared, so a further request made by the same call would
            // not be noticed by this table.
            const auto& r = seen.front();
            EXPECT_EQ(r.method, row.verb);
            EXPECT_EQ(r.path, row.path);
            std::string query;
            // Joins the recorded parameters in the order the stub lists them, for example q=*:*
            // for one parameter, with & between several. Without parameters the text stays empty,
            // which is how a row says that it expects no query.
            for (const auto& [k, v] : r.params) query += (query.empty() ? "" : "&") + k + "=" + v;
            EXPECT_EQ(query, row.query);
            if (row.body) {
                // Parsing an empty text would throw, so a missing body stops here with a clear
                // failure.
                ASSERT_FALSE(r.body.empty());
                // Both sides are compared as JSON values, so spacing in the sent text does not
                // matter, while a missing, extra or changed key does.
                EXPECT_EQ(Json::parse(r.body), *row.body);
            } else {
                // A row without a body also forbids an empty object: {} sent with a GET would fail
                // here.
                EXPECT_EQ(r.body, "");
            }
            // Holds for the whole table, so replies that must be refused cannot be put in a row;
            // they have tests of their own further down.
            EXPECT_TRUE(sent.success);
            EXPECT_EQ(sent.hasResult, row.wantResult);
        }
    }
};

// Covers the calls that take a ready address, the audit and enum reads, and the patient and merge
// request builders.
TEST_F(RequestHelperFactoryTest, GenericAndPatientBuilders) {
    CreateBodyIdsMap idsMap;
    CreateBodyRegister reg;
    reg.registerNumber = "УБ99";
    AuthCreatePasswordCreateBody password;
    password.code = "4821";
    password.pass = "Secret12";
    // Computed once for the search rows. Their bodies must equal the filter's own JSON, with
    // nothing added or dropped by the builder.
    const Json f = filter.toJson();
    // The body expected for DeleteBody("dup"): the reason under its key and nothing else.
    const Json reason = Json::parse(R"({"reason":"dup"})");
    // createRequest and updateRequest get a record back and still give no result, so their rows
    // want false. The "a":"" in the update must arrive, which shows that empty texts are not
    // stripped on this way. BASE_URL at the start of an address is swapped for the stub's address,
    // leaving /main/x as the path. getEnums without a name sends the literal text null. The id p/1
    // reads as two path segments here because the stub's path is compared in decoded form. The
    // status changes are PUTs with no body at all.
    check({
        {"createRequest", "POST", "/main/x", "", Json::object(), test::kOneRecordReply, false,
         [] { return sentOne(PmsApi::createRequest("BASE_URL/main/x", Json::object())); }},
        {"updateRequest", "PUT", "/main/x/1", "", Json::parse(R"({"a":""})"), test::kOneRecordReply, false,
         [] { return sentOne(PmsApi::updateRequest("BASE_URL/main/x/1", Json::parse(R"({"a":""})"))); }},
        {"getSolr", "GET", "/solr/core/select", "q=*:*", std::nullopt, kSolrReply, false,
         [] { return sentOne(PmsApi::getSolr("BASE_URL/solr/core/select?q=*:*")); }},
        {"searchAudit", "GET", "/main/visit-audit/entity/audit/v1", "", std::nullopt,
         R"({"data":[[{"a":1},{"id":1,"timestamp":1},"MOD"]],"totalCount":1})", true,
         [] { return sentOne(PmsApi::searchAudit("main/visit-audit/entity/audit/v1")); }},
        {"getEnums", "GET", "/main/app/enums", "name=null", std::nullopt, "{}", true,
         [] { return sentOne(PmsApi::getEnums()); }},
        {"getEnums named", "GET", "/main/app/enums", "name=a&b", std::nullopt, "{}", true,
         [] { return sentOne(PmsApi::getEnums("a&b")); }},
        {"checkPatientEMD", "GET", "/main/patient/check-emd/N1", "", std::nullopt, "true", false,
         [] { return sentOne(Crud::request(RequestHelperFactory::checkPatientEMD("N1"))); }},
        {"inactivePatient", "PUT", "/main/patient/p1/inactive", "", std::nullopt, test::kOneRecordReply, true,
         [] { return sentOne(Crud::request(RequestHelperFactory::inactivePatient("p1"))); }},
        {"activePatient", "PUT", "/main/patient/p1/active", "", std::nullopt, test::kOneRecordReply, true,
         [] { return sentOne(Crud::request(RequestHelperFactory::activePatient("p1"))); }},
        {"getPatient", "GET", "/main/patient/p/1", "", std::nullopt, test::kOneRecordReply, true,
         [] { return sentOne(Crud::request(RequestHelperFactory::getPatient("p/1"))); }},
        {"searchConsentForm", "POST", "/main/consent-form/search", "", f, test::kOnePageReply, true,
         [this] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchConsentForm(filter))); }},
        {"searchPatient", "POST", "/main/patient/search", "", f, test::kOnePageReply, true,
         [this] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchPatient(filter))); }},
        {"postRegister", "POST", "/main/patient/check-register-number", "", reg.toJson(), test::kOneRecordReply, true,
         [&reg] { return sentOne(Crud::request(RequestHelperFactory::postRegister(reg))); }},
        {"searchMergeRequest", "POST", "/main/patient-merge-request/search", "", f, test::kOnePageReply, true,
         [this] { return sentPage(PmsApi::searchMergeRequest(filter)); }},
        {"deletePatient", "DELETE", "/main/patient/p1", "", reason, "{}", false,
         [] { return sentOne(Crud::request(RequestHelperFactory::deletePatient("p1", DeleteBody("dup")))); }},
        {"approveMergeRequest", "PUT", "/main/patient-merge-request/m1/approved", "", std::nullopt, test::kOneRecordReply, true,
         [] { return sentOne(Crud::request(RequestHelperFactory::approveMergeRequest("m1"))); }},
        {"deleteMergeRequest", "DELETE", "/main/patient-merge-request/m1", "", reason, "{}", false,
         [] { return sentOne(Crud::request(RequestHelperFactory::deleteMergeRequest("m1", DeleteBody("dup")))); }},
        {"patientAuthCreatePassword", "POST", "/main/patient/auth/password", "", password.toJson(), "{}", false,
         [&password] { return sentOne(PmsApi::patientAuthCreatePassword(password)); }},
    });
}

// Covers directory, laboratory, Solr, elastic and billing calls. Most laboratory writes spell out
// their expected JSON by hand, so a change in how those bodies are written is caught here.
TEST_F(RequestHelperFactoryTest, ReferenceLabIndexAndBillingBuilders) {
    const Json f = filter.toJson();
    // Left empty and used by two rows, confirm and retest, which send the same body to different
    // addresses.
    CreateBodyConfirmResult confirm;
    CreateBodyCollect collect;
    // The leading $ is part of the value and must reach the server unchanged, as the expected JSON
    // in the table shows.
    collect.type = "$received";
    collect.specimenIds = {"s1", "s2"};
    CreateBodyInputResult input;
    LabResults entered;
    // Just the id and the result are set. The expected row is {"id":"a1","result":""}, so fields
    // that were not set must stay out of the JSON while the empty result must stay in.
    entered.id = "a1";
    entered.result = "";
    // The list holds a copy, so entered has to be complete before this line; a later change to it
    // would not be sent.
    input.results = {entered};
    input.specimenId = "s1";
    UpdateLabNote note;
    // The key on the wire has this same spelling, specimendId, in both the note and the barcode
    // body, whereas the input body uses specimenId. Bringing the spellings into line would change
    // the request and fail the rows below.
    note.specimendId = "s1";
    // Set to an empty text on purpose of the check: the body must carry "action":"" and not leave
    // the key out.
    note.action = "";
    note.note = "hemolysed";
    UpdateLabBarcode barcode;
    barcode.specimendId = "s1";
    // Holds a space and a slash to show that a body value is sent as typed, with none of the
    // escaping that a path needs.
    barcode.barcode = "B 01/2";
    // The appointment count is asked for 23:30 local time and must name that local day,
    // 2026-03-04; west of UTC, a day taken from the UTC time would be the 5th. Two ids become
    // q=id:(A01 B02), and an empty list still sends a query, id:(), instead of skipping the call.
    // A Solr answer without documents counts as a result, so the getHsSubType row wants true.
    // getInvoicePayment without an id asks for the bare /billing/invoice/ address, and the space
    // in "po 1" is shown decoded.
    check({
        {"searchAgency", "POST", "/main/insurance/search", "", f, test::kOnePageReply, true, [this] { return sentPage(PmsApi::searchAgency(filter)); }},
        {"searchSpeciality", "POST", "/main/speciality/search", "", f, test::kOnePageReply, true, [this] { return sentPage(PmsApi::searchSpeciality(filter)); }},
        {"searchLocation", "POST", "/main/location/search", "", f, test::kOnePageReply, true, [this] { return sentPage(PmsApi::searchLocation(filter)); }},
        {"getLocation", "GET", "/main/location/l1", "", std::nullopt, test::kOneRecordReply, true, [] { return sentOne(PmsApi::getLocation("l1")); }},
        {"searchOrganization", "POST", "/main/organization/search", "", f, test::kOnePageReply, true, [this] { return sentPage(PmsApi::searchOrganization(filter)); }},
        {"searchEquipment", "POST", "/main/equipment/search", "", f, R"({"data":[{"id":"r1","voided":false}],"totalCount":1,"totalPage":1})", true, [this] { return sentPage(PmsApi::searchEquipment(filter)); }},
        {"searchOrderDetails", "POST", "/main/order-detail/search", "", f, test::kOnePageReply, true, [this] { return sentPage(PmsApi::searchOrderDetails(filter)); }},
        {"getSpecialtyById", "GET", "/main/speciality/s1", "", std::nullopt, test::kOneRecordReply, true, [] { return sentOne(PmsApi::getSpecialtyById("s1")); }},
        {"getDailyAppointmentPatientCount", "GET", "/appointment/dashboard/daily-appointment-patient-count/2026-03-04", "",
         std::nullopt, "{}", true, [] { return sentOne(PmsApi::getDailyAppointmentPatientCount(DateTime::local(2026, 3, 4, 23, 30))); }},
        {"getVisitDetail", "GET", "/main/visit/v1", "", std::nullopt, test::kOneRecordReply, true, [] { return sentOne(PmsApi::getVisitDetail("v1")); }},
        {"analyzeVisitDetail", "GET", "/laboratory/visits/analyze-parameters/a/b", "", std::nullopt, test::kOnePageReply, true,
         [] { return sentPage(PmsApi::analyzeVisitDetail("a", "b")); }},
        {"specimenDetail", "GET", "/laboratory/specimen/detail/s1", "", std::nullopt, test::kOnePageReply, true, [] { return sentPage(PmsApi::specimenDetail("s1")); }},
        {"analyzeDetail", "GET", "/laboratory/visits/analyzes/a1", "", std::nullopt, test::kOnePageReply, true, [] { return sentPage(PmsApi::analyzeDetail("a1")); }},
        {"searchLabVisits", "POST", "/laboratory/visits/search", "", f, test::kOnePageReply, true, [this] { return sentPage(PmsApi::searchLabVisits(filter)); }},
        {"confirmLabResult", "POST", "/laboratory/specimen/confirm-result", "", confirm.toJson(), "{}", true,
         [&confirm] { return sentOne(PmsApi::confirmLabResult(confirm)); }},
        // The flat laboratory writes go out whole: empty texts and nulls stay.
        {"createNewCollect", "POST", "/laboratory/specimen/collect-receive-multiple", "",
         Json::parse(R"({"type":"$received","specimenIds":["s1","s2"]})"), R"({"action":"ok","message":"Received"})", true,
         [&collect] { return sentOne(PmsApi::createNewCollect(collect)); }},
        {"inputLabResult", "POST", "/laboratory/specimen/input-result", "",
         Json::parse(R"({"results":[{"id":"a1","result":""}],"specimenId":"s1"})"), "{}", true,
         [&input] { return sentOne(PmsApi::inputLabResult(input)); }},
        {"updateLabNote", "POST", "/laboratory/specimen/set-note", "",
         Json::parse(R"({"specimendId":"s1","action":"","note":"hemolysed"})"), "{}", true,
         [&note] { return sentOne(PmsApi::updateLabNote(note)); }},
        {"updateLabBarcode", "POST", "/laboratory/specimen/change-barcode", "",
         Json::parse(R"({"specimendId":"s1","barcode":"B 01/2"})"), "{}", true,
         [&barcode] { return sentOne(PmsApi::updateLabBarcode(barcode)); }},
        {"retestLabResult", "POST", "/laboratory/specimen/retest-result", "", confirm.toJson(), "{}", true,
         [&confirm] { return sentOne(PmsApi::retestLabResult(confirm)); }},
        {"getLabResult", "POST", "/laboratory/result_value/search", "", f, test::kOnePageReply, true, [this] { return sentPage(PmsApi::getLabResult(filter)); }},
        {"searchICD10ByIds", "GET", "/solr/ICDALL/select", "q=id:(A01 B02)", std::nullopt, kSolrReply, true,
         [] { return sentOne(PmsApi::searchICD10ByIds({"A01", "B02"})); }},
        {"searchICD10ByIds none", "GET", "/solr/ICDALL/select", "q=id:()", std::nullopt, kSolrReply, true,
         [] { return sentOne(PmsApi::searchICD10ByIds({})); }},
        {"getHsSubType", "GET", "/solr/HS/select", "q=*", std::nullopt, kSolrEmpty, true, [] { return sentOne(PmsApi::getHsSubType("/HS/select?q=*")); }},
        {"getDrgDiagnose", "GET", "/solr/DRG/select", "q=*", std::nullopt, kSolrReply, true, [] { return sentOne(PmsApi::getDrgDiagnose("/DRG/select?q=*")); }},
        {"searchElasticSpecialty", "POST", "/elastic/organization/search", "", f, test::kOnePageReply, true,
         [this] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchElasticSpecialty(filter))); }},
        {"searchGeneral", "POST", "/elastic/general/search-general", "", f, test::kOnePageReply, true,
         [this] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchGeneral(filter))); }},
        {"searchElasticGeneral", "POST", "/elastic/general/search", "", f, test::kOnePageReply, true,
         [this] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchElasticGeneral(filter))); }},
        {"searchElasticPatient", "POST", "/elastic/patient/search", "", f, test::kOnePageReply, true,
         [this] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchElasticPatient(filter))); }},
        {"searchInsuranceAgency", "POST", "/main/insurance/search", "", f, test::kOnePageReply, true,
         [this] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchInsuranceAgency(filter))); }},
        {"findFirstByPaymentId", "GET", "/billing/payment/pay1", "", std::nullopt, test::kOneRecordReply, true, [] { return sentOne(PmsApi::findFirstByPaymentId("pay1")); }},
        {"getInvoicePayment", "GET", "/billing/invoice/", "", std::nullopt, test::kOneRecordReply, true, [] { return sentOne(PmsApi::getInvoicePayment()); }},
        {"searchInvoice", "POST", "/billing/invoice/search", "", f, test::kOnePageReply, true, [this] { return sentPage(PmsApi::searchInvoice(filter)); }},
        {"searchRefund", "POST", "/billing/refund/search", "", f, test::kOnePageReply, true,
         [this] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchRefund(filter))); }},
        {"findByPaymentOrderId", "GET", "/billing/payment-order/po 1", "", std::nullopt, test::kOneRecordReply, true,
         [] { return sentOne(send(RequestHelperFactory::findByPaymentOrderId("po 1"))); }},
        {"searchPaymentOrder", "POST", "/billing/payment-order/search", "", f, test::kOnePageReply, true,
         [this] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchPaymentOrder(filter))); }},
    });
}

// Covers the diet builders. Where a body type is built with its defaults, the expected side is
// another default object's JSON, so the row proves that the builder passes the body on, not which
// keys the body holds.
TEST_F(RequestHelperFactoryTest, DietBuilders) {
    const Json f = filter.toJson();
    // Creating posts to the collection address with its trailing slash, while changing and
    // deleting append the id, as in /diet/food_items/x1. updateFoodItems follows the first form:
    // despite its name it is a POST without an id. The two countBy searches take free JSON instead
    // of a filter and must send {"ward":"w"} untouched. A food body is built from the same six
    // arguments on both sides, so the numbers serve just to make the two equal. Deletes answer {}
    // and must leave the result empty.
    check({
        {"updateFoodItems", "POST", "/diet/food_calendar_items/", "", CreateFoodBody().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::updateFoodItems(CreateFoodBody()))); }},
        {"searchFoodCategory", "POST", "/diet/food_category/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchFoodCategory(filter))); }},
        {"searchFoodItems", "POST", "/diet/food_items/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchFoodItems(filter))); }},
        {"searchFoodCalendar", "POST", "/diet/food_calendar_items/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchFoodCalendar(filter))); }},
        {"searchNutritionPlanCategory", "POST", "/diet/nutrition_plans/countByCategory", "", Json::parse(R"({"ward":"w"})"), test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchNutritionPlanCategory(Json::parse(R"({"ward":"w"})")))); }},
        {"searchNutritionPlanCategoryWard", "POST", "/diet/nutrition_plans/countByCategoryAndWard", "", Json::parse(R"({"ward":"w"})"), test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchNutritionPlanCategoryWard(Json::parse(R"({"ward":"w"})")))); }},
        {"searchDietaryLog", "POST", "/diet/dietary_logs/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchDietaryLog(filter))); }},
        {"getNutritionPlan", "GET", "/diet/nutrition_plans/x1", "", std::nullopt, test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::getNutritionPlan("x1"))); }},
        {"createNutritionPlan", "POST", "/diet/nutrition_plans/", "", CreateBodyNutritionPlan().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::createNutritionPlan(CreateBodyNutritionPlan()))); }},
        {"searchFeedingType", "POST", "/diet/feeding_type/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchFeedingType(filter))); }},
        {"searchDietRoom", "POST", "/diet/room/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchDietRoom(filter))); }},
        {"searchDietWard", "POST", "/diet/ward/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchDietWard(filter))); }},
        {"deleteDietFeedingType", "DELETE", "/diet/feeding_type/x1", "", Json::parse(R"({"reason":"r"})"), "{}", false, [&] { return sentOne(Crud::request(RequestHelperFactory::deleteDietFeedingType("x1", DeleteBody("r")))); }},
        {"changeDietFeedingType", "PUT", "/diet/feeding_type/x1", "", CreateBodyDietFeedingType().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::changeDietFeedingType("x1", CreateBodyDietFeedingType()))); }},
        {"addDietFeedingType", "POST", "/diet/feeding_type/", "", CreateBodyDietFeedingType().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::addDietFeedingType(CreateBodyDietFeedingType()))); }},
        {"deleteDietFood", "DELETE", "/diet/food_items/x1", "", Json::parse(R"({"reason":"r"})"), "{}", false, [&] { return sentOne(Crud::request(RequestHelperFactory::deleteDietFood("x1", DeleteBody("r")))); }},
        {"changeDietFood", "PUT", "/diet/food_items/x1", "", CreateBodyDietFood("n", "c", 1, 2, 3, 4).toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::changeDietFood("x1", CreateBodyDietFood("n", "c", 1, 2, 3, 4)))); }},
        {"addDietFood", "POST", "/diet/food_items/", "", CreateBodyDietFood("n", "c", 1, 2, 3, 4).toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::addDietFood(CreateBodyDietFood("n", "c", 1, 2, 3, 4)))); }},
        {"deleteDietFoodType", "DELETE", "/diet/food_category/x1", "", Json::parse(R"({"reason":"r"})"), "{}", false, [&] { return sentOne(Crud::request(RequestHelperFactory::deleteDietFoodType("x1", DeleteBody("r")))); }},
        {"changeDietFoodType", "PUT", "/diet/food_category/x1", "", CreateBodyDietFoodType().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::changeDietFoodType("x1", CreateBodyDietFoodType()))); }},
        {"addDietFoodType", "POST", "/diet/food_category/", "", CreateBodyDietFoodType().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::addDietFoodType(CreateBodyDietFoodType()))); }},
        {"updateNutritionPlan", "PUT", "/diet/nutrition_plans/x1", "", CreateBodyNutritionPlan().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::updateNutritionPlan("x1", CreateBodyNutritionPlan()))); }},
        {"searchNutritionPlan", "POST", "/diet/nutrition_plans/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchNutritionPlan(filter))); }},
        {"addDietaryLog", "POST", "/diet/dietary_logs/", "", CreateDietaryLogBody().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::addDietaryLog(CreateDietaryLogBody()))); }},
    });
}

// Covers the blood bank builders. As with diet, bodies are compared with the JSON of an equally
// built object, so the rows check address, verb and that the body passes through.
TEST_F(RequestHelperFactoryTest, BloodBankBuilders) {
    const Json f = filter.toJson();
    // Paths are compared letter by letter, and the server's names mix their case: BloodDonation
    // and BloodBag start with a capital, bloodOrder and bloodStock do not. Donation, donor
    // examination and blood bag rows use the voidable replies, so keep that choice when adding a
    // row for one of these records. The component count, order dash and component stat calls are
    // POSTs that read one record and not a page, which is why they go through sentOne and
    // Crud::request.
    check({
        {"searchBloodAdverse", "POST", "/main/divaveduv/bloodAdverse/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchBloodAdverse(filter))); }},
        {"updateBloodAdverse", "PUT", "/main/divaveduv/bloodAdverse/x1", "", BloodAdverse().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::updateBloodAdverse("x1", BloodAdverse()))); }},
        {"createBloodAdverse", "POST", "/main/divaveduv/bloodAdverse/", "", BloodAdverse().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::createBloodAdverse(BloodAdverse()))); }},
        {"deleteBloodAdverse", "DELETE", "/main/divaveduv/bloodAdverse/x1", "", Json::parse(R"({"reason":"r"})"), "{}", false, [&] { return sentOne(Crud::request(RequestHelperFactory::deleteBloodAdverse("x1", DeleteBody("r")))); }},
        {"searchBloodComponentCount", "POST", "/main/divaveduv/bloodStock/bloodComponentCount", "", BloodComponentSearchBody().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::searchBloodComponentCount(BloodComponentSearchBody()))); }},
        {"searchBloodOrderDash", "POST", "/main/divaveduv/bloodOrder/bloodOrderDash", "", StartEndDateBody().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::searchBloodOrderDash(StartEndDateBody()))); }},
        {"searchBloodComponentStat", "POST", "/main/divaveduv/bloodStock/bloodComponentStat", "", StartEndDateBody().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::searchBloodComponentStat(StartEndDateBody()))); }},
        {"searchBloodOrder", "POST", "/main/divaveduv/bloodOrder/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchBloodOrder(filter))); }},
        {"updateBloodOrder", "PUT", "/main/divaveduv/bloodOrder/x1", "", BloodOrder().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::updateBloodOrder("x1", BloodOrder()))); }},
        {"createBloodOrder", "POST", "/main/divaveduv/bloodOrder/", "", BloodOrder().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::createBloodOrder(BloodOrder()))); }},
        {"searchBloodDonation", "POST", "/main/divaveduv/BloodDonation/search", "", f, test::kOneVoidablePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchBloodDonation(filter))); }},
        {"deleteBloodDonation", "DELETE", "/main/divaveduv/BloodDonation/x1", "", Json::parse(R"({"reason":"r"})"), "{}", false, [&] { return sentOne(Crud::request(RequestHelperFactory::deleteBloodDonation("x1", DeleteBody("r")))); }},
        {"updateBloodDonation", "PUT", "/main/divaveduv/BloodDonation/x1", "", CreateBodyBloodDonation().toJson(), test::kOneVoidableRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::updateBloodDonation("x1", CreateBodyBloodDonation()))); }},
        {"searchDonor", "POST", "/main/divaveduv/donor/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchDonor(filter))); }},
        {"createDonor", "POST", "/main/divaveduv/donor/", "", CreateBodyDonor().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::createDonor(CreateBodyDonor()))); }},
        {"deleteDonor", "DELETE", "/main/divaveduv/donor/x1", "", Json::parse(R"({"reason":"r"})"), "{}", false, [&] { return sentOne(Crud::request(RequestHelperFactory::deleteDonor("x1", DeleteBody("r")))); }},
        {"updateDonor", "PUT", "/main/divaveduv/donor/x1", "", CreateBodyDonor().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::updateDonor("x1", CreateBodyDonor()))); }},
        {"createBloodDonorExamination", "POST", "/main/divaveduv/donorExamination/", "", BloodDonorExamination().toJson(), test::kOneVoidableRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::createBloodDonorExamination(BloodDonorExamination()))); }},
        {"searchBloodRequest", "POST", "/main/divaveduv/bloodRequest/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchBloodRequest(filter))); }},
        {"deleteBloodRequest", "DELETE", "/main/divaveduv/bloodRequest/x1", "", Json::parse(R"({"reason":"r"})"), "{}", false, [&] { return sentOne(Crud::request(RequestHelperFactory::deleteBloodRequest("x1", DeleteBody("r")))); }},
        {"updateBloodRequest", "PUT", "/main/divaveduv/bloodRequest/x1", "", CreateBodyBloodRequest().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::updateBloodRequest("x1", CreateBodyBloodRequest()))); }},
        {"createBloodStock", "POST", "/main/divaveduv/bloodStock/", "", BloodStock().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::createBloodStock(BloodStock()))); }},
        {"searchBloodStock", "POST", "/main/divaveduv/bloodStock/search", "", f, test::kOnePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchBloodStock(filter))); }},
        {"updateBloodStock", "PUT", "/main/divaveduv/bloodStock/x1", "", BloodStock().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::updateBloodStock("x1", BloodStock()))); }},
        {"searchBloodDonorExamination", "POST", "/main/divaveduv/donorExamination/search", "", f, test::kOneVoidablePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchBloodDonorExamination(filter))); }},
        {"deleteBloodDonorExamination", "DELETE", "/main/divaveduv/donorExamination/x1", "", Json::parse(R"({"reason":"r"})"), "{}", false, [&] { return sentOne(Crud::request(RequestHelperFactory::deleteBloodDonorExamination("x1", DeleteBody("r")))); }},
        {"updateBloodDonorExamination", "PUT", "/main/divaveduv/donorExamination/x1", "", BloodDonorExamination().toJson(), test::kOneVoidableRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::updateBloodDonorExamination("x1", BloodDonorExamination()))); }},
        {"createBloodDonation", "POST", "/main/divaveduv/BloodDonation/", "", CreateBodyBloodDonation().toJson(), test::kOneVoidableRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::createBloodDonation(CreateBodyBloodDonation()))); }},
        {"searchBloodBag", "POST", "/main/divaveduv/BloodBag/search", "", f, test::kOneVoidablePageReply, true, [&] { return sentPage(Crud::requestSearch(RequestHelperFactory::searchBloodBag(filter))); }},
        {"createBloodRequest", "POST", "/main/divaveduv/bloodRequest/", "", CreateBodyBloodRequest().toJson(), test::kOneRecordReply, true, [&] { return sentOne(Crud::request(RequestHelperFactory::createBloodRequest(CreateBodyBloodRequest()))); }},
    });
}

// Builds URLs without sending them, because the exact percent escapes are the point and the stub's
// records show them decoded. Ids and search words come in with characters that have a meaning in a
// URL or a Solr query.
TEST(RequestHelperFactoryUrl, TypedTextCannotChangeTheAddress) {
    // The builders read the base address from Env, which outlives this test, so the fixed address
    // has to be taken back at the end.
    Env::loadFromText("BASE_URL=https://his.example\n");
    // FullyEncoded keeps the escapes in the text. The default form of toString may decode some of
    // them, and then %2F and a real slash could not be told apart with certainty.
    const auto encoded = [](const QUrl& u) { return u.toString(QUrl::FullyEncoded).toStdString(); };
    // The slash, question mark and equals sign become %2F, %3F and %3D, so the typed text stays
    // one path segment and starts no query.
    EXPECT_EQ(encoded(RequestHelperFactory::getPatient("a/b?c=1").url), "https://his.example/main/patient/a%2Fb%3Fc%3D1");
    // The ampersand becomes %26 and the second equals sign %3D, so the query still has one
    // parameter, name, with the value x&name=y.
    EXPECT_EQ(encoded(RequestHelperFactory::getEnums("x&name=y").url), "https://his.example/main/app/enums?name=x%26name%3Dy");
    // Two escapes are applied in turn. First Solr's: the bracket in "A01)" gets a backslash,
    // giving A01\). Then the URL's: the backslash becomes %5C and the bracket %29, giving
    // A01%5C%29. The space between the two ids is a bare %20 with no %5C before it, so it still
    // separates them, and the outer brackets are bare as well. In the second id, & gets both
    // escapes, while = gets just the URL's %3D.
    EXPECT_EQ(encoded(RequestHelperFactory::searchICD10ByIds({"A01) OR id:(*", "B&x=1"}).url),
              "https://his.example/solr/ICDALL/select?q=id%3A%28A01%5C%29%5C%20OR%5C%20id%5C%3A%5C%28%5C%2A%20B%5C%26x%3D1%29");
    // An empty id would leave /main/patient/, the address of the whole collection, so the builder
    // gives an invalid URL instead.
    EXPECT_FALSE(RequestHelperFactory::getPatient("").url.isValid());
    // Dot segments would resolve to another path ("/main/patient/.." is "/main/").
    EXPECT_FALSE(RequestHelperFactory::getPatient("..").url.isValid());
    // A single dot would resolve to /main/patient/ itself, the same address that an empty id would
    // give.
    EXPECT_FALSE(RequestHelperFactory::getPatient(".").url.isValid());
    // Three dots are an ordinary name in a URL, as only one or two dots are resolved away. The
    // check must therefore match those two exactly and not refuse ids that merely consist of dots.
    EXPECT_EQ(encoded(RequestHelperFactory::getPatient("...").url), "https://his.example/main/patient/...");
    // Only the template's own placeholder is the server's address.
    EXPECT_EQ(encoded(RequestHelperFactory::getPatient("BASE_URL").url), "https://his.example/main/patient/BASE_URL");
    // The value set stays as written (the loopback stub refuses its second "?").
    EXPECT_EQ(encoded(RequestHelperFactory::getBodySite().url),
              "https://his.example/snomed/fhir/ValueSet/$expand?url=http://snomed.info/sct?fhir_vs=ecl/%3C!38866009");
    // The value set is read with a GET, and its helper has no body even though the address carries
    // a long query.
    EXPECT_FALSE(RequestHelperFactory::getBodySite().body);
    // The space and the colon each get one backslash; the doubled ones in the literal are C++
    // escapes. Without them the space would split the word in two and the colon would make "a b"
    // part of a field name.
    EXPECT_EQ(solrEscape("a b:c"), "a\\ b\\:c");
    // Tab, newline and carriage return also separate words in a Solr query, so each keeps its
    // character and gets a backslash in front.
    EXPECT_EQ(solrEscape("a\tb\nc\rd"), "a\\\tb\\\nc\\\rd");
    // Reached even after a failed check above, because EXPECT does not leave the test. An ASSERT
    // added before this line could return early and leave the fixed address in place for later
    // tests.
    Env::reset();
}

// Looks at the helper objects alone: which carry a body, and which name a box. The box name is
// optional, so a helper that names none tests as false.
TEST(RequestHelperFactoryUrl, GetsCarryNoBodyAndOnlyFourSearchesNameABox) {
    Env::loadFromText("");
    BaseFilter filter;
    EXPECT_FALSE(RequestHelperFactory::getPatient("p").body);
    // A change to one patient names the same box as the patient search, although it is a PUT and
    // not a search.
    EXPECT_EQ(RequestHelperFactory::inactivePatient("p").hiveBoxName, "patients");
    EXPECT_EQ(RequestHelperFactory::searchPatient(filter).hiveBoxName, "patients");
    EXPECT_EQ(RequestHelperFactory::searchLocation(filter).hiveBoxName, "locations");
    EXPECT_EQ(RequestHelperFactory::searchOrganization(filter).hiveBoxName, "organizations");
    // The elastic search for organizations names no box, unlike searchOrganization above, so the
    // two helpers are not interchangeable for code that uses the box name.
    EXPECT_FALSE(RequestHelperFactory::searchElasticOrganization(filter).hiveBoxName);
    // Reading one patient names no box either, while the search and the status change for patients
    // do.
    EXPECT_FALSE(RequestHelperFactory::getPatient("p").hiveBoxName);
    Env::reset();
}

// Shows how the clock reply is taken apart before the date is parsed, without a server.
TEST(PmsApiSystemDate, RepliesAreCutAndParsed) {
    struct Case {
        const char* body;
        bool parses;
    };
    // The first and last characters are cut off whatever they are. Quotes are the usual case, but
    // x...x parses just as well. Without any wrapping the cut takes real characters:
    // 2026-03-04T05:06:07Z becomes 026-03-04T05:06:07, which is no date. A lone quote and an empty
    // body are too short for both cuts and must give an empty optional, not an exception.
    for (const auto& c : {Case{R"("2026-03-04T05:06:07Z")", true}, Case{"x2026-03-04T05:06:07Zx", true},
                          Case{"2026-03-04T05:06:07Z", false}, Case{"\"", false}, Case{"", false}}) {
        // The result is tested for presence alone, and the body is printed on failure because the
        // loop has no trace of its own.
        EXPECT_EQ(PmsApi::readSystemDate(c.body).has_value(), c.parses) << c.body;
    }
    // The time is kept in UTC and printed with milliseconds, so 05:06:07Z comes back as
    // 05:06:07.000Z.
    EXPECT_EQ(PmsApi::readSystemDate(R"("2026-03-04T05:06:07Z")")->toIsoString(), "2026-03-04T05:06:07.000Z");
}

// Follows two calls through good and bad replies. Scripting a route again replaces its earlier
// answer, so each call has to come right after the reply meant for it.
TEST_F(RequestHelperFactoryTest, ServerClockAndNewLabOrders) {
    // The body is a JSON string, quotes included, which are the two characters that the date
    // reader cuts off.
    stub->on("GET", "/main/system-date/", StubReply::json(R"("2026-03-04T05:06:07Z")"));
    const auto date = QCoro::waitFor(PmsApi::getSystemDate());
    ASSERT_TRUE(date);
    EXPECT_EQ(date->toIsoString(), "2026-03-04T05:06:07.000Z");
    // With an error status the call gives an empty optional. The caller gets no error text this
    // way and has to deal with having no server time.
    stub->on("GET", "/main/system-date/", StubReply::json(R"({"message":"down"})", 500));
    EXPECT_FALSE(QCoro::waitFor(PmsApi::getSystemDate()));

    CreateBodyLabNewOrder order;
    // The reply is a bare list and not a page with "data", and the call reads it into a list of
    // orders.
    stub->on("POST", "/laboratory/specimen/new-laborder", StubReply::json(R"([{"id":"o1"},{"id":"o2"}])"));
    // Not const, since the later calls assign their replies to it. The assignment replaces the
    // whole response, so no result of an earlier call can satisfy a later check.
    auto made = QCoro::waitFor(PmsApi::createNewLabOrder(order));
    ASSERT_TRUE(made.result);
    EXPECT_EQ(made.result->size(), 2u);
    // One object where a list is expected. The call must report failure and not wrap the object
    // into a list of one, even though the order in it would read.
    stub->on("POST", "/laboratory/specimen/new-laborder", StubReply::json(R"({"id":"o1"})"));
    made = QCoro::waitFor(PmsApi::createNewLabOrder(order));
    EXPECT_FALSE(made.isSuccess);
    EXPECT_FALSE(made.result);
    // Here the server refuses the order. The outcome has the same two flags as the misshapen reply
    // before it: not successful, and no result.
    stub->on("POST", "/laboratory/specimen/new-laborder", StubReply::json(R"({"message":"no stock"})", 400));
    made = QCoro::waitFor(PmsApi::createNewLabOrder(order));
    EXPECT_FALSE(made.isSuccess);
    EXPECT_FALSE(made.result);
}

// Sends replies that are valid JSON but have the wrong shape. The calls have to come back with an
// ordinary response, as an exception leaving waitFor would fail the test.
TEST_F(RequestHelperFactoryTest, WrongShapedRepliesAreUnsuccessfulNotFatal) {
    BaseFilter filter;
    // A bare list of numbers is neither a page of records, a Solr answer nor a page of audit rows,
    // so one reply serves the three calls below.
    stub->onAny([](const test::RecordedRequest&) { return StubReply::json(R"([1,2])"); });
    const auto page = QCoro::waitFor(PmsApi::searchLocation(filter));
    // Rules out just one outcome, a successful page that holds rows, and leaves open whether the
    // page fails or comes back empty. The order of the terms matters: the result is looked into
    // only after it is known to be there.
    EXPECT_FALSE(page.isSuccess && page.result && !page.result->data.empty());
    const auto solr = QCoro::waitFor(PmsApi::searchICD10ByIds({"A01"}));
    EXPECT_FALSE(solr.result);
    const auto notAPage = QCoro::waitFor(PmsApi::searchAudit("main/visit-audit/entity/audit/v1"));
    EXPECT_FALSE(notAPage.isSuccess);
    // An audit row of another shape is left out with a line in the log; the other rows stay.
    stub->onAny([](const test::RecordedRequest&) {
        // Item 0 is a number and item 1 is a full audit row of record, revision and kind of
        // change. Just the first one may be dropped.
        return StubReply::json(R"({"data":[1,[{"a":1},{"id":1,"timestamp":1},"MOD"]]})");
    });
    const auto audit = QCoro::waitFor(PmsApi::searchAudit("main/visit-audit/entity/audit/v1"));
    EXPECT_TRUE(audit.isSuccess);
    ASSERT_TRUE(audit.result);
    // The audit result is the list of rows itself, so its size is asked directly and not through
    // data as for a page.
    EXPECT_EQ(audit.result->size(), 1u);
    // Searches the log lines that the fixture collected. Calling rfind with position 0 matches at
    // the start of a line only, so this is a prefix test. The index is the item's place in the
    // reply, counted from 0, and not its place among the rows kept.
    EXPECT_TRUE(std::any_of(err.begin(), err.end(), [](const std::string& line) {
        return line.rfind("Page item 0 left out", 0) == 0;
    }));
}

// Writes a real file, uploads it, and checks the multipart request the stub took apart.
TEST_F(RequestHelperFactoryTest, UploadFilesSendsEachFileAsAPartToTheFileService) {
    // Removes the folder and the file in it when the test ends, so it has to stay in scope until
    // the upload has been awaited.
    QTemporaryDir dir;
    QFile f(dir.filePath("photo.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png-bytes");
    // Write goes through QFile's buffer; closing flushes it, so the nine bytes are on disk before
    // the upload opens the file by its path.
    f.close();
    stub->on("POST", "/file/file/upload", StubReply::json(R"({"fileName":"a.png"})"));
    std::vector<PickedFile> files;
    // The full path tells where to read the file, and the second value is the plain name. The part
    // must carry the plain name, so the local folder does not reach the server.
    files.push_back({f.fileName(), "photo.png"});
    const auto r = QCoro::waitFor(PmsApi::uploadFiles(files));
    EXPECT_TRUE(r.isSuccess);
    // The reply comes back as the raw text the server sent, and reading the file name out of it is
    // left to the caller.
    EXPECT_EQ(r.body, R"({"fileName":"a.png"})");
    const auto seen = stub->requestsTo("POST", "/file/file/upload");
    ASSERT_EQ(seen.size(), 1u);
    // One part for the one picked file. It is an ASSERT, like the one before it, because the lines
    // below index the first element.
    ASSERT_EQ(seen[0].parts.size(), 1u);
    EXPECT_EQ(seen[0].parts[0].name, "file");
    EXPECT_EQ(seen[0].parts[0].filename, "photo.png");
    EXPECT_EQ(seen[0].parts[0].content, "png-bytes");
}

} // namespace
