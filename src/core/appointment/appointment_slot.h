#pragma once

// Records of the appointment screens that appointments and their repository read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_audit.h"
#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/app/order_table/emr_table_row.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/directory/registry_records.h"
#include "core/directory/service.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"

namespace his {

// The practitioner's short name of the scheduling rows: the first name entry's last name cut to
// two characters (a shorter one whole), ". " and its first name; without a last name the first
// name alone (". " and the first name with `pointWithoutLastName`, as the appointment writes it),
// without name entries the full name; null without a practitioner.
Json practitionerShortName(const std::optional<Practitioner>& practitioner, bool pointWithoutLastName = false);
// `head` + " - " + the service's name + " \nBase price: " + its price with a fraction digit + "₮".
std::string servicePriceLine(const std::string& head, const Service& service);

// A bookable period of a practitioner, a device or a room. Its start, end and voiding times must
// be ISO-8601 text (read as local time); the row map adds the display keys of the grid.
struct AppointmentSlot : BaseTableVoid {
    HIS_RECORD(AppointmentSlot, BaseTableVoid)
    static constexpr const char* kAuditKey = "slot";  // its audit rows' key
    std::optional<DateTime> startDateTime, endDateTime;
    std::optional<std::int64_t> slotCount;
    std::optional<std::string> status;  // "ACTIVE", "DISABLED"
    std::optional<std::string> practitionerId, locationId, equipmentId;
    std::optional<std::int64_t> activeSlotCount;
    std::optional<Practitioner> practitioner;
    std::optional<std::string> serviceId;
    std::optional<Service> service;
    std::optional<Equipment> equipment;
    std::optional<std::string> specialityId;
    std::optional<Specialty> speciality;
    std::optional<std::string> reason;  // why the slot was disabled
    std::optional<Location> location;

    // Whether the start lies before now; false without a start.
    bool hasPassed() const;
    // Open for booking: exactly "ACTIVE" and not passed.
    bool canBook() const;
    // "Service code - " + name + the price line; "" without a service.
    std::string serviceFull() const;
    // The practitioner's full name ("" without one) + " \n".
    std::string fullPractitioner() const;
};

// The base keys of the queue and the note, read by these records themselves: "id" and "voided"
// may be missing (empty, false), the dates are read leniently in the zone their text gives, and
// the joined users are neither read nor written.
struct LenientBaseTable : BaseTableVoid {
    HIS_RECORD(LenientBaseTable, BaseTableVoid)
};

// A note on an appointment.
struct AppointmentNote : LenientBaseTable {
    HIS_RECORD(AppointmentNote, LenientBaseTable)
    std::optional<std::string> appointmentId;
    std::optional<std::string> note;
    std::optional<std::string> practitionerId;
    std::optional<Practitioner> practitioner;
};

// A waiting-room queue.
struct QueueRoom : LenientBaseTable {
    HIS_RECORD(QueueRoom, LenientBaseTable)
    std::optional<std::string> name, locationId, organizationId;
    std::optional<std::int64_t> totalPriority;
    std::optional<std::string> status;
    std::optional<Location> location;
    std::optional<Organization> organization;
    std::optional<std::string> baseType;
};

// A patient's ticket in a waiting-room queue. The joined users are read, not written.
struct QueueEntry : BaseTableVoid {
    HIS_RECORD(QueueEntry, BaseTableVoid)
    std::optional<std::int64_t> priority;
    std::optional<std::string> priorityComment;
    std::optional<DateTime> checkInAt;  // local time; text that does not read leaves it empty
    std::optional<Json> checkOutAt;     // any value, as sent
    std::optional<std::string> status;
    std::optional<std::string> queueId, patientId, serviceId, practitionerId, locationId;
    std::optional<Location> location;
    std::optional<Practitioner> practitioner;
    std::optional<std::string> paymentStatus;
    std::optional<Patient> patient;
    std::optional<std::string> visitId, orderDetailId, specialityId;
    std::optional<bool> emd;
    std::optional<Specialty> speciality;
    std::optional<Service> service;
    std::optional<Visit> visit;
    std::optional<QueueRoom> queue;
    std::optional<std::string> basedOnId;  // the entry this one follows up
    // Read for the work list when the server joins them; not written.
    std::optional<Organization> organization;
    std::optional<AppointmentNote> lastNote;

    // Six cells: service code, service name, translated status, check-in day ("MMM dd yyyy"),
    // practitioner's full name, priority; a cell without its source is empty, and every cell
    // after the first begins with a blank. `dateFormat` is not used.
    std::vector<EmrTableRowItem> toStringLineList(std::optional<std::string> dateFormat = std::nullopt) const;
    // The same cells joined by "#SPACE#".
    std::string toStringLine() const;

private:
    EmrTableCells cells() const;
};

// One audit row of a slot.
using AppointmentSlotAudit = Audit<AppointmentSlot>;

} // namespace his
