#include "core/base/base_audit.h"

#include "core/base/checked_math.h"
#include "core/base/schema.h"

namespace his {

BaseAudit BaseAudit::fromArray(const Json& row) {
    if (!row.is_array()) throw RecordReadError(kRecordName, "", "list", row.is_object() ? "map" : "value");
    BaseAudit out;
    if (row.size() > 0 && row[0].is_object()) out.data = row[0];
    if (row.size() > 1 && row[1].is_object()) out.timestamp = row[1];
    if (row.size() > 2 && row[2].is_string()) out.action = row[2].get<std::string>();
    return out;
}

namespace audit_detail {
void readAuditRow(const Json& row, const std::string& record, std::optional<std::string>& id, DateTime& timestamp,
                  std::string& action) {
    if (!row.is_array() || row.size() != 3)
        throw RecordReadError(record, "", "list of three", jsonKindName(row));
    if (!row[0].is_object()) throw RecordReadError(record, "0", "object", jsonKindName(row[0]));
    const Json& meta = row[1];
    if (!meta.is_object()) throw RecordReadError(record, "1", "object", jsonKindName(meta));
    const auto ts = meta.find("timestamp");
    if (ts == meta.end() || !ts->is_number_integer())
        throw RecordReadError(record, "timestamp", "integer",
                              ts == meta.end() ? "nothing" : jsonKindName(*ts));
    // Milliseconds whose microseconds fit in 64 bits; anything else is refused, never wrapped.
    const auto micros = ts->is_number_unsigned() && ts->get<std::uint64_t>() > INT64_MAX
                            ? std::nullopt
                            : checked::mul(ts->get<std::int64_t>(), 1000);
    if (!micros) throw RecordReadError(record, "timestamp", "milliseconds in range", ts->dump());
    if (const auto it = meta.find("id"); it != meta.end() && !it->is_null()) {
        if (!it->is_string()) throw RecordReadError(record, "id", "text", jsonKindName(*it));
        id = it->get<std::string>();
    }
    timestamp = DateTime::fromEpochMicros(*micros);
    if (!row[2].is_string()) throw RecordReadError(record, "2", "text", jsonKindName(row[2]));
    action = row[2].get<std::string>();
}
} // namespace audit_detail

} // namespace his
