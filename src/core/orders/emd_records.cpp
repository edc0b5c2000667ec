#include "core/orders/emd_records.h"

#include "core/base/schema.h"

namespace his {

namespace {
std::optional<Json> emdNumberAt(const Json& json, const char* record, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return std::nullopt;
    if (!it->is_number()) throw RecordReadError(record, key, "number", jsonKindName(*it));
    return *it;
}
} // namespace

EmdDiagnosis EmdDiagnosis::fromJson(const Json& json) {
    EmdDiagnosis r;
    r.raw = keepObject(json, kRecordName);
    if (const auto it = json.find("dateCreated"); it != json.end()) {
        try {
            r.dateCreated = readDateTime(*it, DateRead::Local);
        } catch (const JsonTypeMismatch& m) {
            throw RecordReadError(kRecordName, "dateCreated", m.expected, m.actual.empty() ? jsonKindName(*it) : m.actual);
        }
    }
    for (const char* key : {"discountAmount", "payedAmount", "totalAmount"}) (void)emdNumberAt(json, kRecordName, key);
    return r;
}

Json EmdDiagnosis::value(const char* key) const {
    const auto it = raw.find(key);
    return it == raw.end() ? Json() : *it;
}

std::optional<std::string> EmdDiagnosis::text(const char* key) const {
    const auto it = raw.find(key);
    if (it == raw.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<double> EmdDiagnosis::number(const char* key) const {
    const auto it = raw.find(key);
    if (it == raw.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

EmdHicsCost EmdHicsCost::fromJson(const Json& json) {
    EmdHicsCost r;
    r.raw = keepObject(json, kRecordName);
    r.serviceId = emdNumberAt(json, kRecordName, "serviceId");
    r.amountHi = emdNumberAt(json, kRecordName, "amountHi");
    r.amountCit = emdNumberAt(json, kRecordName, "amountCit");
    r.amountTotal = emdNumberAt(json, kRecordName, "amountTotal");
    return r;
}

EmdApproval EmdApproval::fromJson(const Json& json) {
    EmdApproval r;
    r.raw = keepObject(json, kRecordName);
    if (const auto it = json.find("approvalCode"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) throw RecordReadError(kRecordName, "approvalCode", "text", jsonKindName(*it));
        r.approvalCode = it->get<std::string>();
    }
    return r;
}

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

// The typed keys are checked; the whole object is kept.
void EmdDrugTablet::describe(Schema<EmdDrugTablet>& s) {
    using E = EmdDrugTablet;
    s.field("tbltId", &E::tbltId)
        .field("tbltNameMon", &E::tbltNameMon)
        .field("tbltNameInter", &E::tbltNameInter)
        .field("tbltTypeName", &E::tbltTypeName)
        .field("packGroup", &E::packGroup)
        .field("isDiscount", &E::isDiscount)
        .field("tbltIsDiscount", &E::tbltIsDiscount);
}

EmdDrugTablet EmdDrugTablet::fromJson(const Json& json) {
    EmdDrugTablet r;
    r.raw = keepObject(json, kRecordName);
    readFields(json, r);
    return r;
}

} // namespace his
