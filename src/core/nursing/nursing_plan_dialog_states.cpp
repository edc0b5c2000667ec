/*
 * Holds what the user enters or picks in two dialogs about nursing problem plans. NursingPlanDraft
 * collects edits by position, and save turns them into one request through body. PlanChoice loads
 * the recorded entries of a problem, toggles plans and evaluations by id, and hands out their
 * texts through result, in the form choosePlanAnswer takes to build the note's map. Both drop the
 * reply of a request whose ticket is no longer current.
 */
#include "core/nursing/nursing_plan_dialog_states.h"

#include <algorithm>
#include <exception>

#include <QString>

#include "core/app/ui_ports.h"
#include "core/base/list_response.h"
#include "core/base/notifier.h"
#include "core/net/reply_message.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_problem_plans_provider.h"
#include "core/nursing/nursing_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Valid positions run from 0 to size - 1: with two items 1 passes, while 2 and -1 fail.
bool inRange(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

} // namespace HIS_LOCAL
} // namespace

NursingPlanDraft::NursingPlanDraft(QObject* parent) : QObject(parent) {}

void NursingPlanDraft::onChangeSelectedProblem(std::optional<std::string> key) {
    problem_ = std::move(key);
    emit changed();
}

void NursingPlanDraft::chooseWard(std::optional<Location> ward) {
    ward_ = std::move(ward);
    emit changed();
}

void NursingPlanDraft::setPlanText(int item, std::string text) {
    if (HIS_LOCAL::inRange(item, items_.size())) items_[static_cast<std::size_t>(item)].plan = std::move(text);
}

void NursingPlanDraft::setEvaluationText(int item, int row, std::string text) {
    if (!HIS_LOCAL::inRange(item, items_.size())) return;
    auto& evaluations = items_[static_cast<std::size_t>(item)].evaluations;
    if (HIS_LOCAL::inRange(row, evaluations.size())) evaluations[static_cast<std::size_t>(row)] = std::move(text);
}

void NursingPlanDraft::addPlan() {
    items_.emplace_back();
    emit changed();
}

void NursingPlanDraft::addEvaluations(int item) {
    if (!HIS_LOCAL::inRange(item, items_.size())) return;
    items_[static_cast<std::size_t>(item)].evaluations.emplace_back();
    emit changed();
}

void NursingPlanDraft::deleteEvaluation(int item, int row) {
    if (!HIS_LOCAL::inRange(item, items_.size())) return;
    auto& evaluations = items_[static_cast<std::size_t>(item)].evaluations;
    if (!HIS_LOCAL::inRange(row, evaluations.size())) return;
    // Later rows move up by one, so after row 0 is removed the former row 1 is addressed as row 0.
    evaluations.erase(evaluations.begin() + row);
    emit changed();
}

CreateBodyNursingPlan NursingPlanDraft::body() const {
    CreateBodyNursingPlan body;
    body.problemNumber = problem_;
    if (ward_) body.locationId = ward_->id;
    // Plans and evaluations are copied as they stand; blank texts are neither dropped nor trimmed,
    // so an untouched draft gives one plan with one empty evaluation.
    for (const NursingPlanItem& item : items_) {
        CreateBodyNursingPlan::Entry entry;
        entry.plan = item.plan;
        entry.evaluationList = item.evaluations;
        body.problemPlan.push_back(std::move(entry));
    }
    return body;
}

QCoro::Task<bool> NursingPlanDraft::save() {
    if (!problem_) {
        Ports::popup().info(QStringLiteral("Please_select_problem"));
        co_return false;
    }
    // This must come before begin(): a second call would otherwise overtake the pending save,
    // whose reply would then be dropped.
    if (saving_) co_return false;
    const LoadSlot::Ticket ticket = save_.begin();
    saving_ = true;
    emit changed();
    ResponseHelper<NursingPlan> reply;
    try {
        // The body is built at this moment, so text typed while the request is under way is not
        // part of it.
        reply = co_await NursingRepoImpl::createPlan(body());
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return false;
    // Cleared before either outcome is reported, so after a failure the draft, which keeps its
    // contents, can be sent again.
    saving_ = false;
    emit changed();
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, QStringLiteral("Error"));
        co_await Ports::popup().error(message);
        co_return false;
    }
    Notifier::success(translate("Plan_created"));
    co_return true;
}

// Chosen plans A with x, B with nothing and A with y give A: [x, y] and B: [].
Json choosePlanAnswer(const std::vector<ChosenPlan>& chosen) {
    Json answer = Json::object();
    for (const ChosenPlan& plan : chosen) {
        Json& texts = answer[plan.plan];
        // A key seen for the first time holds no array yet. Making one here, and not in the loop
        // below, gives a plan without evaluations an empty list; an existing array is kept and
        // extended.
        if (!texts.is_array()) texts = Json::array();
        for (const std::string& evaluation : plan.evaluations) texts.push_back(evaluation);
    }
    return answer;
}

PlanChoice::PlanChoice(std::optional<std::string> problemNumber, QObject* parent)
    : QObject(parent), problemNumber_(std::move(problemNumber)) {
    if (problemNumber_) (void)searchPlan();
}

std::vector<PlanChoice::Picked>::iterator PlanChoice::findPicked(const std::optional<std::string>& planId) {
    // A missing id is looked up as "", the same value that is stored when a plan is chosen, so
    // such a plan is found again.
    const std::string id = planId.value_or("");
    return std::find_if(chosen_.begin(), chosen_.end(), [&id](const Picked& p) { return p.id == id; });
}

std::vector<PlanChoice::Picked>::const_iterator PlanChoice::findPicked(const std::optional<std::string>& planId) const {
    const std::string id = planId.value_or("");
    return std::find_if(chosen_.begin(), chosen_.end(), [&id](const Picked& p) { return p.id == id; });
}

bool PlanChoice::isChosen(const Plan& plan) const { return findPicked(plan.id) != chosen_.end(); }

// An evaluation is sought only under the given plan, so it counts as chosen there and not under
// another plan.
bool PlanChoice::isChosen(const Plan& plan, const NursingPlan& evaluation) const {
    const auto picked = findPicked(plan.id);
    if (picked == chosen_.end()) return false;
    const std::string id = evaluation.id.value_or("");
    return std::any_of(picked->evaluations.begin(), picked->evaluations.end(),
                       [&id](const auto& e) { return e.first == id; });
}

QCoro::Task<void> PlanChoice::searchPlan() {
    if (!problemNumber_) co_return;
    const LoadSlot::Ticket ticket = search_.begin();
    loading_ = true;
    emit changed();
    ResponseHelper<ListResponse<NursingPlan>> found;
    try {
        found = co_await NursingRepoImpl::searchPlan(nursingProblemFilter(*problemNumber_));
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket) co_return;
    // A failure, or a success without a page, leaves entries_ as it was, while loading still ends
    // below.
    if (found.isSuccess && found.result) entries_ = std::move(found.result->data);
    loading_ = false;
    emit changed();
}

void PlanChoice::selectPlan(const Plan& plan) {
    const auto picked = findPicked(plan.id);
    // The evaluations live inside the erased entry and go with it. Choosing the plan again puts it
    // at the end of the order with none chosen.
    if (picked != chosen_.end()) chosen_.erase(picked);
    else chosen_.push_back({plan.id.value_or(""), plan.plan.value_or(""), {}});
    emit changed();
}

void PlanChoice::chooseEvaluation(const Plan& plan, const NursingPlan& evaluation) {
    auto picked = findPicked(plan.id);
    if (picked == chosen_.end()) {
        chosen_.push_back({plan.id.value_or(""), plan.plan.value_or(""), {}});
        // push_back may move the whole vector and invalidate iterators, so picked is taken anew
        // from the end.
        picked = std::prev(chosen_.end());
    }
    const std::string id = evaluation.id.value_or("");
    auto& evaluations = picked->evaluations;
    const auto found = std::find_if(evaluations.begin(), evaluations.end(), [&id](const auto& e) { return e.first == id; });
    // Removing the last evaluation leaves its plan chosen; only selectPlan unchooses a plan.
    if (found != evaluations.end()) evaluations.erase(found);
    else evaluations.emplace_back(id, evaluation.evaluation.value_or(""));
    emit changed();
}

std::vector<ChosenPlan> PlanChoice::result() const {
    std::vector<ChosenPlan> out;
    out.reserve(chosen_.size());
    for (const Picked& picked : chosen_) {
        // Ids serve only the toggling and stay behind. The texts are those copied at the time of
        // choosing, so a later search does not alter the result.
        ChosenPlan plan{picked.text, {}};
        for (const auto& [id, text] : picked.evaluations) plan.evaluations.push_back(text);
        out.push_back(std::move(plan));
    }
    return out;
}

} // namespace his

#include "moc_nursing_plan_dialog_states.cpp"
