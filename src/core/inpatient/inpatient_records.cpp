/*
 * Ties the inpatient records to their JSON keys and builds the display texts derived from them.
 * Each describe method fills a Schema with keys and members; records with audit keys call ownAudit
 * first and choose how its dates are read. Values computed from others, such as fullBed or date,
 * are added with derived. Where the standard reading does not fit, the entry's read function is
 * replaced after the chain has registered it, so the order of calls matters: the key must exist
 * first, and a bed's status has to be read before its occupancy.
 */
#include "core/inpatient/inpatient_records.h"

#include <charconv>

#include "core/base/audit_forms.h"
#include "core/base/date_extensions.h"
#include "core/base/json_text.h"
#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The audit keys a record reads itself: "id" and "voided" required, the three dates lenient,
// turned into local time or left as parsed; no joined users.
template <class R> void ownAudit(Schema<R>& s, DateRead dates) {
    // The strict audit keys are registered before the three dates. The dates are bound to members
    // of BaseTableId and BaseTableVoid, so R has to derive from both.
    audit::strict(s);
    s.date("dateCreated", &BaseTableId::dateCreated, dates)
        .date("dateChanged", &BaseTableId::dateChanged, dates)
        .date("dateVoided", &BaseTableVoid::dateVoided, dates);
}

// A whole number from any value's text form: 7 and "7" give 7, 7.5 and "x" nothing.
std::optional<std::int64_t> wholeNumber(const Json& value) {
    // Kept in a local because from_chars returns a pointer into this text, which is compared with
    // its end below.
    const std::string text = textForm(value);
    std::int64_t out = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up. For "7.5" the parse succeeds with 7 but stops at the point,
    // so end falls short and the value is refused. A number beyond 64 bits sets error and is
    // refused too, as is "+3", since from_chars takes a leading minus but no plus.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return out;
}

// The one day format shared by date and getTitle, so both show days alike. The optional is passed
// on as it is, which leaves a missing date to the formatter.
std::string day(const std::optional<DateTime>& value) { return DateTimeFormatting::toStringFormatted(value, "yyyy-MM-dd"); }

} // namespace HIS_LOCAL
} // namespace

// Gives the type and the kind with a small first letter, so Ipd becomes "BedListType.ipd". The
// texts are fixed, so renaming an enumerator does not change them.
std::string bedListTypeText(BedListType type) {
    switch (type) {
    case BedListType::Ipd: return "BedListType.ipd";
    case BedListType::Emergency: return "BedListType.emergency";
    case BedListType::Icu: return "BedListType.icu";
    }
    // The switch has no default, so a compiler can warn about a kind added without a case. A value
    // outside the three cases ends here with an empty string.
    return {};
}

// Gives the upper-case base type for a kind of list, "ICU" for Icu. A new kind needs a case here
// as well as in bedListTypeText.
std::string bedListBaseType(BedListType type) {
    switch (type) {
    case BedListType::Ipd: return "IPD";
    case BedListType::Emergency: return "EMERGENCY";
    case BedListType::Icu: return "ICU";
    }
    return {};
}

void BedType::describe(Schema<BedType>& s) {
    HIS_LOCAL::ownAudit(s, DateRead::KeepZoneLenient);
    s.field("name", &BedType::name)
        .field("displayName", &BedType::displayName)
        .field("description", &BedType::description);
}
HIS_RECORD_DEFAULTS(BedType)

void BedTag::describe(Schema<BedTag>& s) {
    HIS_LOCAL::ownAudit(s, DateRead::KeepZoneLenient);
    s.field("name", &BedTag::name);
}
HIS_RECORD_DEFAULTS(BedTag)

void Bed::describe(Schema<Bed>& s) {
    using B = Bed;
    HIS_LOCAL::ownAudit(s, DateRead::KeepZoneLenient);
    // The lambda for bedPatientAssignmentMap ignores the bed and always supplies null. The one for
    // fullBed computes its text from the type and the code each time, so it cannot drift from
    // them.
    s.field("locationId", &B::locationId)
        .field("bedTypeId", &B::bedTypeId)
        .field("bedType", &B::bedType)
        .field("code", &B::code)
        .field("wardId", &B::wardId)
        .field("bedTagId", &B::bedTagId)
        .field("locationRow", &B::locationRow)
        .field("locationColumn", &B::locationColumn)
        .field("status", &B::status)
        .field("baseType", &B::baseType)
        .field("bedTag", &B::bedTag)
        .field("service", &B::service)
        .derived("bedPatientAssignmentMap", [](const B&) { return Json(); })
        .field("location", &B::location)
        .field("room", &B::room)
        .field("ward", &B::ward)
        .derived("fullBed", [](const B& b) { return Json(b.fullBed()); });
}
HIS_RECORD_DEFAULTS(Bed)

std::string Bed::fullBed() const {
    // The space stands even when a part is missing: type ICU with code 12 gives "ICU 12", no type
    // gives " 12", and neither gives a single space.
    return (bedType ? bedType->name.value_or("") : std::string()) + " " + code.value_or("");
}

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

void AdmissionQueue::describe(Schema<AdmissionQueue>& s) {
    using Q = AdmissionQueue;
    // There is no ownAudit call here, so this table sets no reading mode for audit dates. Its own
    // two dates are read with LocalLenient, as those of an admission are.
    s.field("organizationId", &Q::organizationId)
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
        .derived("primaryDiagnosisLabel", [](const Q& q) {
            // The label is optional, so an entry without a diagnosis supplies null here and not an
            // empty text.
            const auto label = q.primaryDiagnosisLabel();
            return label ? Json(*label) : Json();
        })
        .field("cancelledReason", &Q::cancelledReason)
        .field("threeA", &Q::threeA)
        .field("threeB", &Q::threeB)
        .field("threeV", &Q::threeV);
}
HIS_RECORD_DEFAULTS(AdmissionQueue)

std::optional<std::string> AdmissionQueue::primaryDiagnosisLabel() const {
    if (!primaryDiagnosis) return std::nullopt;
    return primaryDiagnosis->getIcd10WithCode();
}

void Admission::describe(Schema<Admission>& s) {
    using A = Admission;
    // The one record here that passes LocalLenient to ownAudit, in line with its admission and
    // discharge dates; the other callers pass KeepZoneLenient.
    HIS_LOCAL::ownAudit(s, DateRead::LocalLenient);
    // The keys bedFull and fullBed supply the same text, both from fullBed(), so a change to that
    // method shows under both.
    s.field("patientId", &A::patientId)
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
        .derived("bedFull", [](const A& a) { return Json(a.fullBed()); })
        .field("orderDetailId", &A::orderDetailId)
        .field("emergencyCaseId", &A::emergencyCaseId)
        .field("serviceId", &A::serviceId)
        .field("service", &A::service)
        .derived("fullBed", [](const A& a) { return Json(a.fullBed()); })
        .field("location", &A::location)
        .field("visitId", &A::visitId)
        .field("dayOfStay", &A::dayOfStay)
        .field("locationId", &A::locationId)
        .field("fromLocationId", &A::fromLocationId)
        .field("fromLocation", &A::fromLocation)
        .field("specialityId", &A::specialityId)
        .field("bookingId", &A::bookingId)
        .field("bedPatientAssignmentMapId", &A::bedPatientAssignmentMapId)
        .field("speciality", &A::speciality)
        .derived("allergies",
                 [](const A& a) {
                     // Unset allergies supply null and an empty list supplies an empty array, so
                     // the two stay apart.
                     if (!a.allergies) return Json();
                     Json list = Json::array();
                     for (const Allergy& allergy : *a.allergies) list.push_back(allergy.toJson());
                     return list;
                 })
        .derived("redFlags", [](const A& a) { return a.redFlags ? Json(*a.redFlags) : Json(); })
        .field("wardId", &A::wardId)
        .derived("date", [](const A& a) { return Json(a.date()); })
        .field("ward", &A::ward);
    // Replaces only the reader of a key already registered, so this has to follow the chain, and
    // the key text must be the same in both places. A count sent as 5 or as "5" gives 5, while
    // "5.5" leaves the member without a value.
    s.fieldFor("dayOfStay")->read = [](A& r, const Json& v) { r.dayOfStay = HIS_LOCAL::wholeNumber(v); };
}
HIS_RECORD_DEFAULTS(Admission)

void IpdDashboardCounts::describe(Schema<IpdDashboardCounts>& s) {
    using T = IpdDashboardCounts;
    s.field("patients", &T::patients)
        .field("discharged", &T::discharged)
        .field("totalAdmissions", &T::totalAdmissions)
        .field("totalTransfer", &T::totalTransfer)
        .field("availableBeds", &T::availableBeds);
}
HIS_RECORD_DEFAULTS(IpdDashboardCounts)

std::string Admission::fullBed() const {
    // No bed gives the same text as a bed without type and code, a bare separator. Otherwise type
    // ICU and code 12 give "ICU - 12", where Bed::fullBed gives "ICU 12".
    if (!bed) return " - ";
    return (bed->bedType ? bed->bedType->name.value_or("") : std::string()) + " - " + bed->code.value_or("");
}

std::string Admission::date() const { return HIS_LOCAL::day(admissionDate) + " ~ " + HIS_LOCAL::day(dischargeDate); }

// Joins admission day, patient name, discharge day and location as "day name~day - location". The
// separators are fixed, so without a patient and a location the text is "day ~day - ".
std::string Admission::getTitle() const {
    return HIS_LOCAL::day(admissionDate) + " " + (patient ? patient->fullName() : std::string()) + "~" +
           HIS_LOCAL::day(dischargeDate) + " - " + (location ? location->name.value_or("") : std::string());
}

// Builds three labelled lines from the admission queue entry. The labels stay even without an
// entry, each with nothing after it, so the result is never empty.
std::string Admission::get3abv() const {
    // A plain pointer, null without an entry, so that each of the three texts needs just a short
    // test. It points into this admission and is used only within this call.
    const AdmissionQueue* q = admissionQueue ? &*admissionQueue : nullptr;
    return "3а: " + (q ? q->threeA : std::string()) + "\n 3б: " + (q ? q->threeB : std::string()) + "\n 3в: " +
           (q ? q->threeV : std::string());
}

void TransferRequest::describe(Schema<TransferRequest>& s) {
    using T = TransferRequest;
    HIS_LOCAL::ownAudit(s, DateRead::KeepZoneLenient);
    // The transferDateTime key is read with LocalLenient while the audit dates above keep their
    // zone. The diagnoseId key is given with a type but no member, so this table binds its value
    // to nothing in the record.
    s.field("patientId", &T::patientId)
        .field("toBedId", &T::toBedId)
        .field("fromBedId", &T::fromBedId)
        .field("fromPractitionerId", &T::fromPractitionerId)
        .field("toPractitionerId", &T::toPractitionerId)
        .date("transferDateTime", &T::transferDateTime, DateRead::LocalLenient)
        .field("transferType", &T::transferType)
        .field("requestedBy", &T::requestedBy)
        .field("approvedBy", &T::approvedBy)
        .field("fromLocationId", &T::fromLocationId)
        .field("toLocationId", &T::toLocationId)
        .field("admissionId", &T::admissionId)
        .field("reason", &T::reason)
        .field("status", &T::status)
        .field("fromBaseType", &T::fromBaseType)
        .field("toBaseType", &T::toBaseType)
        .field("priority", &T::priority)
        .field("patient", &T::patient)
        .field("fromPractitioner", &T::fromPractitioner)
        .field("fromLocation", &T::fromLocation)
        .field("toLocation", &T::toLocation)
        .checked<std::string>("diagnoseId");
}
HIS_RECORD_DEFAULTS(TransferRequest)

void IpdTransfer::describe(Schema<IpdTransfer>& s) {
    using T = IpdTransfer;
    HIS_LOCAL::ownAudit(s, DateRead::KeepZoneLenient);
    // The keys transferDate and transferDateTime each have their own member, and neither stands in
    // for the other here. The dayOfStay key is registered with number, whereas Admission swaps in
    // a reader of its own.
    s.field("fromAdmissionId", &T::fromAdmissionId)
        .field("toAdmissionId", &T::toAdmissionId)
        .field("toBedId", &T::toBedId)
        .field("fromBedId", &T::fromBedId)
        .field("fromPractitionerId", &T::fromPractitionerId)
        .field("toPractitionerId", &T::toPractitionerId)
        .date("transferDate", &T::transferDate, DateRead::LocalLenient)
        .field("reason", &T::reason)
        .field("status", &T::status)
        .field("requestedBy", &T::requestedBy)
        .field("approvedBy", &T::approvedBy)
        .field("fromLocationId", &T::fromLocationId)
        .field("toLocationId", &T::toLocationId)
        .field("transferType", &T::transferType)
        .field("diagnosisCode", &T::diagnosisCode)
        .number("dayOfStay", &T::dayOfStay)
        .field("priority", &T::priority)
        .field("toAdmission", &T::toAdmission)
        .field("fromAdmission", &T::fromAdmission)
        .field("patientId", &T::patientId)
        .field("patient", &T::patient)
        .date("transferDateTime", &T::transferDateTime, DateRead::LocalLenient)
        .field("fromLocation", &T::fromLocation)
        .field("toLocation", &T::toLocation)
        .field("requested", &T::requested)
        .field("fromPractitioner", &T::fromPractitioner);
}
HIS_RECORD_DEFAULTS(IpdTransfer)

void BedCount::describe(Schema<BedCount>& s) { s.field("count", &BedCount::count).field("status", &BedCount::status); }
HIS_RECORD_DEFAULTS(BedCount)

void BedPatientClass::describe(Schema<BedPatientClass>& s) {
    using C = BedPatientClass;
    HIS_LOCAL::ownAudit(s, DateRead::KeepZoneLenient);
    // The start and end keep their zone here, while BedPatientAssignmentMap reads the same two
    // keys with LocalLenient, so allow for the zone when comparing times from the two records.
    s.field("admissionId", &C::admissionId)
        .field("admission", &C::admission)
        .field("locationId", &C::locationId)
        .field("patientId", &C::patientId)
        .field("patient", &C::patient)
        .field("bedId", &C::bedId)
        .field("encounterId", &C::encounterId)
        .date("startDatetime", &C::startDatetime, DateRead::KeepZoneLenient)
        .date("endDateTime", &C::endDateTime, DateRead::KeepZoneLenient)
        .field("status", &C::status);
}
HIS_RECORD_DEFAULTS(BedPatientClass)

void BedPatient::describe(Schema<BedPatient>& s) {
    using P = BedPatient;
    HIS_LOCAL::ownAudit(s, DateRead::KeepZoneLenient);
    // The status key has to stay ahead of bedPatient in this chain: the reader set below asks
    // bedStatus(), which needs the status already read.
    s.field("locationId", &P::locationId)
        .field("bedTypeId", &P::bedTypeId)
        .field("bedType", &P::bedType)
        .field("code", &P::code)
        .field("locationRow", &P::locationRow)
        .field("locationColumn", &P::locationColumn)
        .field("status", &P::status)
        .field("bedTagId", &P::bedTagId)
        .field("bedPatient", &P::bedPatient)
        .field("bedTag", &P::bedTag)
        .field("patientId", &P::patientId)
        .field("patient", &P::patient)
        .field("location", &P::location);
    // Read after "status" (the table's order): an occupancy of a bed that is not occupied is
    // dropped unread.
    s.fieldFor("bedPatient")->read = [](P& r, const Json& v) {
        // For any other status nothing is assigned, so bedPatient keeps what it held. The patient
        // under its own key does not depend on this test.
        if (r.bedStatus() == BedStatus::Occupied) r.bedPatient = JsonCodec<BedPatientClass>::read(v);
    };
}
HIS_RECORD_DEFAULTS(BedPatient)

void BedPatientAssignmentMap::describe(Schema<BedPatientAssignmentMap>& s) {
    using M = BedPatientAssignmentMap;
    HIS_LOCAL::ownAudit(s, DateRead::KeepZoneLenient);
    s.field("admissionId", &M::admissionId)
        .field("admission", &M::admission)
        .field("patientId", &M::patientId)
        .field("patient", &M::patient)
        .field("bedId", &M::bedId)
        .field("bed", &M::bed)
        .field("encounterId", &M::encounterId)
        .date("startDatetime", &M::startDatetime, DateRead::LocalLenient)
        .date("endDateTime", &M::endDateTime, DateRead::LocalLenient)
        .field("locationId", &M::locationId)
        .field("status", &M::status)
        .field("location", &M::location);
}
HIS_RECORD_DEFAULTS(BedPatientAssignmentMap)

void BedWithSlots::describe(Schema<BedWithSlots>& s) {
    // The key is slots while the member is bookings; this line is what links the two names.
    s.field("bed", &BedWithSlots::bed).field("slots", &BedWithSlots::bookings);
}
HIS_BODY_DEFAULTS(BedWithSlots)

void ProductUsage::describe(Schema<ProductUsage>& s) {
    using U = ProductUsage;
    // Both plannedDate and usedDate keep their zone, unlike the admission dates, which are read
    // with LocalLenient.
    s.field("admissionId", &U::admissionId)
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
HIS_RECORD_DEFAULTS(ProductUsage)

void BedLocationMapModel::describe(Schema<BedLocationMapModel>& s) {
    using M = BedLocationMapModel;
    HIS_LOCAL::ownAudit(s, DateRead::KeepZoneLenient);
    // The place of the bed is held under row and column, where Bed and BedPatient use the keys
    // locationRow and locationColumn.
    s.field("locationId", &M::locationId)
        .field("bedId", &M::bedId)
        .field("bed", &M::bed)
        .field("row", &M::row)
        .field("column", &M::column);
}
HIS_RECORD_DEFAULTS(BedLocationMapModel)

void ProductDispense::describe(Schema<ProductDispense>& s) {
    using D = ProductDispense;
    // Refers to the admission, service, order detail and prescription by id only; no nested
    // records are registered, in contrast to ProductUsage.
    s.field("admissionId", &D::admissionId)
        .field("serviceId", &D::serviceId)
        .date("dispensedDate", &D::dispensedDate, DateRead::KeepZoneLenient)
        .field("dispensedBy", &D::dispensedBy)
        .field("orderDetailId", &D::orderDetailId)
        .field("prescriptionId", &D::prescriptionId)
        .field("status", &D::status);
}
HIS_RECORD_DEFAULTS(ProductDispense)

} // namespace his
