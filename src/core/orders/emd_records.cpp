#include "core/orders/emd_records.h"

#include "core/base/body_schema.h"

namespace his {

void EmdDiagnosis::describe(Schema<EmdDiagnosis>& s) {
    using E = EmdDiagnosis;
    s.keepWhole(&E::raw)
        .date("dateCreated", &E::dateCreated)
        .field("discountAmount", &E::discountAmount)
        .field("payedAmount", &E::payedAmount)
        .field("totalAmount", &E::totalAmount);
}
HIS_RECORD_DEFAULTS(EmdDiagnosis)

Json EmdDiagnosis::value(const char* key) const {
    const auto it = raw.find(key);
    return it == raw.end() ? Json() : *it;
}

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
