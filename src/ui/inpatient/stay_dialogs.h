#pragma once

// Five dialogs of an inpatient stay, each over its loader: the insurance claim, the citizen's
// state-insurance service history, the referral approvals, the discharge-date extension and the
// ward transfer. They show what their loaders hold; the stay screens open them by name.

#include <QCoroTask>

#include "core/inpatient/stay_dialog_states.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QFormLayout;
class QLabel;
class QListWidget;

namespace his {

class AppDatePicker;
class AppDropdown;
class AppFormField;
class AppFormGenerator;
class AppSolidButton;
class DialogRegistry;
class TextController;

// The stay's insurance claim: the insurance type and, for a registered claim line, its DRG,
// codes, sub-type, grade and the insurer's and the citizen's shares.
class IpdInsuranceInfoDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    IpdInsuranceInfoDialog(QWidget* parent, Admission admission, std::optional<EmdDiagnosis> emdDiagnosis);

    IpdInsuranceInfoState& state() { return state_; }
    // The shown value of a row ("Insurance_type", "drgcode", ...), null for another key.
    QLabel* value(const char* labelKey) const;

private:
    void render();

    IpdInsuranceInfoState state_;
    QFormLayout* rows_ = nullptr;
};

// The citizen's insurance service history by register number, newest first; "Select" answers the
// chosen row.
class EmdPatientInfoDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    EmdPatientInfoDialog(QWidget* parent, Patient patient, bool dismissible);

    EmdPatientInfoState& state() { return state_; }
    AppFormField* registerField() const { return register_; }
    QListWidget* list() const { return list_; }
    AppSolidButton* selectButton() const { return select_; }

private:
    void render();

    EmdPatientInfoState state_;
    TextController* number_ = nullptr;
    AppFormField* register_ = nullptr;
    QListWidget* list_ = nullptr;
    AppSolidButton* select_ = nullptr;
};

class EmdApprovalListDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    EmdApprovalListDialog(QWidget* parent, Patient patient);

    EmdApprovalListState& state() { return state_; }
    QListWidget* list() const { return list_; }

private:
    void render();

    EmdApprovalListState state_;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
};

// A later discharge date: a day before today is refused.
class ExtendDateDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    ExtendDateDialog(QWidget* parent, std::optional<DateTime> date);

    ExtendDateState& state() { return state_; }
    AppDatePicker* picker() const { return picker_; }
    QLabel* message() const { return message_; }

private:
    void save();

    ExtendDateState state_;
    AppDatePicker* picker_ = nullptr;
    QLabel* message_ = nullptr;
};

// The ward transfer of a stay: the stay's read-only facts, the ward the patient lies in and the
// priority.
class IPDTransferWardDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    IPDTransferWardDialog(QWidget* parent, Admission admission);

    IPDTransferWardState& state() { return state_; }
    AppFormGenerator* details() const { return details_; }
    QLabel* currentWard() const { return ward_; }
    AppDropdown* priority() const { return priority_; }

private:
    void render();

    IPDTransferWardState state_;
    AppFormGenerator* details_ = nullptr;
    QLabel* ward_ = nullptr;
    AppDropdown* priority_ = nullptr;
};

// Registers the five dialogs under their names.
void registerStayDialogs(DialogRegistry& dialogs);

} // namespace his
