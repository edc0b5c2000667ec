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

class AppAutoCompleteAsync;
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

// Registers the five dialogs under their names.
void registerStayDialogs(DialogRegistry& dialogs);

} // namespace his
