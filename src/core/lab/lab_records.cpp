#include "core/lab/lab_records.h"

#include "core/base/schema.h"
#include "core/base/body_schema.h"

namespace his {

void LabResultSimple::describe(Schema<LabResultSimple>& s) {
    using L = LabResultSimple;
    s.remove("dateCreated").remove("creatorUserId").remove("dateChanged").remove("modifierUserId").remove("uuid");
    s.field("code", &L::code)
        .field("typeId", &L::typeId)
        .field("type", &L::type)
        .field("nameMn", &L::nameMn)
        .field("nameEn", &L::nameEn)
        .field("reference", &L::reference)
        .field("result", &L::result)
        .field("flag", &L::flag)
        .field("unit", &L::unit)
        .field("istest", &L::istest)
        .field("hasparameter", &L::hasparameter)
        .field("parent", &L::parent)
        .field("paid", &L::paid)
        .field("danger", &L::danger)
        .field("specimen", &L::specimen)
        .field("deviceName", &L::deviceName)
        .field("collectedTechnician", &L::collectedTechnician)
        .date("colledtedDate", &L::colledtedDate, DateRead::KeepZoneLenient)
        .field("performedTechnician", &L::performedTechnician)
        .date("performedDate", &L::performedDate, DateRead::KeepZoneLenient)
        .field("confirmedDoctor", &L::confirmedDoctor)
        .date("confirmedDate", &L::confirmedDate, DateRead::KeepZoneLenient)
        .field("rtype", &L::rtype);
    body::number(s, "low", &L::low);
    body::number(s, "high", &L::high);
    s.field("barcode", &L::barcode).field("specimenId", &L::specimenId);
}
HIS_RECORD_DEFAULTS(LabResultSimple)

void LabResult::describe(Schema<LabResult>& s) {
    s.field("analyzeId", &LabResult::analyzeId).field("value", &LabResult::value);
}
HIS_RECORD_DEFAULTS(LabResult)

void LabBacteriaList::describe(Schema<LabBacteriaList>& s) {
    using L = LabBacteriaList;
    s.field("type", &L::type).field("code", &L::code).field("name", &L::name).field("seq", &L::seq);
}
HIS_RECORD_DEFAULTS(LabBacteriaList)

void LabAntibiotics::describe(Schema<LabAntibiotics>& s) {
    using L = LabAntibiotics;
    s.field("classId", &L::classId)
        .field("code", &L::code)
        .field("name", &L::name)
        .field("seq", &L::seq)
        .field("low", &L::low)
        .field("high", &L::high)
        .field("volume", &L::volume)
        .field("remarks", &L::remarks);
}
HIS_RECORD_DEFAULTS(LabAntibiotics)

void LabBacResults::describe(Schema<LabBacResults>& s) {
    s.field("id", &LabBacResults::id)
        .field("resultAmount", &LabBacResults::resultAmount)
        .field("resultSIR", &LabBacResults::resultSIR);
}
HIS_RECORD_DEFAULTS(LabBacResults)

void LabResults::describe(Schema<LabResults>& s) {
    s.field("id", &LabResults::id).field("result", &LabResults::result);
}
HIS_RECORD_DEFAULTS(LabResults)

} // namespace his

namespace his {

void LabMainOrder::describe(Schema<LabMainOrder>& s) {
    using L = LabMainOrder;
    s.keepWhole(&L::raw)
        .field("visitId", &L::visitId)
        .field("patientId", &L::patientId)
        .field("locationId", &L::locationId)
        .field("organizationId", &L::organizationId)
        .field("paymentStatus", &L::paymentStatus)
        .field("barcode", &L::barcode)
        .field("barcodeDate", &L::barcodeDate)
        .field("note", &L::note)
        .field("specimenId", &L::specimenId)
        .field("specimen", &L::specimen)
        .field("service", &L::service)
        .field("department", &L::department)
        .field("ward", &L::ward)
        .field("isPregnant", &L::isPregnant)
        .field("pregnancyWeek", &L::pregnancyWeek)
        .field("lastPeriod", &L::lastPeriod)
        .field("transportMode", &L::transportMode)
        .field("sendTo", &L::sendTo)
        .field("patient", &L::patient)
        .field("urgent", &L::urgent)
        .date("scheduledDate", &L::scheduledDate, DateRead::LocalLenient);
}
HIS_RECORD_DEFAULTS(LabMainOrder)

namespace {
namespace HIS_LOCAL {

// The catalogue records' audit keys: no "uuid", dates read leniently in the zone of the text.
template <class R> void catalogueBase(Schema<R>& s) {
    s.keepWhole(&R::raw)
        .remove("uuid")
        .date("dateCreated", &BaseTableId::dateCreated, DateRead::KeepZoneLenient)
        .date("dateChanged", &BaseTableId::dateChanged, DateRead::KeepZoneLenient);
}

} // namespace HIS_LOCAL
} // namespace

void LabTestTube::describe(Schema<LabTestTube>& s) {
    HIS_LOCAL::catalogueBase(s);
    s.field("name", &LabTestTube::name);
}
HIS_RECORD_DEFAULTS(LabTestTube)

void LabTestType::describe(Schema<LabTestType>& s) {
    HIS_LOCAL::catalogueBase(s);
    s.field("nameMn", &LabTestType::nameMn).field("nameEn", &LabTestType::nameEn);
}
HIS_RECORD_DEFAULTS(LabTestType)

void LabTestEquipment::describe(Schema<LabTestEquipment>& s) {
    HIS_LOCAL::catalogueBase(s);
    s.field("name", &LabTestEquipment::name)
        .field("makerId", &LabTestEquipment::makerId)
        .field("make", &LabTestEquipment::make);
}
HIS_RECORD_DEFAULTS(LabTestEquipment)

void LabTestMaker::describe(Schema<LabTestMaker>& s) {
    HIS_LOCAL::catalogueBase(s);
    s.field("name", &LabTestMaker::name).field("equipments", &LabTestMaker::equipments);
}
HIS_RECORD_DEFAULTS(LabTestMaker)

} // namespace his
