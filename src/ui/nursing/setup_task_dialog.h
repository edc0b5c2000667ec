#pragma once

// The task setup dialog: practitioner, date, priority and description of a free nursing task.
// Save refuses missing fields with "Please_fill_all_fields", then sends the task and closes
// with true; Clear closes it with no result.

#include <QCoroTask>
#include <QWidget>

#include "core/nursing/setup_task_state.h"
#include "ui/common/pop_ups.h"

namespace his {

class AppAutoCompleteAsync;
class AppDatePicker;
class AppDropdown;
class AppFormField;
class ModalSurface;

class SetupTaskForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;

    explicit SetupTaskForm(QWidget* parent = nullptr);

    const SetupTaskState& state() const { return state_; }
    AppAutoCompleteAsync* practitionerField() const { return practitioner_; }
    AppDatePicker* dateField() const { return date_; }
    AppDropdown* priorityField() const { return priority_; }
    AppFormField* descriptionField() const { return description_; }

    QCoro::Task<void> save(ModalSurface& dialog);

private:
    SetupTaskState state_;
    AppAutoCompleteAsync* practitioner_ = nullptr;
    AppDatePicker* date_ = nullptr;
    AppDropdown* priority_ = nullptr;
    AppFormField* description_ = nullptr;
};

class SetupTask : public CustomPopUp {
    Q_OBJECT
public:
    explicit SetupTask(QWidget* parent);
    SetupTaskForm* form() const { return form_; }

private:
    SetupTaskForm* form_ = nullptr;
};

} // namespace his
