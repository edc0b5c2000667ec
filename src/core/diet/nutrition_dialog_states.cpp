/*
 * Runs the server calls behind two dialogs and keeps the values they show. Each coroutine takes a
 * ticket from its LoadSlot before it waits and tests it as soon as the reply is in, so a reply
 * whose ticket no longer holds writes no member and emits nothing. Members are set before
 * changed() is emitted, so a listener reads the new values.
 */
#include "core/diet/nutrition_dialog_states.h"

#include <optional>
#include <utility>

#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/list_response.h"
#include "core/diet/diet_repo.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"

namespace his {

NutritionPlanDialogState::NutritionPlanDialogState(std::string id, QObject* parent)
    : QObject(parent), id_(std::move(id)) {}

QCoro::Task<void> NutritionPlanDialogState::getPlan() {
    if (asked_) co_return;
    // Set before the first wait, so a second call made while the read still runs returns at once.
    asked_ = true;
    // The id is the request's one path segment: without one there is nothing to read.
    if (id_.empty()) {
        // asked_ is true and loading_ still false here, so settled() already holds and a listener
        // can show the empty plan.
        emit changed();
        co_return;
    }
    const LoadSlot::Ticket ticket = load_.begin();
    loading_ = true;
    emit changed();
    // The copy lives in the coroutine's frame, so it outlasts the wait even if this object does
    // not.
    const std::string id = id_;
    const ResponseHelper<NutritionPlan> reply = co_await guardedReply(DietRepoImpl::getNutritionPlan(id));
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) plan_ = *reply.result;
    loading_ = false;
    emit changed();
}

NutritionLogState::NutritionLogState(std::string patientId, QObject* parent)
    : QObject(parent), patientId_(std::move(patientId)) {}

void NutritionLogState::onCategory(const AutocompleteItem& choice) {
    mealType_ = choice.label;
    emit changed();
}

BaseFilter NutritionLogState::logFilter(const std::string& patientId) {
    BaseFilter filter;
    filter.setRange(kLogCount, 0);
    filter.setSort(false, "dateCreated");
    filter.setFilterAnd("patientId", "EQ", Json(patientId));
    return filter;
}

QCoro::Task<void> NutritionLogState::getLogs() {
    const LoadSlot::Ticket ticket = list_.begin();
    const BaseFilter filter = logFilter(patientId_);
    const ResponseHelper<ListResponse<DietaryLogModel>> reply =
        co_await guardedReply(DietRepoImpl::searchDietaryLog(filter));
    // The ticket comes first; a failed or empty reply then returns without changed(), since logs_
    // is untouched.
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    logs_ = reply.result->data;
    emit changed();
}

CreateDietaryLogBody NutritionLogState::logBody(const DateTime& at) const {
    CreateDietaryLogBody body;
    body.patientId = patientId_;
    body.dateLogged = at;
    body.comments = comment_.toStdString();
    body.satisfaction = satisfaction_.toStdString();
    body.mealType = mealType_.toStdString();
    return body;
}

QCoro::Task<bool> NutritionLogState::addLog() {
    if (saving_ || patientId_.empty()) co_return false;
    const LoadSlot::Ticket ticket = save_.begin();
    // No wait lies between the test of saving_ and this line, so a second press cannot slip in
    // between.
    saving_ = true;
    emit changed();
    const CreateDietaryLogBody body = logBody(Clock::now());
    const ResponseHelper<DietaryLogModel> reply = co_await guardedReply(DietRepoImpl::addDietaryLog(body));
    if (!ticket) co_return false;
    saving_ = false;
    emit changed();
    if (!reply.isSuccess) {
        (void)Ports::popup().error(bodyMessageOr(reply, QStringLiteral("Failed")));
        co_return false;
    }
    // No member is used from here on, because a listener may close the dialog.
    emit saved();
    (void)Ports::popup().success(QStringLiteral("Log_add_successfully"));
    co_return true;
}

} // namespace his

#include "moc_nutrition_dialog_states.cpp"
