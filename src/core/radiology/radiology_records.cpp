/*
 * Ties the members of the radiology records to their JSON keys. Each describe lists the pairs of
 * one record in a Schema, which reading and writing then share, so a new member needs an entry
 * there besides its declaration. RadiologyService spells out its own reading, writing and cloning,
 * with a shortened written form; the other three records rely on HIS_RECORD_DEFAULTS.
 */
#include "core/radiology/radiology_records.h"

#include "core/base/audit_forms.h"
#include "core/base/date_extensions.h"
#include "core/base/schema.h"

namespace his {

void RadiologyService::describe(Schema<RadiologyService>& s) {
    using R = RadiologyService;
    // "parentId" and "serviceTypeId" are the service's own keys, read with them.
    s.field("modality", &R::modality)
        .field("aeTitle", &R::aeTitle)
        .field("station", &R::station)
        .field("spStepId", &R::spStepId)
        .field("spStepDesc", &R::spStepDesc)
        .field("reqProcId", &R::reqProcId)
        .field("reqProcDesc", &R::reqProcDesc);
}

RadiologyService RadiologyService::fromJson(const Json& json) { return readRecord<RadiologyService>(json); }

Json RadiologyService::toJson() const {
    // The fields are written first and then shortened with this list. The keys match those of
    // describe by spelling alone, so a key renamed there must be renamed here too.
    return shortForm(writeFields(*this), {"parentId", "serviceTypeId", "modality", "aeTitle", "station", "spStepId",
                                          "spStepDesc", "reqProcId", "reqProcDesc"});
}

// Copies at the object's own type, so a copy made through a Service pointer keeps the imaging
// fields. The caller owns the result.
std::unique_ptr<Service> RadiologyService::clone() const { return std::make_unique<RadiologyService>(*this); }

void RadiologyStudy::describe(Schema<RadiologyStudy>& s) {
    using R = RadiologyStudy;
    s.field("orderId", &R::orderId)
        .field("order", &R::order)
        .field("studyInstanceUid", &R::studyInstanceUid)
        .field("studyAccessionUid", &R::studyAccessionUid)
        .field("studyDescription", &R::studyDescription)
        .field("status", &R::status)
        .field("modality", &R::modality)
        .field("practionerId", &R::practionerId)
        .field("practitioner", &R::practitioner)
        .field("reports", &R::reports)
        .field("patientId", &R::patientId)
        .field("patient", &R::patient)
        .date("scheduledDate", &R::scheduledDate, DateRead::KeepZoneLenient);
}
HIS_RECORD_DEFAULTS(RadiologyStudy)

std::string RadiologyStudy::getTitle() const {
    // The two branches differ in type, so the result is a temporary copy of the service; binding
    // it to a const reference keeps it alive until the function returns.
    const std::optional<RadiologyService>& service = order ? (*order)->service : std::nullopt;
    // A creation time of 5 March 2024, 09:07 and a service named "CT" give "2024/03/05 09:07 CT";
    // with neither, just the blank is left.
    return DateTimeFormatting::toStringFormatted(dateCreated, "yyyy/MM/dd HH:mm") + " " +
           (service ? service->name.value_or("") : std::string());
}

void RadiologyStudyReport::describe(Schema<RadiologyStudyReport>& s) {
    using R = RadiologyStudyReport;
    // The shared audit keys come from this helper and are therefore not listed below. The study
    // and the order make no such call.
    audit::common(s);
    s.field("studyId", &R::studyId)
        .field("reportText", &R::reportText)
        .field("reportedById", &R::reportedById)
        .field("reportedBy", &R::reportedBy);
}
HIS_RECORD_DEFAULTS(RadiologyStudyReport)

void RadiologyOrder::describe(Schema<RadiologyOrder>& s) {
    using R = RadiologyOrder;
    // Both dates are read as local time, unlike the study's scheduledDate, which keeps its zone.
    // On a machine at +08:00, a text of 08:00 at +00:00 reads 16:00 here and 08:00 in the study.
    s.field("patientId", &R::patientId)
        .field("visitId", &R::visitId)
        .field("orderDetailId", &R::orderDetailId)
        .field("serviceId", &R::serviceId)
        .field("service", &R::service)
        .field("studyId", &R::studyId)
        .field("study", &R::study)
        .date("requestedDate", &R::requestedDate, DateRead::LocalLenient)
        .field("status", &R::status)
        .field("detail", &R::detail)
        .field("priority", &R::priority)
        .field("reason", &R::reason)
        .field("instruction", &R::instruction)
        .field("isPregnant", &R::isPregnant)
        .field("pregnancyWeek", &R::pregnancyWeek)
        .field("lastPeriod", &R::lastPeriod)
        .field("transportMode", &R::transportMode)
        .field("sendTo", &R::sendTo)
        .field("specialityId", &R::specialityId)
        .field("speciality", &R::speciality)
        .field("patient", &R::patient)
        .field("locationId", &R::locationId)
        .date("scheduledDate", &R::scheduledDate, DateRead::LocalLenient);
}
HIS_RECORD_DEFAULTS(RadiologyOrder)

} // namespace his
