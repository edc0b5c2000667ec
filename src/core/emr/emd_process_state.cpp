/*
 * Turns the log of an insurance process into a strip of steps and holds that strip for one process
 * id at a time. A new id starts a search through the repository; the first process found is kept,
 * its logs are sorted by time, and each is matched against an ordered set of rules that yields one
 * step or none. Listeners are told once when the strip is emptied and again when the new steps are
 * in place, so a failed or empty reply leaves an empty strip.
 */
#include "core/emr/emd_process_state.h"

#include <algorithm>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/json_text.h"
#include "core/net/reply_lists.h"
#include "core/orders/emd_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using Icon = EmdProcessStep::Icon;

// A missing key, or a map that is not an object, gives a shared null value, so lookups can be
// nested without checks. The result otherwise points into `map`, which must outlive it.
const Json& entry(const Json& map, const char* key) {
    static const Json none;
    if (!map.is_object()) return none;
    const auto it = map.find(key);
    return it == map.end() ? none : *it;
}

bool has(const Json& map, const char* key) { return !entry(map, key).is_null(); }

// A missing or null code matches nothing.
bool codeIs(const Json& reply, const char* code) {
    const Json& value = entry(reply, "code");
    return !value.is_null() && textForm(value) == code;
}

// The insurance service's description of an error; "Error" when it gave none.
QString descriptionOf(const Json& reply) {
    const Json& value = entry(reply, "description");
    const std::string text = value.is_null() ? std::string() : textForm(value);
    return text.empty() ? translate("Error") : QString::fromStdString(text);
}

EmdProcessStep captioned(Icon icon, QString caption, const char* lineLabel) {
    EmdProcessStep step;
    step.icon = icon;
    step.caption = std::move(caption);
    step.lineLabel = translate(lineLabel);
    return step;
}

// The step a log adds; nothing when no rule matches. `direct` tells the one step appended without
// the repeat check.
std::optional<EmdProcessStep> stepOf(const EmdLog& log, bool& direct) {
    // The rules below run in order and the first match wins, so moving one changes the result.
    direct = false;
    const EmdLogStep step = fromWire<EmdLogStep>(log.step);
    const EmdLogStatus status = fromWire<EmdLogStatus>(log.status);
    const bool pending = status == EmdLogStatus::Pending;
    // A log without a response is read as an empty object: rules that look into the reply fail,
    // the others can still match. `result` refers into `reply`, so `reply` has to stay a named
    // local.
    const Json reply = parseReplyText(log.response ? log.response : std::optional<std::string>("{}"));
    const Json& result = entry(reply, "result");
    constexpr const char* kClose = "Битүүмж хаах";
    if (step == EmdLogStep::Start && pending && !log.request) {
        direct = true;
        EmdProcessStep s;
        s.icon = Icon::pending;
        s.caption = translate("Pending");
        return s;
    }
    if (step == EmdLogStep::Start && pending && codeIs(reply, "200") && has(result, "code"))
        return captioned(Icon::pendingActions, translate("Started"), "Битүүмж үүсгэх");
    // Tested before the reply codes: a pending Send with code 200 and a service number gets the
    // check mark, while the same reply without the number falls through to the error rule.
    if ((step == EmdLogStep::Save || step == EmdLogStep::Send) && pending && has(result, "serviceNumber"))
        return captioned(Icon::checkMark, translate("Битүүмж үүссэн"), kClose);
    // The one step with a title and no caption, which makes addEmdProcessStep drop what follows
    // it.
    if (step == EmdLogStep::Save && pending && codeIs(reply, "400")) {
        EmdProcessStep s;
        s.icon = Icon::error;
        s.title = descriptionOf(reply);
        s.lineLabel = translate(kClose);
        return s;
    }
    if (step == EmdLogStep::Send && pending && (codeIs(reply, "400") || codeIs(reply, "200")))
        return captioned(Icon::error, descriptionOf(reply), kClose);
    if (step == EmdLogStep::Send && status == EmdLogStatus::Completed) return captioned(Icon::checkCircle, translate("Finished"), kClose);
    return std::nullopt;
}

// The steps of the process's log, by the clock's now.
std::vector<EmdProcessStep> stepsOf(const EmdProcess& process) {
    return emdProcessSteps(process.logs, Clock::now());
}

} // namespace HIS_LOCAL
} // namespace

// Only the last step is compared, and only by caption: captions A, A, B, A leave A, B, A.
void addEmdProcessStep(std::vector<EmdProcessStep>& steps, EmdProcessStep step) {
    if (!steps.empty()) {
        const EmdProcessStep& last = steps.back();
        if (!last.caption || last.caption == step.caption) return;
    }
    steps.push_back(std::move(step));
}

std::vector<EmdProcessStep> emdProcessSteps(std::vector<EmdLog> logs, const DateTime& now) {
    // One fixed `now` serves the whole sort, so logs without a date tie with each other and the
    // stable sort keeps their given order.
    const auto when = [&now](const EmdLog& log) { return log.dateCreated.value_or(now).toEpochMicros(); };
    std::stable_sort(logs.begin(), logs.end(), [&when](const EmdLog& a, const EmdLog& b) { return when(a) < when(b); });
    std::vector<EmdProcessStep> steps;
    for (const EmdLog& log : logs) {
        bool direct = false;
        auto step = HIS_LOCAL::stepOf(log, direct);
        if (!step) continue;
        // Skips the repeat check, so two such logs in a row give two steps, and one is added even
        // after a step without a caption.
        if (direct) steps.push_back(std::move(*step));
        else addEmdProcessStep(steps, std::move(*step));
    }
    return steps;
}

EmdProcessState::EmdProcessState(QObject* parent, EmdRepo* repo) : QObject(parent), repo_(repo) {}

EmdRepo& EmdProcessState::repo() const { return repo_ ? *repo_ : static_cast<EmdRepo&>(EmdRepoImpl::instance()); }

// An empty id counts as none. The id is stored before the load starts because getProcess builds
// its filter from it; setting the same id again loads nothing.
void EmdProcessState::setInsuranceProcessId(std::optional<std::string> id) {
    if (id && id->empty()) id.reset();
    if (id == processId_) return;
    processId_ = std::move(id);
    if (processId_) getProcess();
}

QCoro::Task<void> EmdProcessState::getProcess() {
    const LoadSlot::Ticket ticket = load_.begin();
    steps_.clear();
    emit changed();
    BaseFilter filter;
    filter.setFilterAnd("id", "EQ", processId_.value_or(""));
    const auto reply = co_await repo().searchInsurance(filter);
    // Other code may have run during the wait, so the ticket is checked before any member is
    // touched.
    if (!ticket) co_return;
    if (!reply.isSuccess || !reply.result || reply.result->data.empty()) co_return;
    process_ = reply.result->data.front();
    steps_ = HIS_LOCAL::stepsOf(*process_);
    emit changed();
}

} // namespace his

#include "moc_emd_process_state.cpp"
