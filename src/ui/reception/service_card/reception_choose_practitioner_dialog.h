#pragma once

// The dialog that says who performs one cart service and when: the "Location" and "Doctor" tabs
// (none for a device), the performer and speciality dropdowns, the day-and-time picker, the
// service summary and, for an insurance-coverable service, the patient's insurance cards.

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>

#include "core/patient/patient.h"
#include "core/reception/choose_practitioner_state.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QAbstractButton;
class QTabBar;
class QVBoxLayout;

namespace his {

class AppDropdown;
class AppointmentTime;
class SelectedServiceInfo;

class ReceptionChoosePractitionerDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    using OnSave = std::function<void(const Performer&, const FormValues&)>;
    ReceptionChoosePractitionerDialog(QWidget* parent, std::shared_ptr<const Service> service, OnSave onSave,
                                      std::optional<Patient> patient, bool isEquipment);

    ChoosePractitionerState& state() { return state_; }
    QTabBar* tabBar() const { return tabBar_; }
    AppDropdown* performerDropdown() const;
    AppDropdown* specialityDropdown() const;
    AppointmentTime* picker() const;
    SelectedServiceInfo* serviceInfo() const;
    QAbstractButton* saveButton() const { return save_; }
    QAbstractButton* cancelButton() const { return cancel_; }

private:
    void render();

    ChoosePractitionerState state_;
    std::shared_ptr<const Service> service_;
    QTabBar* tabBar_ = nullptr;
    QWidget* row_ = nullptr;
    QVBoxLayout* rowLayout_ = nullptr;
    QPointer<AppDropdown> performer_;
    QPointer<AppDropdown> speciality_;
    QWidget* pickerBox_ = nullptr;
    QPointer<AppointmentTime> picker_;
    std::optional<std::string> pickerFor_;
    QWidget* infoBox_ = nullptr;
    QPointer<SelectedServiceInfo> info_;
    std::optional<bool> infoEmd_;
    QAbstractButton* save_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
};

} // namespace his
