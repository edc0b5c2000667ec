#include "core/appointment/appointment_slot.h"

#include "core/base/schema.h"

namespace his {

void AppointmentSlot::describe(Schema<AppointmentSlot>& s) {
    s.keepWhole(&AppointmentSlot::raw).date("startDateTime", &AppointmentSlot::startDateTime);
}
HIS_RECORD_DEFAULTS(AppointmentSlot)

void AppointmentNote::describe(Schema<AppointmentNote>& s) {
    s.keepWhole(&AppointmentNote::raw).field("note", &AppointmentNote::note);
}
HIS_RECORD_DEFAULTS(AppointmentNote)

namespace audit_detail {
void readAuditRow(const Json& row, const char* record, std::optional<std::string>& id, DateTime& timestamp,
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
    if (const auto it = meta.find("id"); it != meta.end() && !it->is_null()) {
        if (!it->is_string()) throw RecordReadError(record, "id", "text", jsonKindName(*it));
        id = it->get<std::string>();
    }
    timestamp = DateTime::fromEpochMicros(ts->get<std::int64_t>() * 1000);
    if (!row[2].is_string()) throw RecordReadError(record, "2", "text", jsonKindName(row[2]));
    action = row[2].get<std::string>();
}
} // namespace audit_detail

AppointmentSlotAudit AppointmentSlotAudit::fromArray(const Json& row) {
    AppointmentSlotAudit r;
    audit_detail::readAuditRow(row, kRecordName, r.id, r.timestamp, r.action);
    r.record = AppointmentSlot::fromJson(row[0]);
    return r;
}

} // namespace his
