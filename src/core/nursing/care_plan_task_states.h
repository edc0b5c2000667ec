#pragma once

// The state behind the care-plan activity item, the task card's assignment and the task status
// dialog: which status buttons an activity offers, whom an assignment reaches, and the batch
// status change of the chosen tasks. The calls report through toasts and the popup port.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"
#include "core/nursing/care_plan_status.h"
#include "core/nursing/nursing_records.h"
#include "core/nursing/task_batch_status_body.h"

namespace his {

// One status button of an activity: its label's translation key and the change it asks for.
struct ActivityStatusAction {
    std::string_view key;
    CarePlanActivityChange change;
    bool operator==(const ActivityStatusAction&) const = default;
};

class CareplanActivityState : public QObject {
    Q_OBJECT
public:
    // The screen's reload of the plan, run after a change the server took.
    using Reload = std::function<void()>;
    CareplanActivityState(CarePlanActivity activity, std::optional<std::string> planStatus, Reload reload,
                          QObject* parent = nullptr);

    const CarePlanActivity& activity() const { return activity_; }
    // The buttons the activity's status offers, in table order; none unless the plan is active.
    std::vector<ActivityStatusAction> statusActions() const;
    // The practitioner picker: only for a draft activity with at least one unassigned task.
    bool showsPicker() const;
    // Every unassigned task's id mapped to the practitioner; empty when all are assigned.
    Json assignmentBody(const std::string& practitionerId) const;

    // Sends the change; on success reloads the plan and shows "Successfully", else the server's
    // message or "Failed to change status".
    QCoro::Task<void> changeStatus(CarePlanActivityChange change);
    // Assigns the unassigned tasks to the practitioner (none or empty: the "Please_select_a_practitioner"
    // toast; nothing unassigned: "No tasks to assign practitioner"; either way nothing is sent).
    QCoro::Task<void> assign(std::optional<std::string> practitionerId);

private:
    // After a call: taken, the reload and "Successfully"; else the error popup with `failure`.
    QCoro::Task<void> afterChange(bool taken, QString failure);

    CarePlanActivity activity_;
    std::optional<std::string> planStatus_;
    Reload reload_;
    LoadSlot status_{this};
    LoadSlot assignment_{this};
};

// The assignment of one task from its card: none or empty gives the "Please_select_a_practitioner"
// toast; a failed call shows the server's message or "Failed to assign practitioner".
QCoro::Task<void> assignCareplanTask(std::string taskId, std::optional<std::string> practitionerId);

class TaskStatusChangeState : public QObject {
    Q_OBJECT
public:
    explicit TaskStatusChangeState(std::vector<CarePlanTask> tasks, QObject* parent = nullptr);

    // The dropdown's options: labels in the interface language, values the words sent.
    static std::vector<DropdownItem> statusOptions();

    void chooseStatus(std::optional<QString> value);
    void setRemarks(QString remarks);
    const std::optional<QString>& chosenStatus() const { return status_; }
    const QString& remarks() const { return remarks_; }
    // Save is offered once a status is chosen.
    bool canSave() const;
    // The selected tasks' ids, in selection order.
    std::vector<std::string> selectedIds() const;
    TaskBatchStatusBody body() const;

    // Sends the change of every selected task; true when the server took it. Without a status the
    // "Please_select_a_status" toast and nothing sent; a failure shows the server's message (or
    // "Failed to change status") and keeps the selection.
    QCoro::Task<bool> save();

signals:
    void changed();

private:
    std::vector<CarePlanTask> tasks_;
    std::optional<QString> status_;
    QString remarks_;
    LoadSlot save_{this};
};

} // namespace his
