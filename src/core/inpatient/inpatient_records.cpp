#include "core/inpatient/inpatient_records.h"

#include <charconv>

#include "core/base/date_extensions.h"
#include "core/base/json_text.h"
#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

template <class R> Json writtenOrNull(const std::optional<R>& record) { return record ? record->toJson() : Json(); }

} // namespace HIS_LOCAL
} // namespace

void AdmissionQueue::describe(Schema<AdmissionQueue>& s) {
    using Q = AdmissionQueue;
    s.keepWhole(&Q::raw)
        .field("organizationId", &Q::organizationId)
        .field("patientId", &Q::patientId)
        .field("status", &Q::status)
        .field("requestedBy", &Q::requestedBy)
        .date("requestedDate", &Q::requestedDate, DateRead::LocalLenient)
        .field("priority", &Q::priority)
        .field("type", &Q::type)
        .field("note", &Q::note)
        .field("accompanyingDiagnosisIcd10", &Q::accompanyingDiagnosisIcd10)
        .field("primaryDiagnosisIcd10", &Q::primaryDiagnosisIcd10)
        .field("diagnosisOfComplicationsIcd10", &Q::diagnosisOfComplicationsIcd10)
        .field("patient", &Q::patient)
        .field("practitioner", &Q::practitioner)
        .field("location", &Q::location)
        .date("admissionDate", &Q::admissionDate, DateRead::LocalLenient)
        .field("requested", &Q::requested)
        .field("fromLocationId", &Q::fromLocationId)
        .field("fromLocation", &Q::fromLocation)
        .field("organizationName", &Q::organizationName)
        .field("organization", &Q::organization)
        .field("primaryDiagnosis", &Q::primaryDiagnosis)
        .field("cancelledReason", &Q::cancelledReason)
        .field("threeA", &Q::threeA)
        .field("threeB", &Q::threeB)
        .field("threeV", &Q::threeV);
}

AdmissionQueue AdmissionQueue::fromJson(const Json& json) { return readRecord<AdmissionQueue>(json); }

Json AdmissionQueue::toJson() const {
    Json out = writeFields(*this);
    out["primaryDiagnosis"] = HIS_LOCAL::writtenOrNull(primaryDiagnosis);
    return out;
}

namespace {
namespace HIS_LOCAL {

// The audit keys a record reads itself: dates leniently, in the given mode; no joined users.
template <class R> void ownAudit(Schema<R>& s, DateRead dates) {
    s.remove("creatorUser").remove("modifierUser");
    s.date("dateCreated", &BaseTableId::dateCreated, dates)
        .date("dateChanged", &BaseTableId::dateChanged, dates)
        .date("dateVoided", &BaseTableVoid::dateVoided, dates);
}

// A whole number from any value's text form: 7 and "7" give 7, 7.5 and "x" nothing.
std::optional<std::int64_t> wholeNumber(const Json& value) {
    const std::string text = textForm(value);
    std::int64_t out = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return out;
}

} // namespace HIS_LOCAL
} // namespace

void BedType::describe(Schema<BedType>& s) {
    HIS_LOCAL::ownAudit(s, DateRead::KeepZoneLenient);
    s.field("name", &BedType::name)
        .field("displayName", &BedType::displayName)
        .field("description", &BedType::description);
}
HIS_RECORD_DEFAULTS(BedType)

void Bed::describe(Schema<Bed>& s) {
    using B = Bed;
    HIS_LOCAL::ownAudit(s, DateRead::KeepZoneLenient);
    s.keepWhole(&B::raw)
        .field("locationId", &B::locationId)
        .field("bedTypeId", &B::bedTypeId)
        .field("wardId", &B::wardId)
        .field("bedTagId", &B::bedTagId)
        .field("bedType", &B::bedType)
        .field("service", &B::service)
        .field("code", &B::code)
        .field("locationRow", &B::locationRow)
        .field("locationColumn", &B::locationColumn)
        .field("bedTag", &B::bedTag)
        .field("status", &B::status)
        .field("baseType", &B::baseType)
        .field("location", &B::location)
        .field("room", &B::room)
        .field("ward", &B::ward);
}
HIS_RECORD_DEFAULTS(Bed)

void AdmissionDetail::describe(Schema<AdmissionDetail>& s) {
    using D = AdmissionDetail;
    HIS_LOCAL::ownAudit(s, DateRead::KeepZoneLenient);
    s.field("admissionId", &D::admissionId)
        .date("eventTime", &D::eventTime, DateRead::KeepZoneLenient)
        .field("eventType", &D::eventType)
        .field("notes", &D::notes)
        .field("practitionerId", &D::practitionerId)
        .field("bedId", &D::bedId);
}
HIS_RECORD_DEFAULTS(AdmissionDetail)

void Admission::describe(Schema<Admission>& s) {
    using A = Admission;
    HIS_LOCAL::ownAudit(s, DateRead::LocalLenient);
    s.keepWhole(&A::raw)
        .field("patientId", &A::patientId)
        .date("admissionDate", &A::admissionDate, DateRead::LocalLenient)
        .date("dischargeDate", &A::dischargeDate, DateRead::LocalLenient)
        .field("reasonForAdmission", &A::reasonForAdmission)
        .field("status", &A::status)
        .field("admittingPractitionerId", &A::admittingPractitionerId)
        .field("bedId", &A::bedId)
        .field("details", &A::details)
        .field("patient", &A::patient)
        .field("baseType", &A::baseType)
        .field("practitioner", &A::practitioner)
        .field("bed", &A::bed)
        .field("emrNo", &A::emrNo)
        .field("admissionQueueId", &A::admissionQueueId)
        .field("admissionQueue", &A::admissionQueue)
        .field("orderDetailId", &A::orderDetailId)
        .field("emergencyCaseId", &A::emergencyCaseId)
        .field("serviceId", &A::serviceId)
        .field("service", &A::service)
        .field("location", &A::location)
        .field("visitId", &A::visitId)
        .custom(
            "dayOfStay", [](A& r, const Json& v) { r.dayOfStay = HIS_LOCAL::wholeNumber(v); }, nullptr)
        .field("locationId", &A::locationId)
        .field("fromLocationId", &A::fromLocationId)
        .field("fromLocation", &A::fromLocation)
        .field("specialityId", &A::specialityId)
        .field("bookingId", &A::bookingId)
        .field("wardId", &A::wardId)
        .field("bedPatientAssignmentMapId", &A::bedPatientAssignmentMapId)
        .field("speciality", &A::speciality)
        .field("ward", &A::ward);
}
HIS_RECORD_DEFAULTS(Admission)

std::string Admission::getTitle() const {
    return DateTimeFormatting::toStringFormatted(admissionDate, "yyyy-MM-dd") + " " +
           (patient ? patient->fullName() : std::string()) + "~" +
           DateTimeFormatting::toStringFormatted(dischargeDate, "yyyy-MM-dd") + " - " +
           (location ? location->name.value_or("") : std::string());
}

void ProductUsage::describe(Schema<ProductUsage>& s) {
    using U = ProductUsage;
    s.keepWhole(&U::raw)
        .field("admissionId", &U::admissionId)
        .field("patientId", &U::patientId)
        .field("locationId", &U::locationId)
        .field("prescriptionDetailId", &U::prescriptionDetailId)
        .date("plannedDate", &U::plannedDate, DateRead::KeepZoneLenient)
        .field("serviceId", &U::serviceId)
        .field("usedBy", &U::usedBy)
        .date("usedDate", &U::usedDate, DateRead::KeepZoneLenient)
        .field("usedBodySite", &U::usedBodySite)
        .field("isDisposed", &U::isDisposed)
        .field("witness", &U::witness)
        .field("sideEffect", &U::sideEffect)
        .field("status", &U::status)
        .field("visitId", &U::visitId)
        .field("orderDetailId", &U::orderDetailId)
        .field("note", &U::note)
        .field("prescriptionDetail", &U::prescriptionDetail)
        .field("patient", &U::patient)
        .field("service", &U::service);
}

ProductUsage ProductUsage::fromJson(const Json& json) { return readRecord<ProductUsage>(json); }

Json ProductUsage::toJson() const {
    Json out = writeFields(*this);
    out["prescriptionDetail"] = HIS_LOCAL::writtenOrNull(prescriptionDetail);
    return out;
}

} // namespace his
