#pragma once

// The dialogs that change a booking: the cancel popup, the update dialog and the transfer dialog.

#include <functional>
#include <optional>

#include <QCoroTask>
#include <QPointer>

#include "core/appointment/booking_change_states.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/json_form/form_description.h"
#include "ui/common/pop_ups.h"

class QLabel;

namespace his {

class AppDropdown;
class AppFormField;
class AppFormGenerator;
class AppInputField;
class AppOutlinedButton;
class AppPatientField;
class AppSolidButton;
class AppointmentTime;
class FormScope;
class TextController;

// Asks why the booking is cancelled and cancels it: true (cancelled), false ("Cancel" pressed or
// the server refused; its message is shown) or nothing (closed with the cross).
QCoro::Task<std::optional<bool>> showDialogBookingCancel(QWidget* parent, Appointment appointment, DateTime startTime);

// The cancel popup's content; the popup's red button submits it.
class BookingCancelContent : public QWidget {
    Q_OBJECT
public:
    BookingCancelContent(Appointment appointment, DateTime startTime, QWidget* parent = nullptr);

    BookingCancelState& state() { return state_; }
    QLabel* paidNotice() const { return paid_; }
    AppDropdown* reasonDropdown() const { return reasons_; }
    // Shown only while "Бусад" is chosen.
    AppFormField* otherField() const { return other_; }
    // Sends the reason and closes the popup with the answer; nothing is sent without a reason.
    QCoro::Task<void> submit(QPointer<ModalSurface> popup);

private:
    void render();

    BookingCancelState state_;
    FormScope* form_;
    QLabel* paid_ = nullptr;
    AppDropdown* reasons_ = nullptr;
    QWidget* otherBox_ = nullptr;
    AppFormField* other_ = nullptr;
};

// The update dialog's content: the current booking on the left, the new patient, service and notes
// on the right. Shown in an AppAlertDialog whose "Apply" runs apply().
class DialogBookingUpdate : public QWidget {
    Q_OBJECT
public:
    DialogBookingUpdate(Appointment appointment, std::function<void()> onDone, QWidget* parent = nullptr);

    BookingUpdateState& state() { return state_; }
    AppPatientField* patientField() const { return patientField_; }
    AppInputField* notesField() const { return notes_; }
    AppFormGenerator* currentForm() const { return currentForm_; }
    AppFormGenerator* newForm() const { return newForm_; }
    // Sends the update: the status 200 closes the dialog, shows "Updated" and runs onDone; any
    // other reply shows the error and the dialog stays.
    QCoro::Task<void> apply(QPointer<ModalSurface> dialog);

private:
    QWidget* buildCurrentSide(QWidget* parent);
    QWidget* buildNewSide(QWidget* parent);
    void formChanged(const std::map<int, QString>& values);
    void render();

    BookingUpdateState state_;
    std::function<void()> onDone_;
    FormScope* form_;
    TextController* notesText_;
    FormDescriptions newFields_;
    std::size_t shownServices_ = 0;
    AppPatientField* patientField_ = nullptr;
    AppInputField* notes_ = nullptr;
    AppFormGenerator* currentForm_ = nullptr;
    AppFormGenerator* newForm_ = nullptr;
};

// Opens the update dialog (not closed by a press outside): true after an update.
QCoro::Task<std::optional<bool>> showDialogBookingUpdate(QWidget* parent, Appointment appointment,
                                                         std::function<void()> onDone);

// Moves a booking to another slot of its practitioner; answers true after the status 200, when
// the success popup is shown.
class DialogTransferAppointment : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    DialogTransferAppointment(QWidget* parent, Appointment appointment, AppointmentSlot currentSlot);

    TransferAppointmentState& state() { return state_; }
    AppointmentTime* picker() const { return picker_; }
    AppFormField* reasonField() const { return reason_; }
    // Null until a slot is chosen.
    AppSolidButton* saveButton() const { return save_; }
    QCoro::Task<void> save();

private:
    void render();

    TransferAppointmentState state_;
    AppointmentTime* picker_ = nullptr;
    AppFormField* reason_ = nullptr;
    AppOutlinedButton* cancel_ = nullptr;
    QPointer<AppSolidButton> save_;
};

} // namespace his

namespace his {
// Opens the transfer dialog: true after a transfer.
QCoro::Task<std::optional<bool>> showTransferAppointment(QWidget* parent, Appointment appointment,
                                                         AppointmentSlot currentSlot);
} // namespace his
