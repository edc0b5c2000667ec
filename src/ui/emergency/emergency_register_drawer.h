#pragma once

// The emergency quick registration: a patient found in the search field, or registered from a
// few fields (a temporary national ID when the patient cannot be identified), then booked into
// the emergency queue with the appointment drawer beside the form. It closes with true once the
// booking is done; its close cross closes it without a result.

#include <optional>

#include <QCoroTask>
#include <QPointer>

#include "core/emergency/emergency_register_state.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QHBoxLayout;
class QVBoxLayout;

namespace his {

class AppForm;
class AppPatientField;
class AppSolidButton;
class CreateAppointmentDrawer;

class EmergencyRegisterDrawer : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr int kFirstStepWidth = 800;
    static constexpr double kBookingWidthFactor = 0.75;
    static constexpr int kBookingHeightLess = 124;

    explicit EmergencyRegisterDrawer(QWidget* parent);

    EmergencyRegisterState& state() { return state_; }
    // None once a national ID was generated.
    AppPatientField* patientField() const;
    AppForm* form() const;
    // None in the booking step.
    AppSolidButton* generateButton() const;
    AppSolidButton* registerButton() const { return register_; }
    // The booking step's appointment drawer; none before.
    CreateAppointmentDrawer* booking() const;

    // The booking's success: the toast, then the dialog closes with true.
    void appointmentCreate(bool result);

private:
    void render();
    void rebuildForm();
    void renderButtons();

    EmergencyRegisterState state_;
    QWidget* content_ = nullptr;
    QVBoxLayout* formColumn_ = nullptr;
    QHBoxLayout* split_ = nullptr;
    QPointer<AppPatientField> patientField_;
    QPointer<AppForm> form_;
    QPointer<AppSolidButton> generate_;
    AppSolidButton* register_ = nullptr;
    QPointer<CreateAppointmentDrawer> booking_;
    // What the form was last built for.
    std::optional<std::string> builtFor_;
    bool builtRegistered_ = false;
    bool builtGenerated_ = false;
    bool built_ = false;
};

// Opens the registration over `parent`; true after a booking, nothing when closed otherwise.
QCoro::Task<std::optional<bool>> showEmergencyRegister(QWidget* parent);

} // namespace his
