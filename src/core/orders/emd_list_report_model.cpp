/*
 * Keeps the period of a certificate grid and runs the two server steps on a certificate.
 * initialFilter builds the first-page query for the period, while confirm and send each ask the
 * user, call the repository and pass the reply to finish, which raises gridRevision_ on success.
 * Both steps share busy_, so a running one turns the other away, and it is cleared before finish
 * notifies listeners.
 */
#include "core/orders/emd_list_report_model.h"

#include <optional>
#include <string>
#include <utility>

#include <QPointer>

#include "core/app/app_provider.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_bodies.h"
#include "core/orders/emd_repo.h"
#include "core/store/translator.h"

namespace his {

// end_ is copied from start_, so both begin as the same moment; this relies on start_ being
// declared first.
EmdListReportModel::EmdListReportModel(AppProvider& app, QObject* parent)
    : QObject(parent), app_(app), start_(Clock::now()), end_(start_) {}

BaseFilter EmdListReportModel::initialFilter() const {
    BaseFilter filter;
    filter.setFilterAnd("dateCreated", "BET", Json(Helper::dateToBaseFilterBet(start_, end_)));
    filter.setSort(false, "dateCreated");
    filter.setRange(kPageSize, 0);
    return filter;
}

void EmdListReportModel::onChangeDateValue(DateTime start, DateTime end) {
    // Compared before the moves below overwrite the old period. Choosing the same dates again
    // still notifies listeners but leaves the revision alone.
    const bool moved = !(start == start_) || !(end == end_);
    start_ = std::move(start);
    end_ = std::move(end);
    if (moved) ++gridRevision_;
    notifyListeners();
}

void EmdListReportModel::finish(const ResponseMeta& reply, const char* failedKey) {
    if (!reply.isSuccess) {
        // A failure leaves the revision as it was, so the grid is not told to load afresh.
        Notifier::error(reply.keptForResend ? writeFailureText(reply) : bodyMessageOr(reply, translate(failedKey)));
        return;
    }
    Notifier::success(translate("Successfully"));
    // The same period from its first page, so the changed certificate shows its new state.
    ++gridRevision_;
    notifyListeners();
}

QCoro::Task<void> EmdListReportModel::confirm(EmdList certificate) {
    if (busy_) co_return;
    QPointer<EmdListReportModel> self(this);
    busy_ = true;
    // The session's practitioner, never a value of the row or a field.
    const std::shared_ptr<const Practitioner> practitioner = co_await app_.getLoggedUser();
    // The QPointer turns null when the model is destroyed during a wait, so no member, busy_
    // included, may be touched after a co_await until this check has passed.
    if (!self) co_return;
    if (!practitioner || !practitioner->id || practitioner->id->empty()) {
        busy_ = false;
        Notifier::error(translate("Practitioner_not_found"));
        co_return;
    }
    const std::string id = certificate.id.value_or("");
    if (id.empty()) {
        busy_ = false;
        Notifier::error(translate("Failed_to_confirm"));
        co_return;
    }
    const std::optional<bool> answer =
        co_await Ports::popup().confirmation(QStringLiteral("Confirm"), QStringLiteral("Confirmation"));
    if (!self) co_return;
    // A dialog without an answer gives nullopt, which also differs from true, so only an explicit
    // yes goes on.
    if (answer != true) {
        busy_ = false;
        co_return;
    }
    CreateBodyEmdList body;
    body.confirmDoctorId = practitioner->id;
    body.confirmDoctorName = practitioner->fullName();
    auto reply = co_await guardedReply(EmdRepoImpl::instance().updateEmdList(id, body));
    if (!self) co_return;
    busy_ = false;
    finish(reply.meta(), "Failed_to_confirm");
}

QCoro::Task<void> EmdListReportModel::send(EmdList certificate) {
    if (busy_) co_return;
    const std::string visitId = certificate.visitId.value_or("");
    // Checked before busy_ is set, so this return has nothing to release.
    if (visitId.empty()) {
        Notifier::error(translate("Failed_to_send_EMD"));
        co_return;
    }
    QPointer<EmdListReportModel> self(this);
    busy_ = true;
    const std::optional<bool> answer = co_await Ports::popup().confirmation(
        QStringLiteral("Send"), QStringLiteral("Are_you_sure_you_want_to_send_EMD?"));
    if (!self) co_return;
    if (answer != true) {
        busy_ = false;
        co_return;
    }
    auto reply = co_await guardedReply(EmdRepoImpl::instance().sendEmdListDisability(visitId));
    if (!self) co_return;
    busy_ = false;
    finish(reply.meta(), "Failed_to_send_EMD");
}

} // namespace his

#include "moc_emd_list_report_model.cpp"
