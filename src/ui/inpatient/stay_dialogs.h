#pragma once

// The dialogs of an inpatient stay, each over its loader: the discharge-date extension and the
// ward transfer here, the insurance dialogs in insurance_dialogs.h. The stay screens open them
// by name.

#include <QCoroTask>

#include "core/inpatient/stay_dialog_states.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/inpatient/insurance_dialogs.h"

class QFormLayout;
class QLabel;
class QListWidget;

namespace his {

class AppAutoCompleteAsync;
class AppDatePicker;
class AppDropdown;
class AppFormField;
class AppFormGenerator;
class AppSolidButton;
class DialogRegistry;
class TextController;

// A later discharge date, 400 wide: a picked day before the current moment (today included) is
// refused; "Save" answers the selected date, also when it was not changed.
class ExtendDateDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    ExtendDateDialog(QWidget* parent, std::optional<DateTime> date);

    ExtendDateState& state() { return state_; }
    AppDatePicker* picker() const { return picker_; }
    // What the picker reported.
    void pick(std::optional<DateTime> chosen);

private:
    ExtendDateState state_;
    AppDatePicker* picker_ = nullptr;
};

// The ward transfer request of a stay, 60 % of the window wide: the priority, the ward the patient
// lies in, the target ward and diagnosis, the stay's read-only facts and the remarks. It sends
// what is filled in; true once the request was sent.
class IPDTransferWardDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    IPDTransferWardDialog(QWidget* parent, Admission admission);

    IPDTransferWardState& state() { return state_; }
    AppFormGenerator* details() const { return details_; }
    QString currentWardText() const;
    AppDropdown* priority() const { return priority_; }
    AppAutoCompleteAsync* wardField() const { return wardField_; }
    AppAutoCompleteAsync* diagnosisField() const { return diagnosisField_; }
    AppFormField* remarksField() const { return remarks_; }
    AppSolidButton* sendButton() const { return send_; }

private:
    void render();

    IPDTransferWardState state_;
    AppFormGenerator* details_ = nullptr;
    TextController* ward_ = nullptr;
    AppDropdown* priority_ = nullptr;
    AppAutoCompleteAsync* wardField_ = nullptr;
    AppAutoCompleteAsync* diagnosisField_ = nullptr;
    AppFormField* remarks_ = nullptr;
    AppSolidButton* send_ = nullptr;
};

// Registers the stay dialogs (the insurance dialogs among them) under their names.
void registerStayDialogs(DialogRegistry& dialogs);

} // namespace his
