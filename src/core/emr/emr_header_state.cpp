/*
 * Runs the record header's operations on the open visit: hold, resume, start, end, the insurance
 * seal and the health-summary form. Starting and sealing are passed on to the record, while status
 * changes and completion build a partial visit and go through sendVisitChange, which hands the
 * server's answer to the record or shows the failure. An operation takes a ticket from its slot
 * before it waits and tests it afterwards, because the header or the record may be gone by then.
 * Ending an insured visit is the longest path: the insurance service must be accepted before
 * completeEncounter runs.
 */
#include "core/emr/emr_header_state.h"

#include <exception>
#include <optional>

#include "core/app/dialogs/emr_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/schema.h"
#include "core/emr/emr_header_controls.h"
#include "core/emr/emr_provider.h"
#include "core/emr/encounter_repo.h"
#include "core/net/pms_api.h"
#include "core/net/reply_message.h"
#include "core/reception/visit_repo.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "core/templates/template_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A hold or a resume; the duration only when one was counted or stored.
Visit statusChange(const std::string& status, std::optional<std::int64_t> seconds) {
    // The body's own id stays empty here; the visit is named by the id that goes to updateVisit
    // beside the body.
    return Visit::partial("", {.status = status, .practitionerId = loggedUserPractitionerId(), .duration = seconds});
}

// The end of the visit; the duration and the end time only when known.
Visit completion(const std::string& visitId, const std::string& practitionerId, std::optional<std::int64_t> seconds,
                 const std::optional<DateTime>& end) {
    return Visit::partial(visitId, {.status = toWireString(VisitStatus::Complete), .practitionerId = practitionerId,
                                    .actualEndDateTime = end, .duration = seconds});
}

// What names the record's claim line now: its id and parent service number; "" without one.
std::string claimLineMark(const EmrProvider& record) {
    // A line with id "7" and number "A1" gives "7|A1". A line with neither gives "|", which still
    // differs from the "" of no line at all.
    const auto& line = record.emdDiagnosis();
    if (!line) return {};
    return line->id.value_or("") + "|" + line->parentServiceNumber.value_or("");
}

BaseFilter formById(const std::string& id) {
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("id", "EQ", Json(id));
    return filter;
}

Json formArguments(const Json& form, const std::string& patientId, const std::string& visitId) {
    return Json{{"form", form}, {"mode", "create"}, {"patientId", patientId}, {"visitId", visitId},
                {"dismissible", false}};
}

QString failureText(const std::optional<std::string>& message) {
    return messageOr(message, QStringLiteral("Error"));
}

} // namespace HIS_LOCAL
} // namespace

EmrHeaderState::EmrHeaderState(EmrProvider& record, QObject* parent) : QObject(parent), record_(&record) {
    // An accepted service counts until the record reads another claim line (or none, after a cancel).
    connect(&record, &EmrProvider::changed, this, [this] {
        // Other changes of the record leave the mark as it was, so they do not drop the
        // acceptance. If the service was accepted with no line (mark "") and the reload brings
        // "7|A1", the marks differ and from then on the line itself decides.
        if (serviceAccepted_ && record_ && HIS_LOCAL::claimLineMark(*record_) != acceptedOver_) serviceAccepted_ = false;
    });
}

QCoro::Task<void> EmrHeaderState::holdVisit() {
    if (!record_) co_return;
    // Read before the question, so the change sent is the one the user was asked about even if the
    // status moves while the popup is open.
    const bool held = record_->visitStatus() == VisitStatus::OnHold;
    const QPointer<EmrHeaderState> self(this);
    const auto answer = co_await Ports::popup().confirmation(
        held ? "Resume_this_visit?" : "Hold_this_visit?",
        held ? "Are_you_sure_to_resume_this_visit?" : "Are_you_sure_to_hold_this_visit?");
    // A popup closed without an answer counts as a no. The self test comes first because the next
    // line uses members.
    if (!self || !answer || !*answer) co_return;
    co_await updateEncounterStatus(held ? VisitStatus::InProgress : VisitStatus::OnHold);
}

// The ticket comes from the caller's slot, so this step stops together with the operation it
// serves. The id and the body are taken by value to stay alive across the waits.
QCoro::Task<bool> EmrHeaderState::sendVisitChange(LoadSlot::Ticket ticket, std::string visitId, Visit body) {
    // C++ allows no co_await inside a catch block, so the text is kept here and the popup opens
    // after it. Both ways of reaching the popup set it, which makes the dereference there valid.
    std::optional<QString> failure;
    try {
        auto reply = co_await VisitRepoImpl::instance().updateVisit(visitId, body);
        if (!ticket) co_return false;
        // A success that carries no visit is treated as a failure, since the record would have
        // nothing to take.
        if (reply.isSuccess && reply.result && record_) {
            record_->setVisit(std::move(*reply.result));
            co_return true;
        }
        failure = HIS_LOCAL::failureText(reply.ownMessage());
    } catch (const std::exception& e) {
        diag::print(std::string("Record header: visit not changed: ") + e.what());
        failure = QStringLiteral("Error");
    }
    if (!ticket) co_return false;
    co_await Ports::popup().error(*failure);
    co_return false;
}

QCoro::Task<bool> EmrHeaderState::updateEncounterStatus(VisitStatus status) {
    if (!record_ || record_->visitId().empty()) co_return false;
    const LoadSlot::Ticket ticket = statusSlot_.begin();
    const std::string visitId = record_->visitId();
    Visit body = HIS_LOCAL::statusChange(toWireString(status), record_->durationSeconds());
    const bool changedVisit = co_await sendVisitChange(ticket, visitId, std::move(body));
    // Tested once more because handing the visit to the record has already notified its listeners.
    if (!changedVisit || !ticket) co_return false;
    // Raised before the signal, so a listener that reads counterVersion() finds the new number and
    // starts a fresh counter.
    ++counterVersion_;
    emit changed();
    Notifier::success(translate("Successfully"));
    // Last of all, as closing the tab may end the header too. A resumed visit keeps its tab.
    if (status == VisitStatus::OnHold) Ports::tabs().removeTab();
    co_return true;
}

QCoro::Task<void> EmrHeaderState::showTemplateHealthSummary() {
    if (!record_ || !record_->patient()) co_return;
    const auto formId = Env::isLoaded() ? Env::get("HEALTH_SUMMARY_ID") : std::nullopt;
    if (!formId) co_return;
    const LoadSlot::Ticket ticket = formSlot_.begin();
    // Both ids are copied before the search, so the form opens for the patient and visit it was
    // asked for.
    const std::string patientId = record_->patientId();
    const std::string visitId = record_->visitId();
    try {
        auto reply = co_await EncounterRepoImpl::instance().searchOpenEhrForm(HIS_LOCAL::formById(*formId));
        if (!ticket || !reply.isSuccess || !reply.result || reply.result->data.empty()) co_return;
        const Json arguments = HIS_LOCAL::formArguments(reply.result->data.front().toViewJson(), patientId, visitId);
        co_await openDialog(emr_dialogs::kOpenEhrForm, arguments);
    } catch (const std::exception& e) {
        diag::print(std::string("Record header: health-summary form not found: ") + e.what());
    }
}

QCoro::Task<void> EmrHeaderState::startExamination() {
    if (!record_ || starting_) co_return;
    const LoadSlot::Ticket ticket = startSlot_.begin();
    starting_ = true;
    const QPointer<EmrProvider> record = record_;
    // The record logs a failed start instead of throwing it, so starting_ is lowered after a
    // refusal as well; whether the visit started shows in its status.
    co_await record->encounterToProgress();
    if (!ticket) co_return;
    starting_ = false;
}

QCoro::Task<void> EmrHeaderState::cancelSeal(QObject* screen) {
    if (!record_) co_return;
    const QPointer<EmrProvider> record = record_;
    co_await record->cancelEmdService(screen);
}

QCoro::Task<void> EmrHeaderState::closeSeal(QObject* screen) {
    if (!record_) co_return;
    const QPointer<EmrProvider> record = record_;
    co_await record->sendEpisode(screen);
}

// A finished visit needs no service. An unfinished one needs it when its line is missing or its
// number is marked "_CANCEL", unless an acceptance from this screen is still waiting for its
// reload.
bool EmrHeaderState::needsInsuranceService() const {
    if (!record_ || isFinishedVisitStatus(record_->visitStatusText())) return false;
    return !serviceAccepted_ && !isLiveClaimLine(record_->emdDiagnosis());
}

QCoro::Task<void> EmrHeaderState::endVisit(QObject* screen) {
    if (!record_) co_return;
    const LoadSlot::Ticket ticket = endSlot_.begin();
    const auto answer = co_await Ports::popup().confirmation("End_this_visit?", "Are_you_sure_to_end_this_visit?");
    if (!ticket || !record_ || !answer || !*answer) co_return;
    if (record_->emd()) {
        if (needsInsuranceService()) {
            const QPointer<EmrProvider> record = record_;
            const std::optional<bool> sent = co_await record->saveEmdService(screen);
            if (!ticket || !record_ || !sent || !*sent) co_return;
            // Kept even if the completion below fails, so pressing again does not send the service
            // twice. The mark is taken now because saveEmdService does not wait for the claim
            // line's reload; when the new line arrives, the constructor's connection sees the
            // difference and clears the flag.
            serviceAccepted_ = true;
            acceptedOver_ = HIS_LOCAL::claimLineMark(*record_);
        }
        // The tab stays: the insured visit's papers are still to be done.
        co_await completeEncounter();
        co_return;
    }
    if (!record_->visit()) co_return;
    const bool completed = co_await completeEncounter();
    if (!ticket || !completed) co_return;
    Ports::tabs().removeTab();
}

QCoro::Task<bool> EmrHeaderState::completeEncounter() {
    if (!record_ || !record_->visit()) co_return false;
    const LoadSlot::Ticket ticket = completeSlot_.begin();
    const std::string visitId = record_->visitId();
    const std::string practitionerId = loggedUserPractitionerId();
    // Taken before the wait for the server's time, so it is the duration the record held when
    // completion began.
    const std::optional<std::int64_t> seconds = record_->durationSeconds();
    std::optional<DateTime> end;
    try {
        // A failure here does not stop the completion: the end stays empty and the visit is sent
        // without an end time.
        end = co_await PmsApi::getSystemDate();
    } catch (const std::exception& e) {
        diag::print(std::string("Record header: server time not read: ") + e.what());
    }
    if (!ticket) co_return false;
    Visit body = HIS_LOCAL::completion(visitId, practitionerId, seconds, end);
    const bool completed = co_await sendVisitChange(ticket, visitId, std::move(body));
    co_return completed;
}

} // namespace his

#include "moc_emr_header_state.cpp"
