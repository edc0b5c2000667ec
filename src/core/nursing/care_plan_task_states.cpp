/*
 * Decides which status changes and practitioner assignments are open to an activity and its tasks,
 * sends them and reports the outcome. CareplanActivityState works on its own copy of an activity
 * and does not alter it after a call; a successful change runs the reload callback instead.
 * TaskStatusChangeState gathers one status and remarks for a set of tasks and sends them as a
 * batch. The member calls take a slot ticket before waiting and stop if it no longer holds, while
 * assignCareplanTask keeps no state and needs none.
 */
#include "core/nursing/care_plan_task_states.h"

#include <algorithm>
#include <iterator>

#include "core/app/ui_ports.h"
#include "core/base/notifier.h"
#include "core/net/reply_message.h"
#include "core/nursing/nursing_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Pairs a button with the one status that shows it; a button wanted in two statuses needs two
// rows. An active activity gets "Finish" and "On_hold".
struct StatusButtonRow {
    ActivityStatusAction action;
    CarePlanActivityStatus shownWhen;
};

// The activity's buttons, in the order they are shown.
constexpr StatusButtonRow kStatusButtons[] = {
    {{"Active", CarePlanActivityChange::Active}, CarePlanActivityStatus::OnHold},
    {{"Finish", CarePlanActivityChange::Complete}, CarePlanActivityStatus::Active},
    {{"On_hold", CarePlanActivityChange::OnHold}, CarePlanActivityStatus::Active},
    {{"Entered_in_error", CarePlanActivityChange::EnteredInError}, CarePlanActivityStatus::Draft},
    {{"Revoke", CarePlanActivityChange::Revoke}, CarePlanActivityStatus::Draft},
};

QString wireText(CarePlanTaskStatus status) {
    // The view carries its own length, which is passed on because a string_view need not end in a
    // null character.
    const std::string_view text = toWire(status);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool hasText(const std::optional<std::string>& id) { return id && !id->empty(); }

// Has the same shape as assignmentBody, task id to practitioner id, because both go to the same
// repository call.
Json oneAssignment(const std::string& taskId, const std::string& practitionerId) {
    Json body = Json::object();
    body[taskId] = practitionerId;
    return body;
}

} // namespace HIS_LOCAL
} // namespace

CareplanActivityState::CareplanActivityState(CarePlanActivity activity, std::optional<std::string> planStatus,
                                             Reload reload, QObject* parent)
    : QObject(parent), activity_(std::move(activity)), planStatus_(std::move(planStatus)), reload_(std::move(reload)) {}

std::vector<ActivityStatusAction> CareplanActivityState::statusActions() const {
    std::vector<ActivityStatusAction> actions;
    // The plan's status comes first: an "ACTIVE" activity in a "COMPLETED" plan offers no buttons.
    if (fromWire<CarePlanStatus>(planStatus_) != CarePlanStatus::Active) return actions;
    const auto status = fromWire<CarePlanActivityStatus>(activity_.status);
    for (const auto& row : HIS_LOCAL::kStatusButtons)
        if (status != CarePlanActivityStatus::Unknown && row.shownWhen == status) actions.push_back(row.action);
    return actions;
}

// Tests the same draft status as assign(), so the two conditions must change together.
bool CareplanActivityState::showsPicker() const {
    return fromWire<CarePlanActivityStatus>(activity_.status) == CarePlanActivityStatus::Draft &&
           std::any_of(activity_.tasks.begin(), activity_.tasks.end(), [](const CarePlanTask& t) { return !t.assigned(); });
}

// With T1 assigned and T2 and T3 not, practitioner P gives {"T2": "P", "T3": "P"}. Tasks without
// an id share the key "".
Json CareplanActivityState::assignmentBody(const std::string& practitionerId) const {
    Json body = Json::object();
    for (const CarePlanTask& task : activity_.tasks)
        if (!task.assigned()) body[task.id.value_or("")] = practitionerId;
    return body;
}

QCoro::Task<void> CareplanActivityState::changeStatus(CarePlanActivityChange change) {
    const auto offered = statusActions();
    // The change is checked again against the buttons on offer, so asking for Revoke on an active
    // activity ends silently and sends nothing.
    if (std::none_of(offered.begin(), offered.end(), [change](const ActivityStatusAction& a) { return a.change == change; }))
        co_return;
    const LoadSlot::Ticket ticket = status_.begin();
    const auto reply = co_await CarePlanRepoImpl::instance().changeActivityStatus(std::string(toWire(change)),
                                                                                  activity_.id.value_or(""));
    // The ticket must be tested before afterChange, which uses members. Status changes and
    // assignments have separate slots, so starting one takes no ticket from the other's.
    if (!ticket) co_return;
    co_await afterChange(reply.isSuccess, replyMessageOr(reply, QStringLiteral("Failed to change status")));
}

QCoro::Task<void> CareplanActivityState::assign(std::optional<std::string> practitionerId) {
    // An activity that is not a draft ends here without a toast; the two checks below do tell the
    // user why nothing is sent.
    if (fromWire<CarePlanActivityStatus>(activity_.status) != CarePlanActivityStatus::Draft) co_return;
    if (!HIS_LOCAL::hasText(practitionerId)) {
        Notifier::info(translate("Please_select_a_practitioner"));
        co_return;
    }
    const Json body = assignmentBody(*practitionerId);
    if (body.empty()) {
        Notifier::info(translate("No tasks to assign practitioner"));
        co_return;
    }
    const LoadSlot::Ticket ticket = assignment_.begin();
    const auto reply = co_await CarePlanRepoImpl::taskAssignPractitioner(body);
    if (!ticket) co_return;
    co_await afterChange(reply.isSuccess, replyMessageOr(reply, QStringLiteral("Failed to assign practitioner")));
}

QCoro::Task<void> CareplanActivityState::afterChange(bool taken, QString failure) {
    if (!taken) {
        co_await Ports::popup().error(failure);
        co_return;
    }
    // The callback may be empty, and calling an empty std::function throws. A failed change
    // returns above, so it does not reload.
    if (reload_) reload_();
    Notifier::success(translate("Successfully"));
}

// The parameters are taken by value so that they live in the coroutine's own frame across the
// waits. Success shows nothing and triggers no reload here.
QCoro::Task<void> assignCareplanTask(std::string taskId, std::optional<std::string> practitionerId) {
    if (!HIS_LOCAL::hasText(practitionerId)) {
        Notifier::info(translate("Please_select_a_practitioner"));
        co_return;
    }
    const Json body = HIS_LOCAL::oneAssignment(taskId, *practitionerId);
    const auto reply = co_await CarePlanRepoImpl::taskAssignPractitioner(body);
    if (reply.isSuccess) co_return;
    const QString message = replyMessageOr(reply, QStringLiteral("Failed to assign practitioner"));
    co_await Ports::popup().error(message);
}

TaskStatusChangeState::TaskStatusChangeState(std::vector<CarePlanTask> tasks, QObject* parent)
    : QObject(parent), tasks_(std::move(tasks)) {}

std::vector<DropdownItem> TaskStatusChangeState::statusOptions() {
    return {
        {translate("Not_started"), HIS_LOCAL::wireText(CarePlanTaskStatus::NotStarted)},
        {translate("In_progress"), HIS_LOCAL::wireText(CarePlanTaskStatus::InProgress)},
        {translate("Completed"), HIS_LOCAL::wireText(CarePlanTaskStatus::Completed)},
        {translate("Cancelled"), HIS_LOCAL::wireText(CarePlanTaskStatus::Cancelled)},
    };
}

// Passing nothing clears the choice, which makes canSave() false again. The signal is emitted even
// when the value is the same.
void TaskStatusChangeState::chooseStatus(std::optional<QString> value) {
    status_ = std::move(value);
    emit changed();
}

void TaskStatusChangeState::setRemarks(QString remarks) {
    remarks_ = std::move(remarks);
    emit changed();
}

bool TaskStatusChangeState::canSave() const { return status_ && !status_->isEmpty(); }

// A task without an id keeps its place as "", so three tasks always give three entries.
std::vector<std::string> TaskStatusChangeState::selectedIds() const {
    std::vector<std::string> ids;
    ids.reserve(tasks_.size());
    std::transform(tasks_.begin(), tasks_.end(), std::back_inserter(ids),
                   [](const CarePlanTask& t) { return t.id.value_or(""); });
    return ids;
}

// Can be built before a status is chosen and then carries ""; save() checks canSave() first, so it
// does not send that.
TaskBatchStatusBody TaskStatusChangeState::body() const {
    return TaskBatchStatusBody(selectedIds(), status_.value_or(QString()).toStdString(), remarks_.toStdString());
}

QCoro::Task<bool> TaskStatusChangeState::save() {
    if (!canSave()) {
        Notifier::info(translate("Please_select_a_status"));
        co_return false;
    }
    const LoadSlot::Ticket ticket = save_.begin();
    // The request is fixed before the wait, so a status or remark edited meanwhile does not alter
    // what is sent.
    const Json changes = body().toJson();
    const auto reply = co_await CarePlanRepoImpl::taskBatchStatus(changes);
    // A ticket that no longer holds gives false without a popup, so false alone does not mean the
    // server refused.
    if (!ticket) co_return false;
    if (reply.isSuccess) co_return true;
    const QString message = replyMessageOr(reply, QStringLiteral("Failed to change status"));
    co_await Ports::popup().error(message);
    co_return false;
}

} // namespace his

#include "moc_care_plan_task_states.cpp"
