/*
 * Fills request bodies by hand and compares their written JSON with literal text, with no server
 * involved. Most checks go through dump(), so they fix the order of the keys and the form of unset
 * values as well as the values themselves. An unset field is generally written as null here, and
 * the few that default to other values are spelled out in the expected text. Dates are built from
 * fixed parts, which keeps every result repeatable.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/base/date_time.h"
#include "core/base/schema.h"
#include "core/inpatient/inpatient_bodies.h"

using namespace his;

namespace {

// Only two fields are set, yet all the keys appear. requestType is written without being set, and
// threeA, threeB and threeV start as empty strings where the others are null.
TEST(CreateBodyAdmissionQueue, CancellationCarriesTheMarkerAndEveryKey) {
    CreateBodyAdmissionQueue cancel;
    cancel.status = "CANCELLED";
    cancel.cancelledReason = "patient refused";
    EXPECT_EQ(cancel.toJson().dump(),
              R"({"requestType":"admissionQueueCreate","locationId":null,"patientId":null,"requestedBy":null,)"
              R"("requestedDate":null,"priority":null,"baseType":null,"note":null,"accompanyingDiagnosisIcd10":null,)"
              R"("primaryDiagnosisIcd10":null,"diagnosisOfComplicationsIcd10":null,"admissionDate":null,)"
              R"("status":"CANCELLED","fromLocationId":null,"organizationId":null,"cancelledReason":"patient refused",)"
              R"("emergencyCaseId":null,"threeA":"","threeB":"","threeV":""})");
    CreateBodyAdmissionQueue icu;
    icu.priority = "EMERGENCY";
    icu.baseType = "ICU";
    icu.requestedDate = DateTime::local(2024, 3, 5, 14, 0);
    const Json j = icu.toJson();
    // Asks for the first key as written, so the marker has to lead the body whichever fields are
    // set.
    EXPECT_EQ(j.begin().key(), "requestType");
    EXPECT_EQ(j["requestedDate"], "2024-03-05T14:00:00.000");
}

// A date goes out as the value held: a universal time with "Z", a local one without, never
// turned into another zone.
TEST(CreateBodyAdmissionQueue, DatesGoOutAsHeld) {
    // 06:00 universal and 14:30 local are held in one body, so converting either to the other's
    // kind would change its text.
    CreateBodyAdmissionQueue request;
    request.requestedDate = DateTime::utc(2024, 3, 5, 6, 0);
    request.admissionDate = DateTime::local(2024, 3, 5, 14, 30);
    const Json j = request.toJson();
    EXPECT_EQ(j["requestedDate"], "2024-03-05T06:00:00.000Z");
    EXPECT_EQ(j["admissionDate"], "2024-03-05T14:30:00.000");
}

TEST(InpatientBodies, WriteTheirKeysInOrder) {
    UpdateBodyBed bed;
    bed.status = "CLEANING";
    // The date given to the constructor comes out as dischargeDate; admissionDate stays null until
    // it is set on its own.
    CreateBodyAdmission admission(DateTime::local(2024, 3, 12, 12, 0));
    admission.requestedBy = "pr-1";
    // The two dates are written under differently cased keys, startDatetime and endDateTime, and
    // the expected text holds them to that.
    CreateBodyBedPatientAssignmentMap booking(DateTime::local(2024, 3, 5, 8, 0), DateTime::local(2024, 3, 9, 8, 0));
    booking.patientId = "pat-1";
    booking.bedId = "bed-3";
    booking.locationId = "room-2";
    // The 123456 microseconds are written with six digits, as 15:20:00.123456. The other times
    // have no microseconds and end in three digits, .000.
    CreateBodyTransferLocation transfer(DateTime::local(2024, 3, 5, 15, 20, 0, 123456));
    transfer.admissionId = "adm-1";
    transfer.toLocationId = "icu-1";
    transfer.diagnoseId = "J18";
    CreateBodyTransferLocationApprove approve;
    approve.transferRequestId = "tr-1";
    approve.admissionId = "adm-1";
    approve.locationId = "bed-9";
    CreateBodyBedTransfer move(DateTime::local(2024, 3, 5, 16, 0));
    move.bedId = "bed-4";
    move.admissionId = "adm-1";
    // Shows three forms of "nothing" in one body: unset dates are written as "", an unset status
    // as null, and a locationId set to "" stays "" instead of turning into null.
    CreateBodyBedDashboard dashboard;
    dashboard.baseType = "IPD";
    dashboard.locationId = "";
    CreateBodyBedDashboard dated;
    // The dashboard writes days only: 10:00 on March 1 becomes "2024-03-01", with the time
    // dropped.
    dated.startDate = DateTime::local(2024, 3, 1, 10, 0);
    dated.endDate = DateTime::local(2024, 3, 31);
    CreateBodyNursingOvertime overtime(DateTime::local(2024, 3, 5, 18, 0), DateTime::local(2024, 3, 5, 21, 0));
    overtime.practitionerId = "pr-2";
    CreateBodyDutyRoster roster;
    roster.practitionerId = "pr-2";
    roster.startTime = DateTime::local(2024, 3, 6, 8, 0);
    roster.status = "ASSIGNED";
    // An explicit false has to be written as false; treating it as unset would give null.
    roster.acceptOverTime = false;

    // Each pair holds a body and its exact text. The Json is kept and written only in the loop, so
    // a failed comparison prints both texts in full.
    const std::pair<Json, const char*> cases[] = {
        {bed.toJson(), R"({"requestType":"bedUpdate","locationId":null,"bedTypeId":null,"number":null,)"
                       R"("locationRow":null,"locationColumn":null,"status":"CLEANING","bedTagid":null,"purpose":null})"},
        {admission.toJson(),
         R"({"patientId":null,"dischargeDate":"2024-03-12T12:00:00.000","reasonForAdmission":null,"practitionerId":null,)"
         R"("bedId":null,"admissionDate":null,"notes":null,"locationId":null,"emrNo":null,"admissionQueueId":null,)"
         R"("specialityId":null,"serviceId":null,"organizationId":null,"requestedBy":"pr-1","bookingId":null,)"
         R"("baseType":null,"emergencyCaseId":null})"},
        {booking.toJson(), R"({"admissionId":null,"patientId":"pat-1","bedId":"bed-3","encounterId":null,)"
                           R"("startDatetime":"2024-03-05T08:00:00.000","endDateTime":"2024-03-09T08:00:00.000",)"
                           R"("locationId":"room-2","status":null})"},
        {transfer.toJson(), R"({"admissionId":"adm-1","priority":null,"toLocationId":"icu-1",)"
                            R"("transferDate":"2024-03-05T15:20:00.123456","reason":null,"fromBaseType":null,)"
                            R"("toBaseType":null,"diagnoseId":"J18"})"},
        {approve.toJson(), R"({"transferRequestId":"tr-1","emergencyCaseId":null,"surgeryId":null,)"
                           R"("admissionId":"adm-1","practitionerId":null,"locationId":"bed-9"})"},
        {move.toJson(), R"({"bedId":"bed-4","admissionId":"adm-1","transferDateTime":"2024-03-05T16:00:00.000"})"},
        {dashboard.toJson(), R"({"startDate":"","endDate":"","baseType":"IPD","locationId":"","status":null})"},
        {dated.toJson(), R"({"startDate":"2024-03-01","endDate":"2024-03-31","baseType":null,"locationId":null,"status":null})"},
        {overtime.toJson(), R"({"practitionerId":"pr-2","organizationId":null,"description":null,)"
                            R"("startTime":"2024-03-05T18:00:00.000","endTime":"2024-03-05T21:00:00.000"})"},
        {roster.toJson(), R"({"practitionerId":"pr-2","organizationId":null,"startTime":"2024-03-06T08:00:00.000",)"
                          R"("endTime":null,"dutyTypeId":null,"status":"ASSIGNED","breakTime":null,"acceptOverTime":false})"},
    };
    for (const auto& [written, expected] : cases) EXPECT_EQ(written.dump(), expected);
}

// Both bodies hold the same three values, but the discharge ends with notes and the cancellation
// with practitionerId. Sharing one writer between them would change one of the two texts.
TEST(InpatientBodies, DischargeAndItsCancellationOrderTheSameTexts) {
    CreateBodyPatientDischarge discharge;
    CreateBodyCancelDischarge cancel;
    discharge.admissionId = cancel.admissionId = "adm-1";
    discharge.practitionerId = cancel.practitionerId = "pr-1";
    discharge.notes = cancel.notes = "home";
    EXPECT_EQ(discharge.toJson().dump(), R"({"admissionId":"adm-1","practitionerId":"pr-1","notes":"home"})");
    EXPECT_EQ(cancel.toJson().dump(), R"({"admissionId":"adm-1","notes":"home","practitionerId":"pr-1"})");
}

TEST(CreateBodyCarePlan, ActivitiesKeyedByServiceWithoutTheirRecords) {
    // frequency and repeatCount are left alone here and come out as "QD" and 1. The second
    // activity sets both, to "BID" and 3, and leaves its date and location null.
    CreateCarePlanActivity vitals;
    vitals.startDate = DateTime::local(2024, 3, 5, 8, 0);
    vitals.locationId = "w-1";
    // The service record is attached only to show that it is not written: the activity's JSON has
    // four keys and none of them is the service.
    vitals.service = Service::fromJson(Json::parse(R"({"id":"svc-vitals","name":"Vitals"})"));
    CreateCarePlanActivity dressing;
    dressing.frequency = "BID";
    dressing.repeatCount = 3;
    // The activities keep the order given here, vitals before dressing, although the alphabet
    // would put dressing first. "IPD" goes out as episodeType, while baseType stays null.
    CreateBodyCarePlan plan({{"svc-vitals", vitals}, {"svc-dressing", dressing}}, "post-op", "IPD", "pat-1", "pr-1",
                            DateTime::local(2024, 3, 5), "Recovery");
    EXPECT_EQ(plan.toJson().dump(),
              R"({"practitionerId":"pr-1","description":"post-op","startDate":"2024-03-05T00:00:00.000","endDate":null,)"
              R"("baseType":null,"episodeId":null,"patientId":"pat-1","title":"Recovery",)"
              R"("activities":{"svc-vitals":{"frequency":"QD","repeatCount":1,"startDate":"2024-03-05T08:00:00.000",)"
              R"("locationId":"w-1"},"svc-dressing":{"frequency":"BID","repeatCount":3,"startDate":null,"locationId":null}},)"
              R"("patientIds":null,"packageId":null,"episodeType":"IPD","locationId":null,"organizationId":null,"emd":null})");
}

TEST(CreateBodyNursingPlan, LocationGoesIntoEveryEntry) {
    CreateBodyNursingPlan plan;
    plan.problemNumber = "2";
    // Set once on the plan and repeated in each problemPlan entry; the outer object has no
    // locationId of its own.
    plan.locationId = "w-3";
    // Each entry is a plan text with its evaluations, and each evaluation is wrapped in an object
    // of its own. The second entry has none and is written with an empty array, not with null or a
    // missing key.
    plan.problemPlan = {{"Turn every 2 h", {"skin intact", "no redness"}}, {"Fluids", {}}};
    EXPECT_EQ(plan.toJson().dump(),
              R"({"problemNumber":"2","problemPlan":[{"plan":"Turn every 2 h","locationId":"w-3","evaluationList":)"
              R"([{"evaluation":"skin intact"},{"evaluation":"no redness"}]},)"
              R"({"plan":"Fluids","locationId":"w-3","evaluationList":[]}]})");
}

} // namespace
