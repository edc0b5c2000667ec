#pragma once

// The head of one activity row of a care plan: the service's name, the activity's status and
// type, the practitioner picker of a draft activity with unassigned tasks, and the status
// buttons while the plan is active.

#include <vector>

#include <QWidget>

#include "core/net/ids_map.h"
#include "core/nursing/care_plan_task_states.h"
#include "core/nursing/nursing_records.h"

class QLabel;

namespace his {

class AppSolidButton;
class StatusCard;
class TaskAssignPractitioner;

class CareplanActivityListItem : public QWidget {
    Q_OBJECT
public:
    // The services are the screen's (service id to the service's map); `reload` loads the plan again.
    CareplanActivityListItem(CarePlanActivity activity, const IdsMapResponse::Records& services,
                             CareplanActivityState::Reload reload, const CarePlan& plan, QWidget* parent = nullptr);

    CareplanActivityState& state() { return state_; }
    QLabel* title() const { return title_; }
    StatusCard* statusChip() const { return statusChip_; }
    StatusCard* typeChip() const { return typeChip_; }
    TaskAssignPractitioner* picker() const { return picker_; }
    // The status buttons, in table order.
    const std::vector<AppSolidButton*>& statusButtons() const { return buttons_; }

private:
    void addStatusButtons();

    CareplanActivityState state_;
    QLabel* title_ = nullptr;
    StatusCard* statusChip_ = nullptr;
    StatusCard* typeChip_ = nullptr;
    TaskAssignPractitioner* picker_ = nullptr;
    std::vector<AppSolidButton*> buttons_;
};

} // namespace his
