#pragma once

// Records of the appointment screens that appointments and their repository read.

#include <optional>
#include <string>

#include "core/base/base_audit.h"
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

// One audit row of a slot.
using AppointmentSlotAudit = Audit<AppointmentSlot>;

} // namespace his
