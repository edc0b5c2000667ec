#pragma once

// A booked appointment of a patient, with the display keys the data grid shows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/patient/patient.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/appointment/appointment_slot.h"
#include "core/app/order_table/emr_table_row.h"
#include "core/directory/service.h"
#include "core/reception/visit.h"

namespace his {

struct Appointment : BaseTableVoid {
    HIS_RECORD(Appointment, BaseTableVoid)
    static constexpr const char* kAuditKey = "appointment";  // its audit rows' key
    Appointment() = default;

    std::optional<std::string> patientId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> appointmentId;
    std::optional<std::string> appointmentNumber;
    std::optional<std::string> status;
    std::optional<std::string> description;
    std::optional<std::string> dateTime;  // the server's text, never parsed
    std::optional<Money> amount;          // "totalAmount"; not written
    std::optional<std::string> appointmentKind;
    std::optional<std::string> cancellationReason;
    std::optional<Patient> patient;
    std::optional<std::string> paymentStatus;
    std::optional<Practitioner> practitioner;
    std::optional<Service> service;
    std::optional<bool> isOnline;
    std::optional<std::string> locationId;
    std::optional<std::string> appointmentSlotId;  // not written
    std::optional<std::string> comments;
    std::optional<AppointmentSlot> appointmentSlot;
    std::optional<std::string> serviceId;
    std::optional<std::string> equipmentId;
    std::optional<std::vector<AppointmentNote>> appointmentNotes;  // "notes"
    std::optional<std::string> visitId;
    std::optional<AppointmentNote> lastNote;
    std::optional<std::int64_t> priority;
    std::optional<Location> location;
    std::optional<std::string> organizationId;
    std::optional<Organization> organization;
    std::optional<std::string> specialityId;
    std::optional<Specialty> speciality;
    std::optional<bool> emd;
    std::optional<Visit> visit;
    std::optional<std::string> parentVisitId;
    std::optional<std::string> externalHospitalId;
    std::optional<std::string> basedOnId;

    // Six cells: service code, service name, translated status, slot day ("MMM dd yyyy"),
    // practitioner's full name, slot time ("HH:mm"); every cell after the first begins with a
    // blank. `dateFormat` is not used.
    std::vector<EmrTableRowItem> toStringLineList(std::optional<std::string> dateFormat = std::nullopt) const;
    // The same cells joined by "#SPACE#".
    std::string toStringLine() const;
    // The notes' texts joined by "\n"; "" without a notes list.
    std::string getNotes() const;

    // The derived display keys.
    std::string patientFull() const;
    std::string serviceFull() const;
    Json age() const;
    std::string dateOrPriority() const;
    Json pracNameSm() const;

private:
    EmrTableCells cells() const;
};

// A slot of the scheduling grid joined with its booking. A slot without a service of its own
// takes the booking's.
struct SlotWithAppointment : BaseTableId {
    HIS_RECORD(SlotWithAppointment, BaseTableId)
    std::optional<AppointmentSlot> appointmentSlot;
    std::optional<Appointment> appointment;
    std::optional<std::string> status;
    std::optional<std::string> locationId, practitionerId, serviceId, patientId;
    std::optional<Practitioner> practitioner;
    std::optional<Patient> patient;
    std::optional<Service> service;
    std::optional<Location> location;
};

// One audit row of an appointment.
using AppointmentAudit = Audit<Appointment>;

} // namespace his
