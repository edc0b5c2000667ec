// The patient, practitioner and service repositories against the loopback stub.
#include <functional>

#include <gtest/gtest.h>

#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/patient/patient_bodies.h"
#include "core/directory/practitioner_bodies.h"
#include "core/templates/template_bodies.h"
#include "core/patient/patient.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/directory/service.h"
#include "core/directory/service_package.h"
#include "core/directory/registry_records.h"
#include "core/base/base_audit.h"
#include "core/directory/side_bar_menu_model.h"
#include "core/reception/visit.h"
#include "core/patient/patient_repo.h"
#include "core/directory/practitioner_repo.h"
#include "core/directory/service_repo.h"
#include "support/request_table.h"
#include "support/server_fixture.h"
#include "core/store/shared_pref.h"

using namespace his;
using his::test::StubReply;

namespace {

// A location-service link, a package and a package type must carry their id and voided flag.
constexpr const char* kStrictRecordPage = R"({"data":[{"id":"r1","voided":false}],"totalCount":1,"totalPage":1})";


// Reduces a response of any result type to two flags, so that calls returning different records
// fit into one table.
struct RepoSent {
    bool success = false;
    bool hasResult = false;
};
// Takes over the task and blocks until it finishes, so the caller can look at the stub's recorded
// requests right afterwards.
template <class T> RepoSent repoSent(QCoro::Task<ResponseHelper<T>> task) {
    const auto r = QCoro::waitFor(std::move(task));
    return {r.isSuccess, r.result.has_value()};
}

// One table row: the call to make, the reply the stub gives, and the request and outcome expected.
struct RepoRow {
    const char* name;
    const char* verb;
    const char* path;
    std::optional<Json> body;  // nothing: no body sent
    // Raw JSON text of the reply, which the stub returns whatever method or path is asked for.
    std::string reply;
    // Kept apart from success because some calls succeed without a parsed record, for instance
    // when the reply is plain true.
    bool wantResult;
    // Stored as a function so that the request goes out only when check runs it, after the stub's
    // reply is in place.
    std::function<RepoSent()> call;
};

// Gives each test a default filter and the three repositories on top of the stub server, plus
// check, which runs a table of endpoint rows.
class RepositoryTest : public test::ServerFixture {
protected:
    BaseFilter filter;
    // These are references to instances obtained from instance(); the fixture does not own them.
    PatientRepoImpl& patients = PatientRepoImpl::instance();
    PractitionerRepoImpl& practitioners = PractitionerRepoImpl::instance();
    ServiceRepoImpl& services = ServiceRepoImpl::instance();

    // For each row it clears the recorded requests, sets the reply, makes the call, then compares
    // the first request and the two flags with the row.
    void check(const std::vector<RepoRow>& rows) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            // Without this, front() below would still return the first row's request.
            stub->clearRequests();
            const std::string reply = row.reply;
            // The handler keeps its own copy of the reply text. As it answers any path, a wrong
            // address shows up as a path mismatch below and not as a failed call.
            stub->onAny([reply](const test::RecordedRequest&) { return StubReply::json(reply); });
            const RepoSent sent = row.call();
            const auto seen = stub->requests();
            // Guards front() on an empty list. A failure here leaves check at once, so the
            // remaining rows are not run.
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.front().method, row.verb);
            EXPECT_EQ(seen.front().path, row.path);
            if (row.body) {
                // Parsing an empty text would throw, so a missing body is reported here first.
                ASSERT_FALSE(seen.front().body.empty());
                // Bodies are compared as parsed JSON, so spacing in the sent text does not matter.
                EXPECT_EQ(Json::parse(seen.front().body), *row.body);
            } else {
                // A row without a body demands that nothing at all is sent; even {} would fail.
                EXPECT_EQ(seen.front().body, "");
            }
            EXPECT_TRUE(sent.success);
            EXPECT_EQ(sent.hasResult, row.wantResult);
        }
    }
};

// Pins verb, path and body of the patient calls, including consent forms, merge requests and
// location lookups.
TEST_F(RepositoryTest, PatientRepositoryEndpoints) {
    const Json f = filter.toJson();
    // Expected for default bodies whose fields are all unset. UpdateBodyPatient::toJson writes its
    // unset keys as null, so {} shows that they are dropped before sending.
    const Json empty = Json::object();
    const Json reason = Json::parse(R"({"reason":"dup"})");
    // The row lambdas capture these bodies by reference. That works because check runs every call
    // before this test returns.
    CreateBodyPatient create;
    UpdateBodyPatient update;
    CreateBodyQuickCreate quick;
    CreateBodyRegister reg;
    CreateBodyXyp xyp;
    MergeBody merge;
    UpdateMergeRequest changeMerge;
    // createPatient, postRegister and changeMergeRequest must send exactly what toJson writes,
    // while update, quick create, xyp and merge bodies arrive as {}. The first row expects the
    // space in "N 1" to appear as a space in the recorded path. mergePatient gets a record back
    // but must report no result, so its callers can rely only on the success flag.
    check({
        {"checkPatientEMD", "GET", "/main/patient/check-emd/N 1", std::nullopt, "true", false,
         [&] { return repoSent(patients.checkPatientEMD("N 1")); }},
        {"createPatient", "POST", "/main/patient/", create.toJson(), test::kOneRecordReply, true, [&] { return repoSent(patients.createPatient(create)); }},
        {"inactivePatient", "PUT", "/main/patient/p1/inactive", std::nullopt, test::kOneRecordReply, true, [&] { return repoSent(patients.inactivePatient("p1")); }},
        {"activePatient", "PUT", "/main/patient/p1/active", std::nullopt, test::kOneRecordReply, true, [&] { return repoSent(patients.activePatient("p1")); }},
        {"updatePatient", "PUT", "/main/patient/p1", empty, test::kOneRecordReply, true, [&] { return repoSent(patients.updatePatient("p1", update)); }},
        {"getPatient", "GET", "/main/patient/p1", std::nullopt, test::kOneRecordReply, true, [&] { return repoSent(patients.getPatient("p1")); }},
        {"searchConsentForm", "POST", "/main/consent-form/search", f, test::kOnePageReply, true, [&] { return repoSent(patients.searchConsentForm(filter)); }},
        {"getConsent", "GET", "/main/consent-form/c1", std::nullopt, test::kOneRecordReply, true, [&] { return repoSent(patients.getConsent("c1")); }},
        {"searchPatient", "POST", "/main/patient/search", f, test::kOnePageReply, true, [&] { return repoSent(patients.searchPatient(filter)); }},
        {"createPatientQuickCreate", "POST", "/main/patient/quick-create", empty, test::kOneRecordReply, true,
         [&] { return repoSent(patients.createPatientQuickCreate(quick)); }},
        {"postRegister", "POST", "/main/patient/check-register-number", reg.toJson(), test::kOneRecordReply, true, [&] { return repoSent(patients.postRegister(reg)); }},
        {"deletePatient", "DELETE", "/main/patient/p1", reason, "{}", false, [&] { return repoSent(patients.deletePatient("p1", DeleteBody("dup"))); }},
        {"approveMergeRequest", "PUT", "/main/patient-merge-request/m1/approved", std::nullopt, test::kOneRecordReply, true,
         [&] { return repoSent(patients.approveMergeRequest("m1")); }},
        {"changeMergeRequest", "PUT", "/main/patient-merge-request/m1", changeMerge.toJson(), test::kOneRecordReply, true,
         [&] { return repoSent(patients.changeMergeRequest("m1", changeMerge)); }},
        {"deleteMergeRequest", "DELETE", "/main/patient-merge-request/m1", reason, "{}", false,
         [&] { return repoSent(patients.deleteMergeRequest("m1", DeleteBody("dup"))); }},
        {"fetchKhoroo", "POST", "/main/master-location/khoroo", Json::parse(R"({"cityCode":"01","districtCode":"02"})"), test::kOnePageReply, true,
         [&] { return repoSent(patients.fetchKhoroo(Json::parse(R"({"cityCode":"01","districtCode":"02"})"))); }},
        {"fetchDistrict", "POST", "/main/master-location/district", Json::parse(R"({"cityCode":"01"})"), test::kOnePageReply, true,
         [&] { return repoSent(patients.fetchDistrict(Json::parse(R"({"cityCode":"01"})"))); }},
        {"fetchCity", "POST", "/main/master-location/city", empty, test::kOnePageReply, true, [&] { return repoSent(patients.fetchCity()); }},
        {"xypRequest", "POST", "/main/patient/xyp-confirm-request", empty, "true", false, [&] { return repoSent(patients.xypRequest(xyp)); }},
        {"xypConfirm", "POST", "/main/patient/xyp-confirm", empty, test::kOneRecordReply, true, [&] { return repoSent(patients.xypConfirm(xyp)); }},
        {"mergePatient", "POST", "/main/patient-merge-request/", empty, test::kOneRecordReply, false, [&] { return repoSent(patients.mergePatient(merge)); }},
    });
}

// Pins the practitioner and service endpoints in the same way, again with default bodies.
TEST_F(RepositoryTest, PractitionerAndServiceRepositoryEndpoints) {
    const Json f = filter.toJson();
    const Json empty = Json::object();
    // Left unset on purpose: its empty list must still be sent, which the expected JSON below
    // shows.
    CreateBodyPractitionerPackageService package;
    const Json packageJson = Json::parse(R"({"serviceIds":[]})");  // empty texts and nulls dropped
    UpdateBodyPractitioner update;
    // The three rows using kStrictRecordPage would not give a result with a page whose records
    // lack the id or voided flag. Create and update of a package service share one expected body
    // and differ in verb and path.
    check({
        {"getPractitioner", "GET", "/main/practitioner/42/full", std::nullopt, test::kOneRecordReply, true, [&] { return repoSent(practitioners.getPractitioner("42")); }},
        {"searchPractitioner", "POST", "/main/practitioner/search", f, test::kOnePageReply, true, [&] { return repoSent(practitioners.searchPractitioner(filter)); }},
        {"updatePractitionerPackageService", "PUT", "/main/practitioner-package-service/k1", packageJson, test::kOneRecordReply, true,
         [&] { return repoSent(practitioners.updatePractitionerPackageService("k1", package)); }},
        {"createPractitionerPackageService", "POST", "/main/practitioner-package-service/", packageJson, test::kOneRecordReply, true,
         [&] { return repoSent(practitioners.createPractitionerPackageService(package)); }},
        {"updatePractitioner", "PUT", "/main/practitioner/d1", empty, test::kOneRecordReply, true, [&] { return repoSent(practitioners.updatePractitioner("d1", update)); }},
        {"deletePractitionerPackageService", "DELETE", "/main/practitioner-package-service/k1", Json::parse(R"({"reason":"old"})"), "{}", false,
         [&] { return repoSent(practitioners.deletePractitionerPackageService("k1", DeleteBody("old"))); }},
        {"searchPractitionerRole", "POST", "/main/practitioner-role/search", f, test::kOnePageReply, true, [&] { return repoSent(practitioners.searchPractitionerRole(filter)); }},
        {"searchLocationService", "POST", "/main/location-service/search", f, kStrictRecordPage, true, [&] { return repoSent(services.searchLocationService(filter)); }},
        {"searchService", "POST", "/main/service/search", f, test::kOnePageReply, true, [&] { return repoSent(services.searchService(filter)); }},
        {"getService", "GET", "/main/service/s1", std::nullopt, test::kOneRecordReply, true, [&] { return repoSent(services.getService("s1")); }},
        {"searchServicePackage", "POST", "/main/service-package/search", f, kStrictRecordPage, true, [&] { return repoSent(services.searchServicePackage(filter)); }},
        {"searchPackagesTypes", "POST", "/main/service-package-type/search", f, kStrictRecordPage, true, [&] { return repoSent(services.searchPackagesTypes(filter)); }},
    });
}

// Covers calls whose callers work with the raw reply or a plain value and not with a parsed
// record.
TEST_F(RepositoryTest, PatientCallsThatReadTheReplyThemselves) {
    stub->on("GET", "/main/patient/check-emd/N1", StubReply::json("true"));
    const auto emd = QCoro::waitFor(patients.checkPatientEMD("N1"));
    EXPECT_TRUE(emd.isSuccess);
    // A bare true is no record, so the result stays empty while the call succeeds; the answer has
    // to be taken from body.
    EXPECT_FALSE(emd.result);
    EXPECT_EQ(emd.body, "true");

    stub->on("GET", "/main/patient/generate-nationality-id", StubReply::json("\"ЖП00112233\""));
    // The reply text is handed back as received, so the JSON quotes are still part of the value.
    EXPECT_EQ(QCoro::waitFor(patients.generateNationalityId()), "\"ЖП00112233\"");
    // Setting the same route again replaces its reply. The error status must give an empty answer
    // and not the error text.
    stub->on("GET", "/main/patient/generate-nationality-id", StubReply::json(R"({"message":"no"})", 500));
    EXPECT_FALSE(QCoro::waitFor(patients.generateNationalityId()));

    Practitioner someone;
    // No reply is set up for this call, and the expected answer is a false value, not an
    // exception.
    EXPECT_FALSE(QCoro::waitFor(patients.readNotify(someone, "УБ99")));
}

// A registration sent to another hospital must not carry this hospital's token.
TEST_F(RepositoryTest, OtherHospitalRegistrationGoesWithoutAuthorization) {
    prefs().setToken("secret-token");
    stub->on("POST", "/other/main/public/patient/quick-create", StubReply::json(test::kOneRecordReply));
    CreateBodyQuickCreate quick;
    // The other hospital is played by the same stub under the "/other" prefix, so the path alone
    // shows which base address was used.
    const auto r = QCoro::waitFor(patients.publicPatientQuickRegister(url("/other").toStdString(), quick));
    EXPECT_TRUE(r.result);
    const auto seen = stub->requestsTo("POST", "/other/main/public/patient/quick-create");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen.front().hasHeader("authorization"));
    stub->on("GET", "/main/patient/p1", StubReply::json(test::kOneRecordReply));
    QCoro::waitFor(patients.getPatient("p1"));
    // The counter-check: an ordinary call with the same token does carry the header, so its
    // absence above is not due to a token that was never stored.
    EXPECT_TRUE(stub->requestsTo("GET", "/main/patient/p1").front().hasHeader("authorization"));
}

// These calls return bare lists, so an empty list can mean no entries as well as a failed request.
TEST_F(RepositoryTest, ListReturningPractitionerCallsGiveEmptyListsOnFailure) {
    struct Case {
        const char* reply;
        int status;
        std::size_t items;
    };
    // The two menu entries count with or without a subMenu key. A missing, null or empty item, an
    // entry that is not an object, and a 500 must each give an empty list without throwing.
    for (const auto& c : {Case{R"({"item":[{"title":"Dashboard","path":"/dashboard"},{"title":"Queue","path":"/q","subMenu":[]}]})", 200, 2}, Case{R"({"item":[]})", 200, 0},
                          Case{R"({"other":1})", 200, 0}, Case{R"({"item":null})", 200, 0}, Case{R"({"item":[1]})", 200, 0},
                          Case{R"({"message":"no"})", 500, 0}}) {
        stub->on("POST", "/main/practitioner-user-role-menu/get", StubReply::json(c.reply, c.status));
        EXPECT_EQ(QCoro::waitFor(practitioners.getMenu()).size(), c.items) << c.reply;
    }
    // The menu request needs no input but still sends an empty object as its body.
    EXPECT_EQ(stub->requestsTo("POST", "/main/practitioner-user-role-menu/get").back().body, "{}");

    stub->on("POST", "/main/practitioner-package-service/search", StubReply::json(test::kOnePageReply));
    // The page wrapper is removed: the caller gets the records under data, here one.
    EXPECT_EQ(QCoro::waitFor(practitioners.searchPractitionerPackageService(filter)).size(), 1u);
    stub->on("POST", "/main/practitioner-package-service/search", StubReply::json(R"({"message":"no"})", 500));
    EXPECT_TRUE(QCoro::waitFor(practitioners.searchPractitionerPackageService(filter)).empty());
}

// Fills the local store through online calls, stops the server, then repeats searches that can be
// answered only from that store.
TEST_F(RepositoryTest, BoxedCallsAnswerOfflineFromWhatTheyWroteThrough) {
    stub->on("POST", "/main/service/search", StubReply::json(R"({"data":[{"id":"s1"},{"id":"s2"}],"totalCount":2})"));
    stub->on("PUT", "/main/patient/p1/active", StubReply::json(R"({"id":"p1","firstName":"Bat"})"));
    // Both online calls must succeed, since the offline half has nothing to read otherwise.
    ASSERT_TRUE(QCoro::waitFor(services.searchService(filter)).isSuccess);
    ASSERT_TRUE(QCoro::waitFor(patients.activePatient("p1")).isSuccess);
    stopServer();
    const auto offline = QCoro::waitFor(services.searchService(filter));
    EXPECT_TRUE(offline.isSuccess);
    ASSERT_TRUE(offline.result);
    EXPECT_EQ(offline.result->data.size(), 2u);
    // No patient search was made while online. The one patient found comes from the activePatient
    // reply, so single-record replies are stored where the search looks.
    const auto found = QCoro::waitFor(patients.searchPatient(filter));
    EXPECT_TRUE(found.isSuccess);
    ASSERT_TRUE(found.result);
    // Checked before data[0] is read, because indexing an empty list is undefined.
    ASSERT_EQ(found.result->data.size(), 1u);
    EXPECT_EQ(found.result->data[0].id, "p1");
}

// getLocationIds searches for locations whose parentId is among the practitioner's assigned ones
// and returns the ids found.
TEST_F(RepositoryTest, LocationIdsAskForTheChildrenOfTheAssignedLocations) {
    stub->on("POST", "/main/location/search", StubReply::json(R"({"data":[{"id":"c1"},{"id":"c2"}],"totalCount":2})"));
    Practitioner nobody;
    // Without any assigned locations the request is still sent, with an empty parent list, and its
    // reply is still used.
    EXPECT_EQ(QCoro::waitFor(nobody.getLocationIds()), (std::vector<std::string>{"c1", "c2"}));
    Json sent = Json::parse(stub->requestsTo("POST", "/main/location/search").back().body);
    EXPECT_EQ(sent["filter"][0][0]["key"], "parentId");
    EXPECT_EQ(sent["filter"][0][0]["value"], Json::array());
    // One page of 100 is requested.
    EXPECT_EQ(sent["range"]["count"], 100);

    Practitioner linked;
    LocationPractitioner a, b;
    a.locationId = "l1";
    // The second link has no locationId. It is not skipped but goes out as "", giving ["l1",""].
    linked.locationPractitioners = std::vector<LocationPractitioner>{a, b};
    QCoro::waitFor(linked.getLocationIds());
    // The request made for the first practitioner is also on record, so the latest one is taken.
    sent = Json::parse(stub->requestsTo("POST", "/main/location/search").back().body);
    EXPECT_EQ(sent["filter"][0][0]["value"], Json::parse(R"(["l1",""])"));

    stub->on("POST", "/main/location/search", StubReply::json(R"({"message":"no"})", 500));
    // A failed search gives an empty list, not an error.
    EXPECT_TRUE(QCoro::waitFor(linked.getLocationIds()).empty());
}

} // namespace
