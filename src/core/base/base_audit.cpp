#include "core/base/base_audit.h"

namespace his {

BaseAudit BaseAudit::fromArray(const Json& row) {
    if (!row.is_array()) throw RecordReadError(kRecordName, "", "list", row.is_object() ? "map" : "value");
    BaseAudit out;
    if (row.size() > 0 && row[0].is_object()) out.data = row[0];
    if (row.size() > 1 && row[1].is_object()) out.timestamp = row[1];
    if (row.size() > 2 && row[2].is_string()) out.action = row[2].get<std::string>();
    return out;
}

} // namespace his
