#pragma once

// The holders of the booking's details, the slot's change history and the booking's notes
// dialogs, and the menus of the calendar's slot cells. Each holder starts its load when made and
// drops replies that come after it has gone.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/base_audit.h"
#include "core/base/base_filter.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/net/ids_map.h"
#include "core/net/load_slot.h"

namespace his {

// ---- Slot cell menus

// The booked cell's menu, by the booking's status and payment status: "Cancel_appointment"
// (status "BOOKED"), "Notes" (not "CANCELLED"), "View", "To_pay" (not "PAID" and the booking has
// a visit), "Status_history" (labelled "History"). Labels are translated.
std::vector<DropdownItem> bookedSlotMenu(const Appointment& appointment);
// The free cell's menu: "Appointment_booking", "Disable", "history" while the slot can be booked,
// else "Enable", "history". Labels are translated.
std::vector<DropdownItem> freeSlotMenu(const AppointmentSlot& slot);
// "/visitDetail?visitId=<id>", the id as one encoded query value; "" without an id.
std::string toPayPath(const std::optional<std::string>& visitId);

// ---- Details

class AppointmentDetailsState : public QObject {
    Q_OBJECT
public:
    // Reads the booking's service when it names one.
    explicit AppointmentDetailsState(Appointment appointment, QObject* parent = nullptr);

    const Appointment& appointment() const { return appointment_; }
    const std::optional<Service>& service() const { return service_; }
    // The hint of the status label: the cancellation reason of a cancelled booking, else "".
    QString statusHint() const;

    QCoro::Task<void> load();

signals:
    void changed();

private:
    Appointment appointment_;
    std::optional<Service> service_;
    LoadSlot slot_{this};
};

// ---- History

// The search of a slot's bookings: "appointmentSlotId" "EQ" the id, newest first, 100 rows of page 0.
BaseFilter slotBookingsFilter(const std::string& slotId);
// The ids of the history's lookup maps, each once in the order met: of the bookings' revisions
// their patient, practitioner, organization, location, device and service; of the slot's
// revisions their practitioner, location, device, service and speciality.
CreateBodyIdsMap historyIdsMap(const std::vector<AppointmentAudit>& bookings,
                               const std::vector<AppointmentSlotAudit>& slotRevisions);

class AppointmentHistoryState : public QObject {
    Q_OBJECT
public:
    // Starts loading the slot's revisions and its bookings' revisions.
    explicit AppointmentHistoryState(std::string slotId, QObject* parent = nullptr);

    const std::string& slotId() const { return slotId_; }
    const std::vector<AppointmentSlotAudit>& slotAudits() const { return slotAudits_; }
    const std::vector<Appointment>& appointments() const { return appointments_; }
    const std::vector<AppointmentAudit>& appointmentAudits() const { return appointmentAudits_; }
    bool isLoading() const { return isLoading_; }
    // Record id → the record's map, from the latest entity-map reply.
    const std::map<std::string, Json>& patients() const { return patients_; }
    const std::map<std::string, Json>& practitioners() const { return practitioners_; }
    // The texts the tables draw from the maps; a record or a key that is missing counts as "".
    // The practitioner's "fullName", a line break and "code".
    QString practitionerCell(const std::optional<std::string>& practitionerId) const;
    // The practitioner's "fullName".
    QString practitionerName(const std::optional<std::string>& practitionerId) const;
    // The patient's "code".
    QString patientCode(const std::optional<std::string>& patientId) const;
    // The patient's "fullName", "nationalityId" and "phone", one a line.
    QString patientCell(const std::optional<std::string>& patientId) const;

    // The slot's revisions and the bookings' side by side; loading ends when both have.
    QCoro::Task<void> load();

signals:
    void changed();

private:
    QCoro::Task<void> loadSlotAudits(LoadSlot::Ticket ticket);
    QCoro::Task<void> loadAppointments(LoadSlot::Ticket ticket);
    QCoro::Task<void> refreshMaps(LoadSlot::Ticket ticket);

    std::string slotId_;
    std::vector<AppointmentSlotAudit> slotAudits_;
    std::vector<Appointment> appointments_;
    std::vector<AppointmentAudit> appointmentAudits_;
    bool isLoading_ = true;
    std::map<std::string, Json> patients_, practitioners_;
    LoadSlot slot_{this};
};

// ---- Notes

// The search of a booking's notes: "appointmentId" "eq" (lower case) the id, newest first, 100
// rows of page 0.
BaseFilter appointmentNotesFilter(const std::string& appointmentId);
// The practitioner id of the logged-in user; "" when there is none.
std::string loggedInPractitionerId();

class AppointmentNotesState : public QObject {
    Q_OBJECT
public:
    // Starts loading the booking's notes.
    explicit AppointmentNotesState(std::string appointmentId, QObject* parent = nullptr);

    const std::string& appointmentId() const { return appointmentId_; }
    const std::vector<AppointmentNote>& notes() const { return notes_; }
    bool isLoading() const { return isLoading_; }
    // Whether a note was added while the dialog was open.
    bool added() const { return added_; }
    void markAdded();

    // A failed load keeps the list.
    QCoro::Task<void> load();

signals:
    void changed();

private:
    std::string appointmentId_;
    std::vector<AppointmentNote> notes_;
    bool isLoading_ = true;
    bool added_ = false;
    LoadSlot slot_{this};
};

} // namespace his
