/*
 * Lists, for each request body, the JSON keys it is written with and where their values come from.
 * A describe method fills a Schema in the order of its calls, mixing keys bound to a member, keys
 * computed by a lambda through derived, and keys named without a member through body::nullKey.
 * Chains break off and resume around the body:: helpers so that the keys keep their sequence.
 * Optional dates are bound with date or inpatientDay, plain DateTime members with body::dateValue.
 * Care-plan activities have their own table, and the care plan writes them through their toJson.
 */
#include "core/inpatient/inpatient_bodies.h"

#include "core/base/body_schema.h"

namespace his {
namespace {

// Registers a text computed from the optional date that member points to. The pointer to member is
// captured by value, so the lambda holds no reference to this function's parameter once it has
// returned.
template <class R> Schema<R>& inpatientDay(Schema<R>& s, const char* key, std::optional<DateTime> R::*member) {
    return s.derived(key, [member](const R& r) { return Json(r.*member ? (r.*member)->toDateString() : ""); });
}

} // namespace

void CreateBodyAdmissionQueue::describe(Schema<CreateBodyAdmissionQueue>& s) {
    using B = CreateBodyAdmissionQueue;
    s.field("locationId", &B::locationId)
        .field("patientId", &B::patientId)
        .field("requestedBy", &B::requestedBy)
        .date("requestedDate", &B::requestedDate)
        .field("priority", &B::priority)
        .field("baseType", &B::baseType)
        .field("note", &B::note)
        .field("accompanyingDiagnosisIcd10", &B::accompanyingDiagnosisIcd10)
        .field("primaryDiagnosisIcd10", &B::primaryDiagnosisIcd10)
        .field("diagnosisOfComplicationsIcd10", &B::diagnosisOfComplicationsIcd10)
        .date("admissionDate", &B::admissionDate)
        .field("status", &B::status)
        .field("fromLocationId", &B::fromLocationId)
        .field("organizationId", &B::organizationId)
        .field("cancelledReason", &B::cancelledReason)
        .field("emergencyCaseId", &B::emergencyCaseId)
        .field("threeA", &B::threeA)
        .field("threeB", &B::threeB)
        .field("threeV", &B::threeV);
}
HIS_BODY_DEFAULTS(CreateBodyAdmissionQueue)

void UpdateBodyBed::describe(Schema<UpdateBodyBed>& s) {
    // Only status and bedTagid have a member. The other six keys are named without one, so no
    // value set on this body can reach them; filling one takes a new member and a field call in
    // the same place.
    for (const char* key : {"locationId", "bedTypeId", "number", "locationRow", "locationColumn"}) body::nullKey(s, key);
    s.field("status", &UpdateBodyBed::status).field("bedTagid", &UpdateBodyBed::bedTagid);
    body::nullKey(s, "purpose");
}
HIS_BODY_DEFAULTS(UpdateBodyBed)

void CreateBodyAdmission::describe(Schema<CreateBodyAdmission>& s) {
    // Of the seventeen keys only dischargeDate and requestedBy are bound to members, so a caller
    // can set nothing else. The loops are split around those two to hold the order of the keys.
    body::nullKey(s, "patientId");
    body::dateValue(s, "dischargeDate", &CreateBodyAdmission::dischargeDate);
    for (const char* key : {"reasonForAdmission", "practitionerId", "bedId", "admissionDate", "notes", "locationId",
                            "emrNo", "admissionQueueId", "specialityId", "serviceId", "organizationId"})
        body::nullKey(s, key);
    s.field("requestedBy", &CreateBodyAdmission::requestedBy);
    for (const char* key : {"bookingId", "baseType", "emergencyCaseId"}) body::nullKey(s, key);
}
HIS_BODY_DEFAULTS(CreateBodyAdmission)

void CreateBodyBedPatientAssignmentMap::describe(Schema<CreateBodyBedPatientAssignmentMap>& s) {
    using B = CreateBodyBedPatientAssignmentMap;
    s.field("admissionId", &B::admissionId)
        .field("patientId", &B::patientId)
        .field("bedId", &B::bedId)
        .field("encounterId", &B::encounterId);
    // Both ends are plain DateTime members, hence dateValue and not date; the chain stops here
    // because the helper takes the schema as an argument.
    body::dateValue(s, "startDatetime", &B::startDatetime);
    body::dateValue(s, "endDateTime", &B::endDateTime);
    s.field("locationId", &B::locationId).field("status", &B::status);
}
HIS_BODY_DEFAULTS(CreateBodyBedPatientAssignmentMap)

void CreateBodyTransferLocation::describe(Schema<CreateBodyTransferLocation>& s) {
    using B = CreateBodyTransferLocation;
    s.field("admissionId", &B::admissionId).field("priority", &B::priority).field("toLocationId", &B::toLocationId);
    body::dateValue(s, "transferDate", &B::transferDate);
    s.field("reason", &B::reason)
        .field("fromBaseType", &B::fromBaseType)
        .field("toBaseType", &B::toBaseType)
        .field("diagnoseId", &B::diagnoseId);
}
HIS_BODY_DEFAULTS(CreateBodyTransferLocation)

void CreateBodyTransferLocationApprove::describe(Schema<CreateBodyTransferLocationApprove>& s) {
    using B = CreateBodyTransferLocationApprove;
    s.field("transferRequestId", &B::transferRequestId);
    // Three keys have no member behind them, emergencyCaseId, surgeryId and practitionerId; they
    // are woven between the three that the caller fills.
    body::nullKey(s, "emergencyCaseId");
    body::nullKey(s, "surgeryId");
    s.field("admissionId", &B::admissionId);
    body::nullKey(s, "practitionerId");
    s.field("locationId", &B::locationId);
}
HIS_BODY_DEFAULTS(CreateBodyTransferLocationApprove)

void CreateBodyBedTransfer::describe(Schema<CreateBodyBedTransfer>& s) {
    s.field("bedId", &CreateBodyBedTransfer::bedId).field("admissionId", &CreateBodyBedTransfer::admissionId);
    body::dateValue(s, "transferDateTime", &CreateBodyBedTransfer::transferDateTime);
}
HIS_BODY_DEFAULTS(CreateBodyBedTransfer)

void CreateBodyPatientDischarge::describe(Schema<CreateBodyPatientDischarge>& s) {
    s.field("admissionId", &CreateBodyPatientDischarge::admissionId)
        .field("practitionerId", &CreateBodyPatientDischarge::practitionerId)
        .field("notes", &CreateBodyPatientDischarge::notes);
}
HIS_BODY_DEFAULTS(CreateBodyPatientDischarge)

void CreateBodyCancelDischarge::describe(Schema<CreateBodyCancelDischarge>& s) {
    s.field("admissionId", &CreateBodyCancelDischarge::admissionId)
        .field("notes", &CreateBodyCancelDischarge::notes)
        .field("practitionerId", &CreateBodyCancelDischarge::practitionerId);
}
HIS_BODY_DEFAULTS(CreateBodyCancelDischarge)

void CreateBodyBedDashboard::describe(Schema<CreateBodyBedDashboard>& s) {
    using B = CreateBodyBedDashboard;
    inpatientDay(s, "startDate", &B::startDate);
    inpatientDay(s, "endDate", &B::endDate);
    s.field("baseType", &B::baseType).field("locationId", &B::locationId).field("status", &B::status);
}
HIS_BODY_DEFAULTS(CreateBodyBedDashboard)

void CreateCarePlanActivity::describe(Schema<CreateCarePlanActivity>& s) {
    using A = CreateCarePlanActivity;
    s.field("frequency", &A::frequency)
        .field("repeatCount", &A::repeatCount)
        .date("startDate", &A::startDate)
        .field("locationId", &A::locationId);
}
// Runs the table above over this activity. The care plan calls it once per activity, since an
// activity is nested in that body and is not a body itself.
Json CreateCarePlanActivity::toJson() const { return writeFields(*this); }

void CreateBodyCarePlan::describe(Schema<CreateBodyCarePlan>& s) {
    using B = CreateBodyCarePlan;
    s.field("practitionerId", &B::practitionerId).field("description", &B::description);
    body::dateValue(s, "startDate", &B::startDate);
    s.date("endDate", &B::endDate)
        .field("baseType", &B::baseType)
        .field("episodeId", &B::episodeId)
        .field("patientId", &B::patientId)
        .field("title", &B::title)
        .derived("activities",
                 [](const B& b) {
                     // Starts as an object so that a plan without activities gives {} and not
                     // null. Each service id becomes a key, so a repeated id leaves one entry with
                     // the last activity: the pairs (s1, a) and (s1, b) end as s1 with b.
                     Json out = Json::object();
                     for (const auto& [serviceId, activity] : b.activities) out[serviceId] = activity.toJson();
                     return out;
                 })
        .field("patientIds", &B::patientIds)
        .field("packageId", &B::packageId)
        .field("episodeType", &B::episodeType);
    for (const char* key : {"locationId", "organizationId", "emd"}) body::nullKey(s, key);
}
HIS_BODY_DEFAULTS(CreateBodyCarePlan)

void CreateBodyNursingPlan::describe(Schema<CreateBodyNursingPlan>& s) {
    using B = CreateBodyNursingPlan;
    s.field("problemNumber", &B::problemNumber).derived("problemPlan", [](const B& b) {
        Json plans = Json::array();
        for (const auto& entry : b.problemPlan) {
            // Each evaluation text gets an object of its own: the texts a and b become
            // [{"evaluation":"a"},{"evaluation":"b"}], and an empty list stays an empty array.
            Json evaluations = Json::array();
            for (const auto& e : entry.evaluationList) evaluations.push_back(Json{{"evaluation", e}});
            Json plan = Json::object();
            // An entry without a plan text keeps the key with null, so it still has all three
            // keys.
            plan["plan"] = entry.plan ? Json(*entry.plan) : Json();
            // The location belongs to the whole body, not to the entry: it is repeated in each
            // plan and has no key at the top level, so without plans it is not written at all.
            plan["locationId"] = b.locationId ? Json(*b.locationId) : Json();
            plan["evaluationList"] = std::move(evaluations);
            plans.push_back(std::move(plan));
        }
        return plans;
    });
}
HIS_BODY_DEFAULTS(CreateBodyNursingPlan)

void CreateBodyNursingOvertime::describe(Schema<CreateBodyNursingOvertime>& s) {
    using B = CreateBodyNursingOvertime;
    s.field("practitionerId", &B::practitionerId)
        .field("organizationId", &B::organizationId)
        .field("description", &B::description);
    body::dateValue(s, "startTime", &B::startTime);
    body::dateValue(s, "endTime", &B::endTime);
}
HIS_BODY_DEFAULTS(CreateBodyNursingOvertime)

void CreateBodyDutyRoster::describe(Schema<CreateBodyDutyRoster>& s) {
    using B = CreateBodyDutyRoster;
    // The time keys are the same as in the overtime body, but their members are optional here, so
    // they are registered with date.
    s.field("practitionerId", &B::practitionerId)
        .field("organizationId", &B::organizationId)
        .date("startTime", &B::startTime)
        .date("endTime", &B::endTime)
        .field("dutyTypeId", &B::dutyTypeId)
        .field("status", &B::status)
        .date("breakTime", &B::breakTime)
        .field("acceptOverTime", &B::acceptOverTime);
}
HIS_BODY_DEFAULTS(CreateBodyDutyRoster)

} // namespace his
