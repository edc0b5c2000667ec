#include "core/orders/emd_records.h"

#include "core/base/body_schema.h"

namespace his {

void EmdDiagnosis::describe(Schema<EmdDiagnosis>& s) {
    using E = EmdDiagnosis;
    s.keepWhole(&E::raw)
        .field("id", &E::id)
        .date("dateCreated", &E::dateCreated)
        .field("visitId", &E::visitId)
        .field("parentServiceNumber", &E::parentServiceNumber)
        .field("doctorServiceNumber", &E::doctorServiceNumber)
        .field("startCode", &E::startCode)
        .field("discountAmount", &E::discountAmount)
        .field("payedAmount", &E::payedAmount)
        .field("totalAmount", &E::totalAmount)
        .field("description", &E::description)
        .codec("hicsServiceId", &schema_detail::numberCodec, &E::hicsServiceId)
        .field("isComplete", &E::isComplete)
        .field("cancelledReason", &E::cancelledReason)
        .field("insuranceProcessId", &E::insuranceProcessId)
        .field("cancelled", &E::cancelled);
}
HIS_RECORD_DEFAULTS(EmdDiagnosis)

std::optional<std::string> EmdDiagnosis::serviceNumber() const {
    if (!parentServiceNumber || parentServiceNumber->empty()) return std::nullopt;
    return parentServiceNumber;
}

void EmdList::describe(Schema<EmdList>& s) {
    using E = EmdList;
    s.keepWhole(&E::raw)
        .field("id", &E::id)
        .field("icdCode", &E::icdCode)
        .date("startDate", &E::startDate)
        .date("endDate", &E::endDate)
        .date("createdDate", &E::createdDate)
        .field("treatedDays", &E::treatedDays)
        .field("lastName", &E::lastName)
        .field("firstName", &E::firstName)
        .field("regId", &E::regId)
        .field("phone", &E::phone)
        .field("address", &E::address)
        .field("aimagCode", &E::aimagCode)
        .field("aimagId", &E::aimagId)
        .field("reasonName", &E::reasonName)
        .field("reasonId", &E::reasonId)
        .field("generalDoctorName", &E::generalDoctorName)
        .field("generalDoctorId", &E::generalDoctorId)
        .field("confirmDoctorName", &E::confirmDoctorName)
        .field("confirmDoctorId", &E::confirmDoctorId)
        .field("visitId", &E::visitId)
        .field("patientId", &E::patientId)
        .field("admissionId", &E::admissionId)
        .field("orgName", &E::orgName)
        .field("sent", &E::sent);
}
HIS_RECORD_DEFAULTS(EmdList)

void EmdLog::describe(Schema<EmdLog>& s) {
    using E = EmdLog;
    s.keepWhole(&E::raw)
        .field("insuranceProcessId", &E::insuranceProcessId)
        .field("step", &E::step)
        .field("status", &E::status)
        .field("processType", &E::processType)
        .field("error", &E::error)
        .field("request", &E::request)
        .field("response", &E::response)
        .date("dateCreated", &E::dateCreated);
}
HIS_RECORD_DEFAULTS(EmdLog)

void EmdProcess::describe(Schema<EmdProcess>& s) {
    s.keepWhole(&EmdProcess::raw).field("id", &EmdProcess::id).field("logs", &EmdProcess::logs);
}
HIS_RECORD_DEFAULTS(EmdProcess)

void EmdHicsCost::describe(Schema<EmdHicsCost>& s) {
    using E = EmdHicsCost;
    body::number(s.keepWhole(&E::raw), "serviceId", &E::serviceId)
        .field("amountHi", &E::amountHi)
        .field("amountCit", &E::amountCit)
        .field("amountTotal", &E::amountTotal);
}
HIS_RECORD_DEFAULTS(EmdHicsCost)

void EmdApproval::describe(Schema<EmdApproval>& s) {
    s.keepWhole(&EmdApproval::raw).field("approvalCode", &EmdApproval::approvalCode);
}
HIS_RECORD_DEFAULTS(EmdApproval)

void EmdOrgItem::describe(Schema<EmdOrgItem>& s) {
    using E = EmdOrgItem;
    s.field("orgId", &E::orgId)
        .field("orgName", &E::orgName)
        .field("province", &E::province)
        .field("provinceId", &E::provinceId)
        .field("regnum", &E::regnum)
        .field("siId", &E::siId);
}
HIS_RECORD_DEFAULTS(EmdOrgItem)

void EmdDrugTablet::describe(Schema<EmdDrugTablet>& s) {
    using E = EmdDrugTablet;
    s.keepWhole(&E::raw)
        .field("tbltId", &E::tbltId)
        .field("tbltNameMon", &E::tbltNameMon)
        .field("tbltNameInter", &E::tbltNameInter)
        .field("tbltTypeName", &E::tbltTypeName)
        .field("packGroup", &E::packGroup)
        .field("isDiscount", &E::isDiscount)
        .field("tbltIsDiscount", &E::tbltIsDiscount);
}
HIS_RECORD_DEFAULTS(EmdDrugTablet)

void EmdTabletCategory::describe(Schema<EmdTabletCategory>& s) {
    using E = EmdTabletCategory;
    s.keepWhole(&E::raw).field("categoryId", &E::categoryId).field("categoryName", &E::categoryName);
}
HIS_RECORD_DEFAULTS(EmdTabletCategory)

} // namespace his
