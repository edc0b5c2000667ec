/*
 * Describes the JSON keys of the bodies for radiology orders, study reports and study status
 * changes. Only the order body writes its JSON by hand, because it also carries extra values whose
 * keys are not fixed.
 */
#include "core/orders/radiology_bodies.h"

#include "core/base/body_schema.h"

namespace his {

void CreateBodyRadiologyOrder::describe(Schema<CreateBodyRadiologyOrder>& s) {
    using B = CreateBodyRadiologyOrder;
    s.field("patientId", &B::patientId)
        .field("practitionerId", &B::practitionerId)
        .field("visitId", &B::visitId)
        .field("specialityId", &B::specialityId)
        .field("serviceId", &B::serviceId)
        .field("parentVisitId", &B::parentVisitId)
        .field("organizationId", &B::organizationId);
}

Json CreateBodyRadiologyOrder::toJson() const {
    Json out = writeFields(*this);
    // The extras are laid over the fixed fields, so on a shared key the extra wins: a serviceId of
    // "S1" with an extra serviceId "S2" is sent as "S2". Writing the fixed fields last would
    // reverse that.
    for (const auto& [key, value] : extra.entries()) out[key] = value.toJson();  // an existing key keeps its place
    return out;
}

void CreateBodyRadiologyStudyReport::describe(Schema<CreateBodyRadiologyStudyReport>& s) {
    using B = CreateBodyRadiologyStudyReport;
    s.field("studyId", &B::studyId).field("reportText", &B::reportText).field("reportedById", &B::reportedById);
    body::dateValue(s, "reportDate", &B::reportDate);
}
HIS_BODY_DEFAULTS(CreateBodyRadiologyStudyReport)

void CreateBodyRadiologyStudyStatus::describe(Schema<CreateBodyRadiologyStudyStatus>& s) {
    s.field("studyId", &CreateBodyRadiologyStudyStatus::studyId).field("status", &CreateBodyRadiologyStudyStatus::status);
}
HIS_BODY_DEFAULTS(CreateBodyRadiologyStudyStatus)

} // namespace his
