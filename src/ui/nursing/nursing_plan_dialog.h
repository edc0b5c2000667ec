#pragma once

// The create-plan dialog: a nursing problem, a ward, then the plans, each with its
// interventions and evaluations ("+" appends at the end, the bin removes one), saved together.

#include <optional>

#include <QCoroTask>

#include "core/nursing/nursing_plan_dialog_states.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QVBoxLayout;

namespace his {

class AppAutoCompleteAsync;
class AppDropdown;
class AppSolidButton;
class DialogRegistry;

class NursingPlanDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    explicit NursingPlanDialog(QWidget* parent);

    // True after a save; nothing after "Cancel" or the close cross.
    static QCoro::Task<std::optional<bool>> open(QWidget* parent);

    NursingPlanDraft& draft() { return draft_; }
    AppDropdown* problemField() const { return problem_; }
    AppAutoCompleteAsync* wardField() const { return ward_; }
    AppSolidButton* saveButton() const { return save_; }
    // The plans' blocks, rebuilt when plans or evaluations come and go.
    QWidget* plans() const { return plans_; }

    QCoro::Task<void> save();

private:
    QWidget* buildFields();
    QWidget* buildPlan(int index, const NursingPlanItem& item, QWidget* parent);
    QWidget* buildEvaluation(int item, int row, const QString& text, QWidget* parent);
    void rebuildPlans();

    NursingPlanDraft draft_;
    AppDropdown* problem_ = nullptr;
    AppAutoCompleteAsync* ward_ = nullptr;
    AppSolidButton* save_ = nullptr;
    QWidget* plans_ = nullptr;
    QVBoxLayout* blocks_ = nullptr;
    std::size_t shownPlans_ = 0;
    std::vector<std::size_t> shownEvaluations_;
};

// Registers the create-plan and choose-plan dialogs by name.
void registerNursingPlanDialogs(DialogRegistry& dialogs);

} // namespace his
