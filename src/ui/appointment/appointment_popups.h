#pragma once

// The booking's notes, notices and the openers of its dialogs and drawers, beside the shared
// ones of PopupFactory.

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>

#include "core/base/date_time.h"
#include "core/patient/patient.h"
#include "ui/common/popup_factory.h"

class QWidget;

namespace his {
struct Appointment;
struct AppointmentNote;
struct AppointmentSlot;
struct Location;
struct Practitioner;
} // namespace his

namespace his::PopupFactory {

// Posts the note on the appointment; success runs onCreated with the new note and shows the
// "Success" toast, failure always shows "Error".
QCoro::Task<NoteOutcome> createAppointmentNote(QWidget* parent, std::string appointmentId, std::string practitionerId,
                                               std::function<void(const AppointmentNote&)> onCreated);
// Disables the slot with the reason typed in the "Disable" dialog: the updated slot, or nothing
// when the dialog closed without an answer, the call failed or the view has gone.
QCoro::Task<std::optional<AppointmentSlot>> disableAppointmentSlot(QWidget* parent, AppointmentSlot slot);

// The booking-cancel dialog (the registered "DialogBookingCancel", else a stand-in); when it
// answers true, onCancelled runs and a notice names the cancelled start time. Ends when the
// cancel dialog has closed.
QCoro::Task<void> showAppointmentCancel(QWidget* parent, Appointment appointment, DateTime startTime,
                                        std::function<void()> onCancelled);

// The patient chosen on the registration-with-appointment screen the caller lies in; none
// elsewhere or while none is chosen.
std::optional<Patient> quickAppointmentPatient(const QWidget* caller);

// Drawer, half the window wide, for a practitioner's slot (a room's slot: no practitioner) and
// the patient the caller hands in, else the one chosen on the registration-with-appointment
// screen around the caller; true after a booking.
QCoro::Task<std::optional<bool>> showCreateAppointment(QWidget* parent, Practitioner practitioner, AppointmentSlot slot);
QCoro::Task<std::optional<bool>> showCreateAppointment(QWidget* parent, std::optional<Practitioner> practitioner,
                                                       AppointmentSlot slot, std::optional<Location> location,
                                                       std::optional<Patient> patient = std::nullopt);
// Drawer, 60 % of a window wider than 800, else 90 %; true after a booking.
QCoro::Task<std::optional<bool>> equipmentAppointment(QWidget* parent, AppointmentSlot slot);
QCoro::Task<void> showAppointmentHistory(QWidget* parent, std::string id);
QCoro::Task<void> showAppointmentDetails(QWidget* parent, Appointment appointment);
// The booking update dialog (the registered "DialogBookingUpdate", else a stand-in); onDone runs
// after an update.
QCoro::Task<void> showUpdateAppointment(QWidget* parent, Appointment appointment, std::function<void()> onDone);

} // namespace his::PopupFactory
