/*
 * Loads the entries of one nursing problem at a time and then the names of the wards their plans
 * refer to. Construction, a tab choice, a successful delete and the closing of the plan dialog all
 * lead to searchPlan, which replaces entries_ and starts getLocations to replace wards_ from the
 * ids in those entries. The two loads use separate slots, and each checks its ticket after the
 * reply, so a late answer cannot overwrite newer state. Listeners learn of new state through
 * changed() and read it back from the accessors.
 */
#include "core/nursing/nursing_problem_plans_provider.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QPointer>

#include "core/app/dialogs/nursing_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/list_response.h"
#include "core/base/notifier.h"
#include "core/net/ids_map.h"
#include "core/net/pms_api.h"
#include "core/net/reply_message.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_repo.h"
#include "core/store/clinical_vocabularies.h"
#include "core/store/language_flag.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// One Cyrillic character is enough; empty text, digits and Latin letters count as not Cyrillic.
bool hasCyrillic(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

CreateBodyIdsMap wardsBody(std::vector<std::string> ids) {
    CreateBodyIdsMap body;
    body.locationIds = std::move(ids);
    return body;
}

} // namespace HIS_LOCAL
} // namespace

QString nursingProblemText(const std::string& key, const QString& value) {
    const QString keyText = QString::fromStdString(key);
    const bool mongolian = interfaceInMongolian();
    // The value wins whenever its script fits the interface, so the key is only a fallback. With a
    // Mongolian interface, a Latin value and a Cyrillic key, the first test is false == true and
    // the second true == true, so the key is returned.
    if (HIS_LOCAL::hasCyrillic(value) == mongolian) return value;
    if (HIS_LOCAL::hasCyrillic(keyText) == mongolian) return keyText;
    return value;
}

QString nursingProblemLabel(const std::optional<std::string>& problemNumber) {
    if (!problemNumber) return {};
    if (const std::optional<QString> label = nursingProblemMaps().label(*problemNumber))
        return nursingProblemText(*problemNumber, *label);
    return QString::fromStdString(*problemNumber);
}

BaseFilter nursingProblemFilter(const std::string& problemNumber) {
    BaseFilter filter;
    filter.setFilterAnd("problemNumber", "EQ", Json(problemNumber));
    return filter;
}

NursingProblemPlansProvider::NursingProblemPlansProvider(QObject* parent) : QObject(parent) { (void)searchPlan(); }

int NursingProblemPlansProvider::tabCount() { return static_cast<int>(nursingProblemMaps().size()); }

std::string NursingProblemPlansProvider::problemKeyAt(int index) {
    // Checked before the cast below, which would turn -1 into a huge index.
    if (index < 0 || index >= tabCount()) return {};
    return nursingProblemMaps().rows()[static_cast<std::size_t>(index)].first;
}

QString NursingProblemPlansProvider::wardName(const std::string& locationId) const {
    const auto it = wards_.find(locationId);
    if (it == wards_.end() || !it->second.is_object()) return {};
    const auto name = it->second.find("name");
    return name != it->second.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
}

// The search through ids keeps first-met order while dropping repeats: wards A, B, A give A, B.
// Plans without a ward are skipped.
std::vector<std::string> NursingProblemPlansProvider::locationIds() const {
    std::vector<std::string> ids;
    for (const NursingPlan& entry : entries_)
        for (const Plan& plan : entry.plans)
            if (plan.locationId && std::find(ids.begin(), ids.end(), *plan.locationId) == ids.end())
                ids.push_back(*plan.locationId);
    return ids;
}

void NursingProblemPlansProvider::selectTab(int index) {
    if (index < 0 || index >= tabCount()) return;
    selectedIndex_ = index;
    emit changed();
    (void)searchPlan();
}

QCoro::Task<void> NursingProblemPlansProvider::searchPlan() {
    const LoadSlot::Ticket ticket = search_.begin();
    loading_ = true;
    emit changed();
    ResponseHelper<ListResponse<NursingPlan>> found;
    try {
        // The filter is built before the coroutine suspends, so the request belongs to the tab
        // selected at the time of the call.
        found = co_await NursingRepoImpl::searchPlan(nursingProblemFilter(problemKeyAt(selectedIndex_)));
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    // Must come before any member is touched. An overtaken search also leaves loading_ alone,
    // because the newer search clears it.
    if (!ticket) co_return;
    if (found.isSuccess) {
        // Success without a result means an empty list, whereas a failed search skips this block
        // and keeps the entries.
        if (found.result) entries_ = std::move(found.result->data);
        else entries_.clear();
        // Not awaited: the entries show before their wards' names.
        (void)getLocations();
    }
    loading_ = false;
    emit changed();
}

QCoro::Task<void> NursingProblemPlansProvider::getLocations() {
    const LoadSlot::Ticket ticket = locations_.begin();
    ResponseHelper<IdsMapResponse> found;
    try {
        // The ids are collected before the first suspension, so entries_ must already hold the new
        // data when this method is called.
        found = co_await PmsApi::getEntityMap(HIS_LOCAL::wardsBody(locationIds()));
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket || !found.isSuccess) co_return;
    if (found.result) wards_ = std::move(found.result->locations);
    else wards_.clear();
    emit changed();
}

QCoro::Task<void> NursingProblemPlansProvider::deletePlan(Plan plan) {
    co_await deleteRecord(Deleted::plan, std::move(plan.id));
}

QCoro::Task<void> NursingProblemPlansProvider::deleteEvaluation(NursingPlan evaluation) {
    co_await deleteRecord(Deleted::evaluation, std::move(evaluation.id));
}

QCoro::Task<void> NursingProblemPlansProvider::deleteRecord(Deleted kind, std::optional<std::string> id) {
    // The provider may be destroyed while the question or the request is pending; the guarded
    // pointer becomes null then, and it is tested after each of those waits before going on.
    const QPointer<NursingProblemPlansProvider> self(this);
    const std::optional<bool> yes = co_await Ports::popup().confirmation(QStringLiteral("Confirmation"),
                                                                         QStringLiteral("Are_you_sure_you_want_to_delete"));
    // Both a "no" and an empty answer differ from true, so only an explicit yes goes on.
    if (!self || yes != true) co_return;
    // A record without an id has nothing the server could find.
    if (!id || id->empty()) co_return;
    ResponseHelper<NoResult> reply;
    try {
        if (kind == Deleted::plan) reply = co_await NursingRepoImpl::deletePlan(*id);
        else reply = co_await NursingRepoImpl::deleteEvaluation(*id);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!self) co_return;
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, QStringLiteral("Error"));
        co_await Ports::popup().error(message);
        co_return;
    }
    Notifier::success(translate("Deleted"));
    // Reloading, rather than erasing from entries_, also refreshes the ward names.
    co_await searchPlan();
}

QCoro::Task<void> NursingProblemPlansProvider::showNursingPlanDialog() {
    const QPointer<NursingProblemPlansProvider> self(this);
    (void)co_await openDialog(nursing_dialogs::kNursingPlan, Json::object());
    if (!self) co_return;
    co_await searchPlan();
}

} // namespace his

#include "moc_nursing_problem_plans_provider.cpp"
