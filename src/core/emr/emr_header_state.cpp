#include "core/emr/emr_header_state.h"

#include <exception>
#include <optional>

#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/emr/emr_provider.h"
#include "core/emr/encounter_repo.h"
#include "core/reception/visit_repo.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "core/templates/template_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

Visit statusChange(const std::string& status, std::int64_t seconds) {
    return Visit::partial("", {.status = status, .practitionerId = loggedUserPractitionerId(), .duration = seconds});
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

} // namespace HIS_LOCAL
} // namespace

EmrHeaderState::EmrHeaderState(EmrProvider& record, QObject* parent) : QObject(parent), record_(&record) {}

QCoro::Task<void> EmrHeaderState::holdVisit() {
    if (!record_) co_return;
    const bool held = record_->visitStatus() == VisitStatus::OnHold;
    const QPointer<EmrHeaderState> self(this);
    const auto answer = co_await Ports::popup().confirmation(
        held ? "Resume_this_visit?" : "Hold_this_visit?",
        held ? "Are_you_sure_to_resume_this_visit?" : "Are_you_sure_to_hold_this_visit?");
    if (!self || !answer || !*answer) co_return;
    co_await updateEncounterStatus(held ? VisitStatus::InProgress : VisitStatus::OnHold);
}

QCoro::Task<bool> EmrHeaderState::updateEncounterStatus(VisitStatus status) {
    if (!record_ || record_->visitId().empty()) co_return false;
    const LoadSlot::Ticket ticket = statusSlot_.begin();
    const std::string visitId = record_->visitId();
    const Visit body = HIS_LOCAL::statusChange(toWireString(status), record_->durationSeconds().value_or(0));
    std::optional<QString> failure;
    try {
        auto reply = co_await VisitRepoImpl::instance().updateVisit(visitId, body);
        if (!ticket) co_return false;
        if (reply.isSuccess && reply.result && record_) {
            record_->setVisit(std::move(*reply.result));
            ++counterVersion_;
            emit changed();
            if (status != VisitStatus::Complete) Notifier::success(translate("Successfully"));
            if (status == VisitStatus::OnHold) Ports::tabs().removeTab();
            co_return true;
        }
        failure = reply.message && !reply.message->empty() ? QString::fromStdString(*reply.message) : QStringLiteral("Error");
    } catch (const std::exception& e) {
        diag::print(std::string("Record header: status not changed: ") + e.what());
        failure = QStringLiteral("Error");
    }
    if (!ticket) co_return false;
    co_await Ports::popup().error(*failure);
    co_return false;
}

QCoro::Task<void> EmrHeaderState::showTemplateHealthSummary() {
    if (!record_ || !record_->patient()) co_return;
    const auto formId = Env::isLoaded() ? Env::get("HEALTH_SUMMARY_ID") : std::nullopt;
    if (!formId) co_return;
    const LoadSlot::Ticket ticket = formSlot_.begin();
    const std::string patientId = record_->patientId();
    const std::string visitId = record_->visitId();
    try {
        auto reply = co_await EncounterRepoImpl::instance().searchOpenEhrForm(HIS_LOCAL::formById(*formId));
        if (!ticket || !reply.isSuccess || !reply.result || reply.result->data.empty()) co_return;
        const Json arguments = HIS_LOCAL::formArguments(reply.result->data.front().toViewJson(), patientId, visitId);
        co_await Ports::dialogs().open(kFormDialog, arguments);
    } catch (const std::exception& e) {
        diag::print(std::string("Record header: health-summary form not found: ") + e.what());
    }
}

} // namespace his

#include "moc_emr_header_state.cpp"
