#pragma once

// The add-to-plan form: the patient's details read-only, the surgery details form, one column
// per team role (practitioner rows, "Add_more" and a delete button for every row but the
// first), the order note and, unless it only shows the plan, Cancel and Save. In view mode the
// fields are disabled and there are no buttons. OtSurgeryAddPlanDialog holds it in the dialog
// frame.

#include <functional>
#include <memory>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/store/app_enums.h"
#include "core/theatre/ot_add_to_plan_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/form_scope.h"
#include "ui/common/json_form/form_description.h"

class QHBoxLayout;
class QPlainTextEdit;

namespace his {

class AppFormGenerator;
class AppOutlinedButton;
class AppSolidButton;

class OtSurgeryAddDetails : public QWidget {
    Q_OBJECT
public:
    using OnSaved = std::function<void(const Surgery&)>;

    OtSurgeryAddDetails(std::shared_ptr<Surgery> surgery, OnSaved onSaved, DialogType mode,
                        std::function<void()> onCancel = {}, QWidget* parent = nullptr);

    OtAddToPlanProvider& provider() const { return *provider_; }
    AppFormGenerator* surgeryForm() const { return surgeryForm_; }
    AppFormGenerator* patientForm() const { return patientForm_; }
    // The column of a role key of OtAddToPlanProvider::kRoles.
    QWidget* roleColumn(const char* role) const;
    QPlainTextEdit* orderNote() const { return note_; }
    AppSolidButton* saveButton() const { return save_; }
    AppOutlinedButton* cancelButton() const { return cancel_; }

    // The surgery-details fields by the provider's state.
    static FormDescriptions surgeryFields(const OtAddToPlanProvider& provider);
    static FormDescriptions patientFields(const Surgery& surgery);

    // Flushes the form, validates it and saves; the callback gets the saved surgery.
    QCoro::Task<void> save();

private:
    void buildTeam();
    void onProviderChanged();
    std::vector<OtAddToPlanProvider::Members> teamSnapshot() const;
    QWidget* buildRole(const char* role, QWidget* parent);

    OtAddToPlanProvider* provider_;
    OnSaved onSaved_;
    FormScope scope_;
    AppFormGenerator* patientForm_ = nullptr;
    AppFormGenerator* surgeryForm_ = nullptr;
    std::size_t builtPriorities_ = 0, builtBodySites_ = 0;
    QWidget* teamHost_ = nullptr;
    QHBoxLayout* team_ = nullptr;
    std::vector<OtAddToPlanProvider::Members> builtTeam_;
    QPlainTextEdit* note_ = nullptr;
    AppOutlinedButton* cancel_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

class OtSurgeryAddPlanDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr double kWidthFactor = 1 / 1.9;
    OtSurgeryAddPlanDialog(QWidget* parent, std::shared_ptr<Surgery> surgery, OtSurgeryAddDetails::OnSaved onSaved,
                           DialogType mode);
    OtSurgeryAddDetails* details() const { return details_; }

private:
    OtSurgeryAddDetails* details_;
};

} // namespace his
