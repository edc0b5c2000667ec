#pragma once

// The read-mostly dialogs around one booking or one slot: the booking's details, the change
// history of a slot and its bookings, and the booking's notes. None is closed by a press outside.

#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>

#include "core/appointment/appointment_dialog_states.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class AppOutlinedButton;
class AppSolidButton;
class AppTable;
class BookAppointmentPatientListTile;
class DialogRegistry;
class SelectedDoctorInfo;
class SelectedServiceInfo;
class StatusCard;
struct AppTableMeta;

// Status, payment status, practitioner, service and patient of one booking.
class DialogAppointmentDetails : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    DialogAppointmentDetails(QWidget* parent, Appointment appointment);

    AppointmentDetailsState& state() { return state_; }
    StatusCard* statusCard() const { return status_; }
    StatusCard* paymentCard() const { return payment_; }
    // Null unless the booking is paid; shown disabled, as it has no action.
    AppOutlinedButton* seeButton() const { return see_; }
    SelectedDoctorInfo* doctorCard() const { return doctor_; }
    SelectedServiceInfo* serviceCard() const { return service_; }
    // Null for a booking without its patient.
    BookAppointmentPatientListTile* patientTile() const { return patient_; }

private:
    void renderService();

    AppointmentDetailsState state_;
    StatusCard* status_ = nullptr;
    StatusCard* payment_ = nullptr;
    AppOutlinedButton* see_ = nullptr;
    SelectedDoctorInfo* doctor_ = nullptr;
    QWidget* serviceBox_ = nullptr;
    SelectedServiceInfo* service_ = nullptr;
    BookAppointmentPatientListTile* patient_ = nullptr;
};

// The revisions of a slot and of every booking made in it, as two tables.
class DialogAppointmentHistory : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "dialog_appointment_history";

    DialogAppointmentHistory(QWidget* parent, std::string slotId);

    AppointmentHistoryState& state() { return state_; }
    AppTable* slotTable() const { return slotTable_; }
    AppTable* appointmentTable() const { return appointmentTable_; }

private:
    std::shared_ptr<AppTableMeta> slotMeta();
    std::shared_ptr<AppTableMeta> appointmentMeta();
    void render();

    AppointmentHistoryState state_;
    AppTable* slotTable_ = nullptr;
    AppTable* appointmentTable_ = nullptr;
};

// The notes of one booking, newest first, and "Create" for the logged-in practitioner.
class DialogViewNotes : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    DialogViewNotes(QWidget* parent, std::string appointmentId);

    AppointmentNotesState& state() { return state_; }
    AppTable* table() const { return table_; }
    AppSolidButton* createButton() const { return create_; }
    // Set once a note was added; outlives the dialog.
    std::shared_ptr<bool> addedFlag() const { return added_; }
    // Asks the note and posts it; without a practitioner id nothing happens.
    QCoro::Task<void> create();

private:
    void render();

    AppointmentNotesState state_;
    AppTable* table_ = nullptr;
    AppSolidButton* create_ = nullptr;
    std::shared_ptr<bool> added_ = std::make_shared<bool>(false);
};

QCoro::Task<void> showDialogAppointmentDetails(QWidget* parent, Appointment appointment);
QCoro::Task<void> showDialogAppointmentHistory(QWidget* parent, std::string slotId);
// True when a note was added while it was open, else nothing.
QCoro::Task<std::optional<bool>> showDialogViewNotes(QWidget* parent, std::string appointmentId);

// "DialogAppointmentDetails" {"appointment"}, "DialogAppointmentHistory" {"slotId"} and
// "DialogViewNotes" {"appointmentId"}.
void registerAppointmentInfoDialogs(DialogRegistry& dialogs);

} // namespace his
