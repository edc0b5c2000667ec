#include "core/erp/odoo_records.h"

#include "core/base/schema.h"

namespace his {

void OdooMailRecord::readMail(const Json& json, const char* record) {
    if (!json.is_object()) throw RecordReadError(record, "", "object", jsonKindName(json));
    readFields<BaseOdooMail>(json, *this);
    raw = json;
}

Json OdooMailRecord::toJson() const {
    Json out = BaseOdooMail::toJson();
    for (auto it = raw.begin(); it != raw.end(); ++it)
        if (!out.contains(it.key())) out[it.key()] = *it;
    return out;
}

void readOdooMail(const Json& json, BaseOdooMail& mail, const char* record) {
    try {
        readFields<BaseOdooMail>(json, mail);
    } catch (const RecordReadError& e) {
        throw ErpDecodeError(record, e.key(), e.expected(), e.actual());
    }
}

void HisIdsMapResponse::describe(Schema<HisIdsMapResponse>& s) {
    using H = HisIdsMapResponse;
    s.keepWhole(&H::raw)
        .field("patients", &H::patients)
        .field("practitioners", &H::practitioners)
        .field("services", &H::services)
        .field("visits", &H::visits)
        .field("orderDetails", &H::orderDetails);
}
HIS_RECORD_DEFAULTS(HisIdsMapResponse)

ProductTemplate ProductTemplate::fromJson(const Json& json) {
    ProductTemplate r;
    r.readMail(json, kRecordName);
    return r;
}

} // namespace his
