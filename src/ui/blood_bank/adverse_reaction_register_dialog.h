#pragma once

// The adverse reaction form: the patient and the reporting doctor picked from the registers, the
// patient's blood group, department and bed shown as looked up, the procedure, the transfusion
// day and the severity, then the observation table. Clear returns the form to how it opened with
// every cell at 0. View shows everything read only and has no buttons.

#include <functional>
#include <optional>

#include <QCoroTask>

#include "core/blood_bank/blood_adverse.h"
#include "core/blood_bank/blood_adverse_details_provider.h"
#include "core/store/app_enums.h"
#include "ui/blood_bank/blood_bank_form_dialog.h"
#include "ui/common/json_form/form_description.h"

namespace his {

class AppFormGenerator;
class AppOutlinedButton;
class AppSolidButton;
class ObservationGrid;

// Stores the reaction the form describes; true once stored.
using SaveBloodAdverse = std::function<QCoro::Task<bool>(BloodAdverse record)>;

class AdverseReactionRegisterDialog : public BloodBankFormDialog {
    Q_OBJECT
public:
    AdverseReactionRegisterDialog(QWidget* parent, DialogType type, std::optional<BloodAdverse> record, SaveBloodAdverse save);

    BloodAdverseDetailsProvider& provider() { return provider_; }
    AppFormGenerator* form() const { return form_; }
    ObservationGrid* grid() const { return grid_; }
    AppSolidButton* saveButton() const { return save_; }
    AppOutlinedButton* clearButton() const { return clear_; }

    // True once the reaction was stored.
    static QCoro::Task<bool> open(QWidget* parent, DialogType type, std::optional<BloodAdverse> record, SaveBloodAdverse save);

protected:
    void showEvent(QShowEvent* event) override;

private:
    FormDescriptions fields();
    AppFormGenerator* makeForm();
    std::vector<QStringList> tableValues() const;
    void render();

    BloodAdverseDetailsProvider provider_;
    AppFormGenerator* form_ = nullptr;
    int shownFormKey_ = 0;
    ObservationGrid* grid_ = nullptr;
    AppSolidButton* save_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    FormDescriptionPtr bloodGroup_;
    FormDescriptionPtr department_;
    FormDescriptionPtr bed_;
    FormDescriptionPtr day_;
    FormDescriptionPtr severity_;
};

} // namespace his
