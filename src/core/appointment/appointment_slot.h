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
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/directory/service.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"

namespace his {

// A bookable slot, kept whole with the keys of the scheduling screens.
struct AppointmentSlot : JsonRecordBase {
    HIS_RECORD(AppointmentSlot, void)
    std::optional<std::string> id;
    // Read as local time; nothing when absent.
    std::optional<DateTime> startDateTime, endDateTime;
    std::optional<std::int64_t> slotCount, activeSlotCount;
    std::optional<std::string> status, practitionerId, equipmentId, locationId, serviceId, specialityId, reason;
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
    std::optional<Service> service;
    std::optional<Practitioner> practitioner;
    // What the work list shows of the entry when the server sends it.
    std::optional<std::string> patientId;
    std::optional<Patient> patient;
    std::optional<Specialty> speciality;
    std::optional<Organization> organization;
    std::optional<Visit> visit;
    std::optional<AppointmentNote> lastNote;
    std::optional<std::string> paymentStatus;

    // Six cells: service code, service name, translated status, check-in day ("MMM dd yyyy"),
    // practitioner's full name, priority; a cell without its source is empty, and every cell
    // after the first begins with a blank. `dateFormat` is not used.
    std::vector<EmrTableRowItem> toStringLineList(std::optional<std::string> dateFormat = std::nullopt) const;
    // The same cells joined by "#SPACE#".
    std::string toStringLine() const;

private:
    EmrTableCells cells() const;
};
HIS_JSON_STAND_IN(QueueRoom)

// One audit row of a slot.
using AppointmentSlotAudit = Audit<AppointmentSlot>;

} // namespace his
