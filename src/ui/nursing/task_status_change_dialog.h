#pragma once

// The status change of the chosen care-plan tasks together: a status, remarks, and "Save",
// offered once a status is chosen, which sends one change per task.

#include <optional>
#include <vector>

#include <QCoroTask>

#include "core/nursing/care_plan_task_states.h"
#include "core/nursing/nursing_records.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppDropdown;
class AppFormField;
class AppSolidButton;

class TaskStatusChangeDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    TaskStatusChangeDialog(QWidget* parent, std::vector<CarePlanTask> tasks);

    // Opens the dialog over the window; true once the server took the change.
    static QCoro::Task<std::optional<bool>> open(QWidget* parent, std::vector<CarePlanTask> tasks);

    TaskStatusChangeState& state() { return state_; }
    AppDropdown* statusField() const { return status_; }
    AppFormField* remarksField() const { return remarks_; }
    AppSolidButton* saveButton() const { return save_; }

    // What "Save" runs: closes the dialog with true after the server took the change.
    QCoro::Task<void> save();

protected:
    void hostResized(const QSize& size) override;

private:
    void render();

    TaskStatusChangeState state_;
    AppDropdown* status_ = nullptr;
    AppFormField* remarks_ = nullptr;
    AppSolidButton* save_ = nullptr;
};

} // namespace his
