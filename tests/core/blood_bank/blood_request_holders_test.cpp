// Blood requests to other hospitals: the request dialog's bodies per mode, the list's delete and
// the booking of a received unit (stock first, then the request IN_STOCK) on the stub.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include <gtest/gtest.h>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/record.h"
#include "core/blood_bank/blood_request.h"
#include "core/blood_bank/blood_request_details_provider.h"
#include "core/blood_bank/blood_request_provider.h"
#include "core/blood_bank/blood_stock.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace blood_request_holders_test {

using D = BloodRequestDetailsProvider;

// Checks the dialog that writes a blood request to another hospital and the list holder that
// deletes requests and books received units. The form collects its choices by field id, validate()
// names the first obstacle, body() builds the record and save() sends it, as a POST for a new
// request and a PUT for an edit. Booking is a chain of two calls, first the unit to the stock and
// then the request with its new status, so the tests also look at what remains when either call is
// refused. The bodies recorded by the stub are the evidence throughout.
constexpr const char* kEnums = "/main/app/enums";
constexpr const char* kSearch = "/main/divaveduv/bloodRequest/search";
constexpr const char* kCreate = "/main/divaveduv/bloodRequest/";
constexpr const char* kRequest = "/main/divaveduv/bloodRequest/q3";
constexpr const char* kStock = "/main/divaveduv/bloodStock/";
// The hospitals come as joined records here, while the bodies sent back carry only their ids.
// There is no joined ordering practitioner, just the id 77.
constexpr const char* kStoredRequest = R"({"id":"q3","voided":false,"patientId":1042,"status":"REQUESTED",
    "requiredDate":"2026-12-22T10:00:00.000","emrNo":5521,"diagnosisCode":"D62","bloodGroup":"A_POSITIVE",
    "orderedVolume":450,"unit":"ml","undeliveredVolume":150,"bloodTransfusion":1,"reaction":0,"antiBody":0,
    "orderedPractitionerId":77,"patient":{"id":"1042","firstName":"Saraa","bloodGroup":"A_POSITIVE"},
    "requestToOrganization":{"id":"org-2","name":"National blood centre"},
    "requestFromOrganization":{"id":"org-1","name":"Qorvane hospital"}})";
// The id is text and the blood group is one that the fixture's enum reply does not list, so a body
// holding O_NEGATIVE took it from this pick.
constexpr const char* kPatientPick = R"({"id":"2077","firstName":"Bold","lastName":"Dorj","gender":"male",
    "rdNumber":"UB90010101","bloodGroup":"O_NEGATIVE","birthdate":"1990-01-01T00:00:00.000"})";

BloodRequest storedRequest() { return BloodRequest::fromJson(Json::parse(kStoredRequest)); }

// The practitioner with id 31 stands for the user; the tests use other ids for a chosen or stored
// doctor, so the bodies show which one was taken.
std::optional<Json> logged() { return Json::parse(R"({"id":"31","firstName":"Nomin"})"); }

// Registers accepting replies for each route used here, so a test registers again only the route
// it wants refused or delayed.
class BloodRequestHoldersTest : public test::ServerFixture {
protected:
    void SetUp() override {
        test::ServerFixture::SetUp();
        stub->on("POST", "/main/app/entity-map", StubReply::json("{}"));
        // The order of these lists matters: the form holds a choice as a position counted from
        // zero, so group "1" means A_NEGATIVE.
        stub->on("GET", kEnums, StubReply::json(R"({"bloodComponentType":["WHOLE_BLOOD","PLASMA"],"bloodGroup":["O_POSITIVE","A_NEGATIVE"]})"));
        stub->on("POST", kSearch, StubReply::json(std::string(R"({"data":[)") + kStoredRequest + R"(],"totalCount":25,"totalPage":3})"));
        stub->on("POST", kCreate, StubReply::json(R"({"id":"q9","voided":false})"));
        stub->on("PUT", kRequest, StubReply::json(R"({"id":"q3","voided":false})"));
        stub->on("DELETE", kRequest, StubReply::json("{}"));
        stub->on("POST", kStock, StubReply::json(R"({"id":"k9"})"));
    }
    std::vector<Json> sent(const char* method, const char* path) const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo(method, path)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    // Picks both hospitals, which the create tests need before the form can become valid.
    static void chooseHospitals(D& form) {
        form.onChangeRequestValues({{D::requestFrom, R"({"id":"org-1","name":"Qorvane hospital"})"},
                                    {D::requestTo, R"({"id":"org-2","name":"National blood centre"})"}});
    }
    test::RecordingNotifier notes;
};

TEST_F(BloodRequestHoldersTest, AReserveRequestNeedsItsDoctorAndVolumeAndCarriesNoPatient) {
    D form(DialogType::create, std::nullopt, logged());
    // The codes have to be loaded before the blood group can be chosen, since its position only
    // has a meaning within the loaded list.
    QCoro::waitFor(form.getEnums());
    form.onChangeOrderForReserve(true);
    chooseHospitals(form);
    EXPECT_EQ(form.validate().kind, D::Problem::incomplete);
    form.onChangeReserveValues({{D::orderedDoctor, R"({"id":"55","firstName":"Ganaa"})"}});
    EXPECT_EQ(form.validate().kind, D::Problem::incomplete) << "the ordered volume is required";
    form.onChangeReserveValues({{D::orderedVolume, "900"}, {D::unit, "ml"}, {D::reserveBloodGroup, "1"}});
    // The test has to stop here if the form is not valid, because the body is dereferenced right
    // after.
    ASSERT_EQ(form.validate().kind, D::Problem::none);
    const Json body = form.body()->toJson();
    EXPECT_TRUE(body["patientId"].is_null());
    // The practitioner logged in has id 31; for a reserve order the picked doctor takes that
    // place.
    EXPECT_EQ(body["orderedPractitionerId"], 55) << "the chosen doctor orders";
    EXPECT_EQ(body["orderedVolume"], 900);
    EXPECT_EQ(body["bloodGroup"], "A_NEGATIVE");
    EXPECT_EQ(body["status"], "REQUESTED");
    EXPECT_EQ(body["requestFromOrganization"], "org-1");
    EXPECT_EQ(body["requestToOrganization"], "org-2");
    EXPECT_TRUE(QCoro::waitFor(form.save()));
    ASSERT_EQ(sent("POST", kCreate).size(), 1u);
    // What save() sends is exactly what body() returned before, so the checks above hold for the
    // request too.
    EXPECT_EQ(sent("POST", kCreate)[0], body);

    // The id has to become an integer in the body. "pr-x" cannot, so validate() reports the field
    // and save() gives up before sending anything.
    form.onChangeReserveValues({{D::orderedDoctor, R"({"id":"pr-x"})"}});
    EXPECT_STREQ(form.validate().fieldKey, "Ordered_doctor_name") << "an id that is no number is named";
    EXPECT_FALSE(QCoro::waitFor(form.save()));
    EXPECT_EQ(sent("POST", kCreate).size(), 1u) << "nothing sent";
}

TEST_F(BloodRequestHoldersTest, APatientRequestIsOrderedByTheLoggedInPractitionerWithThePatientsBloodGroup) {
    // Zone and clock are fixed before the form is made, because a required date left untouched
    // takes the current local time.
    test::ScopedTimeZone tz("Asia/Ulaanbaatar");
    ScopedClock clock(DateTime::local(2026, 12, 20, 14, 5));
    D form(DialogType::create, std::nullopt, logged());
    chooseHospitals(form);
    EXPECT_EQ(form.validate().kind, D::Problem::incomplete) << "the patient is required";
    // Values arrive as text and leave as numbers: the flag "true" becomes 1 and the record number
    // "88" becomes 88.
    form.onChangePatientValues({{D::patient, kPatientPick}, {D::bloodTransfusion, "true"}, {D::emrNo, "88"}});
    EXPECT_EQ(form.patientInfo().registerNumber, "UB90010101");
    EXPECT_EQ(form.patientInfo().bloodGroup, "O_NEGATIVE");
    // Only the day is shown; the time part of the picked birthdate is cut off.
    EXPECT_EQ(form.patientInfo().birthDate, "1990-01-01");
    ASSERT_EQ(form.validate().kind, D::Problem::none);
    const Json body = form.body()->toJson();
    EXPECT_EQ(body["patientId"], 2077);
    // No doctor is picked for a patient request, so the practitioner logged in becomes the one who
    // orders.
    EXPECT_EQ(body["orderedPractitionerId"], 31);
    EXPECT_EQ(body["bloodGroup"], "O_NEGATIVE");
    EXPECT_EQ(body["bloodTransfusion"], 1);
    // A flag nobody touched is sent as 0, not left out or null.
    EXPECT_EQ(body["reaction"], 0);
    EXPECT_EQ(body["emrNo"], 88);
    EXPECT_EQ(body["requiredDate"], "2026-12-20T14:05:00.000") << "the default date as shown";

    // The register number and blood group came from the picked patient, so they must go with it,
    // and the form is incomplete again.
    form.onChangePatientValues({{D::patient, ""}});
    EXPECT_EQ(form.patientInfo().registerNumber, "") << "clearing the patient clears what it showed";
    EXPECT_EQ(form.patientInfo().bloodGroup, "");
    EXPECT_EQ(form.validate().kind, D::Problem::incomplete);
}

TEST_F(BloodRequestHoldersTest, AnEditSendsTheStoredValuesWithItsStatusAndOrderer) {
    // Opened on the stored request with practitioner 31 logged in, to see that saving does not
    // make that user the orderer.
    D form(DialogType::edit, storedRequest(), logged());
    EXPECT_FALSE(form.forReserve());
    EXPECT_EQ(form.requestToName(), "National blood centre");
    ASSERT_EQ(form.validate().kind, D::Problem::none);
    EXPECT_TRUE(QCoro::waitFor(form.save()));
    ASSERT_EQ(sent("PUT", kRequest).size(), 1u);
    const Json body = sent("PUT", kRequest)[0];
    EXPECT_EQ(body["status"], "REQUESTED");
    EXPECT_EQ(body["orderedPractitionerId"], 77) << "an edit keeps who ordered";
    EXPECT_EQ(body["bloodGroup"], "A_POSITIVE");
    EXPECT_EQ(body["undeliveredVolume"], 150);
    // The joined hospital record is reduced to its id on the way out.
    EXPECT_EQ(body["requestToOrganization"], "org-2");

    // The same form is saved again, now against a refusal: save() returns false and the server's
    // message reaches the notifier.
    stub->on("PUT", kRequest, StubReply::json(R"({"message":"Request closed"})", 400));
    EXPECT_FALSE(QCoro::waitFor(form.save()));
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().description, "Request closed");

    // Removes only the id and leaves the joined patient, so either of the two is enough for a
    // patient request.
    Json joinedOnly = Json::parse(kStoredRequest);
    joinedOnly.erase("patientId");
    EXPECT_FALSE(D(DialogType::edit, BloodRequest::fromJson(joinedOnly), logged()).forReserve())
        << "a joined patient is a patient";
    Json reserve = joinedOnly;
    // With the id and the joined record both gone, nothing ties the request to a patient any more.
    reserve.erase("patient");
    D reserveEdit(DialogType::edit, BloodRequest::fromJson(reserve), logged());
    EXPECT_TRUE(reserveEdit.forReserve()) << "a stored request without a patient opens for the reserve";
    // The stored request has no joined doctor to show, so the field is filled with the plain id as
    // text.
    EXPECT_EQ(reserveEdit.reserveValues().value(D::orderedDoctor), "77");
}

TEST_F(BloodRequestHoldersTest, TheListPagesTenFromTheServerAndDeleteSendsTheReasonEvenEmpty) {
    BloodRequestProvider holder;
    AppTableProvider table(holder.gridMeta());
    // Waits for the request and for the end of loading; either alone could hold before the reply
    // is in the rows.
    ASSERT_TRUE(test::waitFor([&] { return !table.isLoading() && sent("POST", kSearch).size() == 1; }, 5000));
    EXPECT_EQ(table.meta().tableKey, "blood_request_list");
    EXPECT_EQ(sent("POST", kSearch)[0]["range"], Json::parse(R"({"count":10,"page":0})"));
    EXPECT_EQ(table.totalCount(), 25);
    const AppTableColumnMeta* from = findColumnByKey(table.meta().columns, "requestFromOrganization/name");
    ASSERT_TRUE(from);
    EXPECT_EQ(from->valueOf(table.rows()[0]), "Qorvane hospital");

    int reloads = 0;
    QObject::connect(&holder, &BloodRequestProvider::reloadRequested, [&] { ++reloads; });
    // The holder passes the reason on as given: an empty one is still sent under its key in the
    // body of the DELETE.
    EXPECT_TRUE(QCoro::waitFor(holder.deleteBloodRequest("q3", "")));
    ASSERT_EQ(sent("DELETE", kRequest).size(), 1u);
    EXPECT_EQ(sent("DELETE", kRequest)[0], Json::parse(R"({"reason":""})"));
    EXPECT_EQ(reloads, 1);
}

TEST_F(BloodRequestHoldersTest, AddStockStoresTheUnitThenMarksTheRequestInStockOncePerPress) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The delayed first reply keeps the first booking open while the second press comes in.
    stub->on("POST", kStock, test::slowFirstReply(R"({"id":"k9"})", R"({"id":"k10"})", calls));
    BloodRequestProvider holder;
    int reloads = 0;
    QObject::connect(&holder, &BloodRequestProvider::reloadRequested, [&] { ++reloads; });
    BloodStock unit;
    unit.id = "";
    unit.barCode = "BC-7";
    unit.status = "IN_STOCK";
    // The task starts running at the call, before anyone waits for it, which is why the holder
    // already reports that it is adding.
    auto first = holder.addStock(unit, storedRequest());
    EXPECT_TRUE(holder.isAddingStock());
    EXPECT_FALSE(QCoro::waitFor(holder.addStock(unit, storedRequest()))) << "a second press while running";
    // A task can only be moved, so it is handed over to the wait; once it ends the holder accepts
    // a new booking.
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_FALSE(holder.isAddingStock());
    ASSERT_EQ(sent("POST", kStock).size(), 1u);
    const Json stock = sent("POST", kStock)[0];
    // The unit was given no request id and no origin, so addStock fills in both from the request
    // being booked.
    EXPECT_EQ(stock["bloodRequestId"], "q3");
    EXPECT_EQ(stock["addedFrom"], "BLOOD_REQUEST");
    EXPECT_EQ(stock["barCode"], "BC-7");
    ASSERT_EQ(sent("PUT", kRequest).size(), 1u);
    // The rest of the request goes back with the new status, the patient id unchanged and both
    // hospitals as ids.
    const Json request = sent("PUT", kRequest)[0];
    EXPECT_EQ(request["status"], "IN_STOCK");
    EXPECT_EQ(request["patientId"], 1042);
    EXPECT_EQ(request["requestFromOrganization"], "org-1");
    EXPECT_EQ(request["requestToOrganization"], "org-2");
    // The two calls together ask for one reload, not one each.
    EXPECT_EQ(reloads, 1);
}

TEST_F(BloodRequestHoldersTest, ARefusedSecondStepIsShownAndTheUnitStaysStored) {
    stub->on("PUT", kRequest, StubReply::json(R"({"message":"Request locked"})", 400));
    BloodRequestProvider holder;
    int reloads = 0;
    QObject::connect(&holder, &BloodRequestProvider::reloadRequested, [&] { ++reloads; });
    // The result tells whether the unit was stored, not whether both steps succeeded. The list
    // reloads as well, and the refused second step shows up only as an error note.
    EXPECT_TRUE(QCoro::waitFor(holder.addStock(BloodStock{}, storedRequest()))) << "the unit is stored";
    ASSERT_FALSE(notes.entries.empty());
    EXPECT_EQ(notes.entries.back().kind, "error");
    EXPECT_EQ(notes.entries.back().description, "Request locked");
    EXPECT_EQ(reloads, 1);

    // Without the receiving hospital the unit is still stored, but the second step is skipped. The
    // PUT count stays at the one from above and the user gets a warning instead of an error.
    Json oneHospital = Json::parse(kStoredRequest);
    oneHospital.erase("requestToOrganization");
    EXPECT_TRUE(QCoro::waitFor(holder.addStock(BloodStock{}, BloodRequest::fromJson(oneHospital))));
    EXPECT_EQ(sent("PUT", kRequest).size(), 1u) << "a request without both hospitals is not sent back";
    EXPECT_EQ(notes.entries.back().kind, "warning");

    // When the first step is refused the chain ends there, so the request cannot be marked as in
    // stock without a unit.
    stub->on("POST", kStock, StubReply::json(R"({"message":"Barcode taken"})", 400));
    EXPECT_FALSE(QCoro::waitFor(holder.addStock(BloodStock{}, storedRequest())));
    EXPECT_EQ(sent("PUT", kRequest).size(), 1u) << "no unit, no change of the request";
    // A cancelled request does not offer the booking, while one still in REQUESTED does.
    EXPECT_FALSE(BloodRequestProvider::offersAddStock(BloodRequest::fromJson(Json::parse(R"({"id":"q","voided":false,"status":"CANCELLED"})"))));
    EXPECT_TRUE(BloodRequestProvider::offersAddStock(storedRequest()));
}

} // namespace blood_request_holders_test
