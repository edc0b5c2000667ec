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

namespace {
namespace HIS_LOCAL {

// The value under the key; nothing when absent, null or the ERP's false or true.
const Json* guarded(const Json& json, const char* key) {
    const auto it = json.find(key);
    return it == json.end() || it->is_null() || it->is_boolean() ? nullptr : &*it;
}

} // namespace HIS_LOCAL
} // namespace

AccountMove AccountMove::fromJson(const Json& json) {
    AccountMove r;
    r.readMail(json, kRecordName);
    if (const Json* partner = HIS_LOCAL::guarded(json, "partner_id")) {
        if (!partner->is_array()) throw RecordReadError(kRecordName, "partner_id", "list", jsonKindName(*partner));
        r.partnerId = partner->get<std::vector<Json>>();
    }
    if (const Json* origin = HIS_LOCAL::guarded(json, "invoice_origin")) {
        if (!origin->is_string()) throw RecordReadError(kRecordName, "invoice_origin", "text", jsonKindName(*origin));
        r.invoiceOrigin = origin->get<std::string>();
    }
    return r;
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
