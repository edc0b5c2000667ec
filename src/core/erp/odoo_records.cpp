#include "core/erp/odoo_records.h"

#include "core/base/schema.h"

namespace his {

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

} // namespace his
