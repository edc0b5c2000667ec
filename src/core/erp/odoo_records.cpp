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

AccountMove AccountMove::fromJson(const Json& json) {
    AccountMove r;
    r.readMail(json, kRecordName);
    return r;
}

ProductTemplate ProductTemplate::fromJson(const Json& json) {
    ProductTemplate r;
    r.readMail(json, kRecordName);
    return r;
}

SaleOrder SaleOrder::fromJson(const Json& json) {
    SaleOrder r;
    r.readMail(json, kRecordName);
    if (const auto it = json.find("message_has_sms_error"); it != json.end() && it->is_boolean())
        r.messageHasSmsError = it->get<bool>();
    return r;
}

} // namespace his
