/*
 * Decodes the answer that maps ERP ids to hospital ids, and reads the mail part of ERP records. An
 * answer goes through fromJson() into values laid out by the table; the accessors then hand out
 * one map by reference, and hisIdOf() searches such a map for one id. ProductTemplate, for one,
 * calls readOdooMail() after its own keys.
 */
#include "core/erp/odoo_records.h"

#include "core/base/schema.h"

namespace his {

void readOdooMail(const Json& json, BaseOdooMail& mail, const char* record) {
    try {
        readFields<BaseOdooMail>(json, mail);
    } catch (const RecordReadError& e) {
        // Puts the record's name on the failure and carries key, expected and actual over; other
        // exceptions pass through untouched.
        throw ErpDecodeError(record, e.key(), e.expected(), e.actual());
    }
}

const ErpTable& HisIdsMapResponse::table() {
    static const ErpTable t(kRecordName, ErpStyle::plain,
                            {{"patients", ErpForm::map, 0, ErpElements::texts},
                             {"practitioners", ErpForm::map, 0, ErpElements::texts},
                             {"services", ErpForm::map, 0, ErpElements::texts},
                             {"visits", ErpForm::map, 0, ErpElements::texts},
                             {"orderDetails", ErpForm::map, 0, ErpElements::texts}});
    return t;
}

HisIdsMapResponse HisIdsMapResponse::fromJson(const Json& json) { return readRows<HisIdsMapResponse>(json); }

Json HisIdsMapResponse::toJson() const { return writeRows(table()); }

namespace {
namespace HIS_LOCAL {
const Json& mapOrEmpty(const ErpValue& value) {
    // Static because a reference is returned: a local empty object would be gone before the caller
    // read it.
    static const Json empty = Json::object();
    const Json* map = value.get<Json>();
    return map ? *map : empty;
}
} // namespace HIS_LOCAL
} // namespace

const Json& HisIdsMapResponse::patients() const { return HIS_LOCAL::mapOrEmpty(valueAt(HIS_ERP_ROW("patients"))); }
const Json& HisIdsMapResponse::practitioners() const { return HIS_LOCAL::mapOrEmpty(valueAt(HIS_ERP_ROW("practitioners"))); }
const Json& HisIdsMapResponse::services() const { return HIS_LOCAL::mapOrEmpty(valueAt(HIS_ERP_ROW("services"))); }
const Json& HisIdsMapResponse::visits() const { return HIS_LOCAL::mapOrEmpty(valueAt(HIS_ERP_ROW("visits"))); }
const Json& HisIdsMapResponse::orderDetails() const { return HIS_LOCAL::mapOrEmpty(valueAt(HIS_ERP_ROW("orderDetails"))); }

std::optional<std::string> HisIdsMapResponse::hisIdOf(const Json& map, std::int64_t erpId) {
    if (!map.is_object()) return std::nullopt;
    // Keys are plain decimal text, so 57 is looked up as "57"; a missing key and a value that is
    // not text both give none.
    const auto it = map.find(std::to_string(erpId));
    if (it == map.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace his
