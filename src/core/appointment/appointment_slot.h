#pragma once

// Records of the appointment screens that appointments and their repository read.

#include <optional>
#include <string>

#include "core/base/json_record.h"
#include "core/base/date_time.h"

namespace his {

// A bookable slot.
struct AppointmentSlot : JsonRecordBase {
    HIS_RECORD(AppointmentSlot, void)
    // Read as local time; nothing when absent.
    std::optional<DateTime> startDateTime;
};

// A note on an appointment.
struct AppointmentNote : JsonRecordBase {
    HIS_RECORD(AppointmentNote, void)
    std::optional<std::string> note;
};

HIS_JSON_STAND_IN(SlotWithAppointment)
HIS_JSON_STAND_IN(QueueEntry)
HIS_JSON_STAND_IN(QueueRoom)

// One audit row of a slot: [slot, {"id", "timestamp" (ms since the epoch)}, action].
struct AppointmentSlotAudit {
    static constexpr const char* kRecordName = "AppointmentSlotAudit";
    AppointmentSlot record;
    std::optional<std::string> id;
    DateTime timestamp;
    std::string action;
    static AppointmentSlotAudit fromArray(const Json& row);
};

namespace audit_detail {
// Checks the row's shape and reads its second and third elements; throws RecordReadError.
void readAuditRow(const Json& row, const char* record, std::optional<std::string>& id, DateTime& timestamp,
                  std::string& action);
} // namespace audit_detail

} // namespace his
