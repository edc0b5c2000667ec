#pragma once

// Records of the appointment screens that appointments and their repository read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_audit.h"
#include "core/base/json_record.h"
#include "core/base/date_time.h"
#include "core/app/order_table/emr_table_row.h"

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
// A patient's place in a practitioner's queue, kept whole with the keys the work list reads.
struct QueueEntry : JsonRecordBase {
    HIS_RECORD(QueueEntry, void)
    std::optional<std::string> id;
    std::optional<std::string> status;
    std::optional<std::string> visitId;
    std::optional<bool> emd;
    std::optional<DateTime> checkInAt;  // local time
    std::optional<std::int64_t> priority;
    std::optional<std::string> basedOnId;  // the entry this one follows up

    // Six parts joined by "#SPACE# ": service code, service name, translated status, check-in
    // day ("MMM dd yyyy"), practitioner's full name, priority; a part without its source is "".
    std::string toStringLine() const;
    // toStringLine split at each "#SPACE#", one cell per piece. `dateFormat` is not used.
    std::vector<EmrTableRowItem> toStringLineList(std::optional<std::string> dateFormat = std::nullopt) const;
};
HIS_JSON_STAND_IN(QueueRoom)

// One audit row of a slot.
using AppointmentSlotAudit = Audit<AppointmentSlot>;

} // namespace his
