/*
 * Takes one status and remarks for a group of care-plan tasks and saves them through state_. The
 * fields write into state_, and its changed signal runs render, so the dropdown and the Save
 * button follow the state and not the widgets. Save closes the dialog with true once the state
 * reports success, and Cancel closes it without a value.
 */
#include "ui/nursing/task_status_change_dialog.h"

#include <algorithm>

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/theme/theme.h"

namespace his {

TaskStatusChangeDialog::TaskStatusChangeDialog(QWidget* parent, std::vector<CarePlanTask> tasks)
    : DivavEduvAlertDialog(parent, translate("Change")), state_(std::move(tasks)) {
    setObjectName(QStringLiteral("taskStatusChangeDialog"));
    setBodyWidthFactor(0.25);
    AppDropdown::Options o;
    o.label = translate("Status");
    status_ = new AppDropdown(TaskStatusChangeState::statusOptions(),
                              [this](const std::optional<QString>& value) { state_.chooseStatus(value); }, std::move(o),
                              nullptr, body());
    status_->setObjectName(QStringLiteral("taskStatusChangeStatus"));
    addChild(status_);
    bodyLayout()->addSpacing(10);
    AppFormField::Options r;
    r.label = translate("Remarks");
    r.onChanged = [this](const QString& text) { state_.setRemarks(text); };
    remarks_ = new AppFormField(std::move(r), nullptr, body());
    remarks_->setObjectName(QStringLiteral("taskStatusChangeRemarks"));
    addChild(remarks_);

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel->setObjectName(QStringLiteral("taskStatusChangeCancel"));
    save_ = new AppSolidButton(translate("Save"), [this] { return save(); }, this);
    save_->setObjectName(QStringLiteral("taskStatusChangeSave"));
    setActions({cancel, save_});
    // Connected after the fields and buttons exist, because render() uses status_ and save_
    // without a null check. The direct call below sets the first look, before any change is
    // signalled.
    connect(&state_, &TaskStatusChangeState::changed, this, &TaskStatusChangeDialog::render);
    render();
    // The two fields show whole, without a scroll bar.
    QTimer::singleShot(0, this, [this] { fitBodyToContent(); });
}

QCoro::Task<std::optional<bool>> TaskStatusChangeDialog::open(QWidget* parent, std::vector<CarePlanTask> tasks) {
    // The dialog goes over the top-level window, even when the caller passes a widget nested deep
    // inside it.
    QWidget* over = parent ? parent->window() : nullptr;
    co_return co_await showModalBool(new TaskStatusChangeDialog(over, std::move(tasks)));
}

QCoro::Task<void> TaskStatusChangeDialog::save() {
    // The dialog may be gone by the time the save returns; the QPointer is null then and leave()
    // is skipped. When the save reports false the dialog stays open with its input.
    QPointer<TaskStatusChangeDialog> self(this);
    const bool saved = co_await state_.save();
    if (self && saved) leave(QVariant(true));
}

void TaskStatusChangeDialog::render() {
    status_->setSelectedValue(state_.chosenStatus());
    save_->setVisible(state_.canSave());
}

// The base class handles the new size first, since bodyWidth() is read afterwards. In a window
// 1200 wide the third is 400, and the body width less the small space replaces it when that is
// smaller. status_ is null until the constructor has built it, hence the check.
void TaskStatusChangeDialog::hostResized(const QSize& size) {
    DivavEduvAlertDialog::hostResized(size);
    // A third of the window, but never wider than the dialog's body.
    if (status_) status_->setBoxWidth(std::min(size.width() / 3, bodyWidth() - theme::current().space.sm));
    // Fitted last, so that it takes the dropdown's new width into account.
    fitBodyToContent();
}

} // namespace his

#include "moc_task_status_change_dialog.cpp"
