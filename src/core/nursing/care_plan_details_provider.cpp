/*
 * Loads one care plan, lays it out as a grid, fetches the names shown in it and sends its state
 * changes. A plan load stores the plan, computes the layout and then starts the names request,
 * whose body comes from that layout. Each of the two loads has its own slot, and its ticket is
 * tested after the wait before any state is written. Exceptions are turned into failed answers, so
 * they pass through the same branches as failed replies. A successful state change ends in a fresh
 * load instead of patching the plan held.
 */
#include "core/nursing/care_plan_details_provider.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QPointer>
#include <QUrl>

#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/list_response.h"
#include "core/base/notifier.h"
#include "core/net/pms_api.h"
#include "core/net/reply_message.h"
#include "core/net/response_helper.h"
#include "core/nursing/care_plan_status.h"
#include "core/nursing/nursing_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A reply the server gave as a success that did not read as a plan.
bool unreadable(const ResponseMeta& reply) {
    // fail() clears isSuccess but leaves the status code alone, so a 2xx code on a failed answer
    // means the reply came and could not be used. A 404 does not match, nor does 999, where no
    // reply came.
    return !reply.isSuccess && reply.statusCode >= 200 && reply.statusCode < 300;
}

CreateBodyIdsMap entitiesBody(const CarePlanLayout& layout) {
    CreateBodyIdsMap body;
    body.practitionerIds = layout.practitionerIds;
    body.serviceIds = layout.serviceIds;
    return body;
}

// The id is taken by value so that the coroutine owns it for as long as the request is suspended.
QCoro::Task<ResponseHelper<CarePlan>> send(CarePlanAction action, std::string id) {
    CarePlanRepoImpl& plans = CarePlanRepoImpl::instance();
    switch (action) {
    case CarePlanAction::Start:
    // Starting a draft and resuming a held plan are the same request.
    case CarePlanAction::Resume: co_return co_await plans.active(id);
    case CarePlanAction::Revoke: co_return co_await plans.revoke(id);
    case CarePlanAction::Finish: co_return co_await plans.complete(id);
    case CarePlanAction::Hold: break;
    }
    co_return co_await plans.onHold(id);
}

} // namespace HIS_LOCAL
} // namespace

std::vector<CarePlanAction> carePlanActions(const std::optional<std::string>& status) {
    switch (fromWire<CarePlanStatus>(status.value_or(""))) {
    case CarePlanStatus::Draft: return {CarePlanAction::Start};
    case CarePlanStatus::Active: return {CarePlanAction::Revoke, CarePlanAction::Finish, CarePlanAction::Hold};
    case CarePlanStatus::OnHold: return {CarePlanAction::Resume};
    case CarePlanStatus::Completed: return {};
    case CarePlanStatus::Unknown: break;
    }
    // Unknown breaks out of the switch to this point, so an unrecognised status still offers one
    // action.
    return {CarePlanAction::Hold};
}

const char* carePlanActionKey(CarePlanAction action) {
    switch (action) {
    case CarePlanAction::Start: return "Start";
    case CarePlanAction::Revoke: return "Revoke";
    case CarePlanAction::Finish: return "Finish";
    case CarePlanAction::Resume: return "Resume";
    case CarePlanAction::Hold: break;
    }
    return "Hold_visit";
}

// Start and Resume share one text, just as they share one request.
QString carePlanActionFailure(CarePlanAction action) {
    switch (action) {
    case CarePlanAction::Start:
    case CarePlanAction::Resume: return translate("Failed to start care plan");
    case CarePlanAction::Revoke: return translate("Failed to revoke care plan");
    case CarePlanAction::Finish: return translate("Failed to finish care plan");
    case CarePlanAction::Hold: break;
    }
    return translate("Failed to hold care plan");
}

// Encoding keeps reserved characters of the id from splitting the query: "a&b" becomes "a%26b".
std::string carePlanDetailsPath(const std::string& planId) {
    return "/care-plan-details?id=" + QUrl::toPercentEncoding(QString::fromStdString(planId)).toStdString();
}

// Both arguments are by value because the coroutine still needs the task after the search has
// suspended it.
QCoro::Task<void> openCarePlanOfTask(std::optional<std::string> patientId, CarePlanTask task) {
    const QString failed = translate("Failed to fetch care plan details");
    // The patient narrows the search and the activity picks the plan, so neither can be missing.
    if (!patientId || !task.activityId) {
        Notifier::error(failed);
        co_return;
    }
    BaseFilter filter;
    filter.setFilterAnd("patientId", "EQ", Json(*patientId));
    ResponseHelper<ListResponse<CarePlan>> found;
    try {
        found = co_await NursingRepoImpl::searchCarePlan(filter);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    // The first plan holding the activity wins and ends the coroutine. A match in a plan without
    // an id is passed over, as no path could be built for it.
    if (found.isSuccess && found.result)
        for (const CarePlan& plan : found.result->data)
            for (const CarePlanActivity& activity : plan.activities)
                if (activity.id == task.activityId && plan.id) {
                    const std::string name = plan.patient ? plan.patient->nameSm() : std::string();
                    // trimmed() removes the space left at the end when the patient's name is
                    // empty.
                    Ports::tabs().addTab((translate("Care_plan") + QLatin1Char(' ') + QString::fromStdString(name)).trimmed().toStdString(),
                                         carePlanDetailsPath(*plan.id));
                    co_return;
                }
    // Reached both when the search failed and when it succeeded without a matching plan.
    Notifier::error(bodyMessageOr(found, failed));
}

// The task starts running inside the constructor, so its first changed() comes before a caller can
// connect; a new listener should read the present state itself.
CarePlanDetailsProvider::CarePlanDetailsProvider(std::optional<std::string> planId, QObject* parent)
    : QObject(parent), planId_(std::move(planId)) {
    (void)getCarePlan();
}

std::vector<CarePlanAction> CarePlanDetailsProvider::actions() const {
    return carePlanActions(plan_ ? plan_->status : std::nullopt);
}

// Compares ids only, so another copy of the same task still counts as selected.
bool CarePlanDetailsProvider::isSelected(const CarePlanTask& task) const {
    return std::any_of(selected_.begin(), selected_.end(), [&](const CarePlanTask& t) { return t.id == task.id; });
}

// Setting the same mode again is silent: no new revision and no signal. The selection is emptied
// before changed(), so listeners do not meet chosen tasks outside editing.
void CarePlanDetailsProvider::setEditing(bool editing) {
    if (editing_ == editing) return;
    editing_ = editing;
    ++gridRevision_;
    if (!editing_) selected_.clear();
    emit changed();
}

void CarePlanDetailsProvider::setTaskSelected(const CarePlanTask& task, bool selected) {
    // Skipping a task already in the wanted state prevents duplicates in selected_ and needless
    // signals.
    if (!editing_ || isSelected(task) == selected) return;
    if (selected) selected_.push_back(task);
    else std::erase_if(selected_, [&](const CarePlanTask& t) { return t.id == task.id; });
    emit changed();
}

QCoro::Task<void> CarePlanDetailsProvider::getCarePlan() {
    const LoadSlot::Ticket ticket = load_.begin();
    if (!planId_) {
        loading_ = false;
        emit changed();
        co_return;
    }
    loading_ = true;
    emit changed();
    ResponseHelper<CarePlan> found;
    try {
        found = co_await NursingRepoImpl::getCarePlan(*planId_);
    } catch (const std::exception& e) {
        found.fail(e.what());
        // The code would otherwise stay at its default of 999. With 200, unreadable() holds, so an
        // exception keeps the shown plan and opens no popup.
        found.statusCode = 200;
    }
    // An overtaken load must leave before clearing loading_, which now belongs to the newer load.
    if (!ticket) co_return;
    loading_ = false;
    if (found.isSuccess && found.result) {
        plan_ = std::move(found.result);
        // The layout must be in place before getEntities() starts, since that call reads its ids
        // from layout_.
        layout_ = layoutCarePlan(*plan_, Clock::now());
        ++gridRevision_;
        // Not awaited: the grid shows before the names arrive.
        (void)getEntities();
    } else if (!HIS_LOCAL::unreadable(found)) {
        // Signalled before the popup is awaited, so the view leaves its loading state while the
        // popup is still open.
        emit changed();
        co_await Ports::popup().error(bodyMessageOr(found, translate("Failed to fetch care plan details")));
        co_return;
    }
    emit changed();
}

QCoro::Task<void> CarePlanDetailsProvider::getEntities() {
    // A slot separate from the plan's, so fetching names does not invalidate a running plan load.
    const LoadSlot::Ticket ticket = entities_.begin();
    ResponseHelper<IdsMapResponse> found;
    try {
        found = co_await PmsApi::getEntityMap(HIS_LOCAL::entitiesBody(layout_));
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket || !found.isSuccess) co_return;
    if (found.result) {
        services_ = std::move(found.result->services);
        practitioners_ = std::move(found.result->practitioners);
    } else {
        // A success without a result empties the names, whereas a failure has already returned
        // above and keeps the old ones.
        services_.clear();
        practitioners_.clear();
    }
    ++gridRevision_;
    emit changed();
}

QCoro::Task<void> CarePlanDetailsProvider::runAction(CarePlanAction action) {
    if (acting_) co_return;
    acting_ = true;
    emit changed();
    // The holder may be destroyed while the request runs; QPointer then turns null, and the test
    // after the wait stops before any member is touched.
    const QPointer<CarePlanDetailsProvider> self(this);
    const std::string id = plan_ && plan_->id ? *plan_->id : std::string();
    ResponseHelper<CarePlan> reply;
    try {
        reply = co_await HIS_LOCAL::send(action, id);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!self) co_return;
    // Released before the popup or the reload, so the next action need not wait for either.
    acting_ = false;
    emit changed();
    if (!reply.isSuccess) {
        co_await Ports::popup().error(bodyMessageOr(reply, carePlanActionFailure(action)));
        co_return;
    }
    Notifier::success(translate("Successfully"));
    co_await getCarePlan();
}

void CarePlanDetailsProvider::tasksChanged() {
    // Editing ends first, which drops the selection at once instead of holding it until the new
    // plan arrives.
    setEditing(false);
    (void)getCarePlan();
}

} // namespace his

#include "moc_care_plan_details_provider.cpp"
