/*
 * Runs merge requests from list to decision. The provider talks to the server and keeps the
 * outcome of the last action as a success flag and an optional message; the details controller
 * asks the user, calls its own provider, then reads that outcome to update its state and show a
 * popup. The card state loads one patient and turns it into display lines. Work resumes after a
 * wait only behind a ticket or a QPointer test, since the object may have gone in the meantime.
 */
#include "core/app/registry/patient_merge_provider.h"

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/net/reply_message.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_endpoints.h"
#include "core/patient/patient_repo.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Sent as the delete reason, because this provider's deleteMergeRequest takes none from its
// caller.
const char* const kNoReason = "No";

// The ids go in as handed over; nothing is exchanged here, so the caller passes the new primary
// patient first.
UpdateMergeRequest swappedBody(std::string primaryId, std::string secondaryId) {
    UpdateMergeRequest body;
    body.primaryPatientId = std::move(primaryId);
    body.secondaryPatientId = std::move(secondaryId);
    return body;
}

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

} // namespace HIS_LOCAL
} // namespace

PatientMergeProvider::PatientMergeProvider(Start start, QObject* parent) : QObject(parent) {
    // The task is not awaited: it runs up to its first wait inside the constructor, so loading_ is
    // already true when the constructor returns, and the first changed() fires before anyone can
    // connect.
    if (start == Start::loadList) (void)searchList();
}

BaseFilter PatientMergeProvider::listFilter() {
    BaseFilter filter;
    filter.setRange(kListSize, 0);
    return filter;
}

QCoro::Task<void> PatientMergeProvider::searchList() {
    const LoadSlot::Ticket ticket = list_.begin();
    loading_ = true;
    emit changed();
    const auto reply = co_await PmsApi::searchMergeRequest(listFilter());
    // A search whose ticket no longer holds leaves everything alone, loading_ included. With a
    // valid ticket, a failed reply keeps the earlier requests and counts and only ends the loading
    // state.
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) {
        requests_ = reply.result->data;
        count_ = reply.result->count;
        totalCount_ = reply.result->totalCount;
    }
    loading_ = false;
    emit changed();
}

// Clears the previous outcome, so an old message or success is not taken for that of the action
// now starting.
void PatientMergeProvider::startAction() {
    errorMessage_.reset();
    success_ = false;
    emit changed();
}

template <class Reply> void PatientMergeProvider::finishAction(const Reply& reply) {
    success_ = reply.isSuccess;
    if (!reply.isSuccess) errorMessage_ = reply.ownMessage();
    emit changed();
}

// Approve, change and delete share the action_ slot and the same steps: take a ticket, clear the
// outcome, send, and record the reply only if the ticket still holds. None of them reloads the
// list.
QCoro::Task<void> PatientMergeProvider::approveRequest(std::string id) {
    const LoadSlot::Ticket ticket = action_.begin();
    startAction();
    const auto reply = co_await PatientRepoImpl::instance().approveMergeRequest(id);
    if (ticket) finishAction(reply);
}

QCoro::Task<void> PatientMergeProvider::changeRequest(std::string id, std::string primaryId, std::string secondaryId) {
    const LoadSlot::Ticket ticket = action_.begin();
    startAction();
    const UpdateMergeRequest body = HIS_LOCAL::swappedBody(std::move(primaryId), std::move(secondaryId));
    const auto reply = co_await PatientRepoImpl::instance().changeMergeRequest(id, body);
    if (ticket) finishAction(reply);
}

QCoro::Task<void> PatientMergeProvider::deleteMergeRequest(std::string id) {
    const LoadSlot::Ticket ticket = action_.begin();
    startAction();
    const DeleteBody body(HIS_LOCAL::kNoReason);
    const auto reply = co_await PatientRepoImpl::instance().deleteMergeRequest(id, body);
    if (ticket) finishAction(reply);
}

PatientMergeDetailsController::PatientMergeDetailsController(Request request, std::function<void()> onUpdate,
                                                             QObject* parent)
    : QObject(parent),
      id_(std::move(request.id)),
      status_(std::move(request.status)),
      pair_(std::move(request.secondaryPatientId), std::move(request.primaryPatientId)),
      onUpdate_(std::move(onUpdate)) {}

PatientMergeDetailsController::Buttons PatientMergeDetailsController::buttonsFor(MergeRequestStatus status) {
    // With no default branch, a compiler can warn when a new status is not handled. Rejected and
    // Unknown break out to no buttons.
    switch (status) {
    case MergeRequestStatus::Pending: return Buttons::pending;
    case MergeRequestStatus::Approved:
    case MergeRequestStatus::Completed: return Buttons::merged;
    case MergeRequestStatus::Rejected:
    case MergeRequestStatus::Unknown: break;
    }
    return Buttons::none;
}

QCoro::Task<bool> PatientMergeDetailsController::ask(QString question) {
    const std::optional<bool> answer = co_await Ports::popup().confirmation(QStringLiteral("Confirmation"), question);
    // A popup closed without an answer gives no value, which counts as a no.
    co_return answer.value_or(false);
}

QCoro::Task<void> PatientMergeDetailsController::report(QString successKey) {
    if (provider_.success()) {
        co_await Ports::popup().success(successKey);
        co_return;
    }
    const std::optional<std::string>& message = provider_.errorMessage();
    // The text is copied before the popup is awaited, because busy_ is already false by then and
    // another action may reset errorMessage_.
    const QString shown = messageOr(message, QStringLiteral("Failed"));
    co_await Ports::popup().error(shown);
}

// Swap and delete call this after a failure too, whereas confirm runs onUpdate_ only once
// approved. The callback may destroy this controller, so callers test their QPointer again before
// touching members.
void PatientMergeDetailsController::rebuildAndUpdate() {
    ++revision_;
    emit changed();
    if (onUpdate_) onUpdate_();
}

QCoro::Task<void> PatientMergeDetailsController::confirm() {
    if (busy_) co_return;
    QPointer<PatientMergeDetailsController> self(this);
    const bool yes = co_await ask(QStringLiteral("Confirm_merge_question"));
    if (!self || !yes) co_return;
    // busy_ rises only after a yes, so a declined question leaves the state as it was.
    busy_ = true;
    emit changed();
    co_await provider_.approveRequest(id_);
    if (!self) co_return;
    busy_ = false;
    const bool approved = provider_.success();
    // The status is changed locally, without a new read; Approved is the status that buttonsFor
    // maps to the merged buttons.
    if (approved) status_ = toWireString(MergeRequestStatus::Approved);
    emit changed();
    if (approved && onUpdate_) onUpdate_();
    co_await report(QStringLiteral("Patient_merged_successfully"));
}

QCoro::Task<void> PatientMergeDetailsController::swap() {
    if (busy_) co_return;
    QPointer<PatientMergeDetailsController> self(this);
    busy_ = true;
    emit changed();
    co_await provider_.changeRequest(id_, pair_.first, pair_.second);
    if (!self) co_return;
    busy_ = false;
    // With primary A and secondary B, pair_ starts as (B, A) and the call sends B as primary. On
    // success it becomes (A, B), so the next swap sends A as primary again; after a failure the
    // order stays and a retry sends the same ids.
    if (provider_.success()) std::swap(pair_.first, pair_.second);
    rebuildAndUpdate();
    if (!self) co_return;
    co_await report(QStringLiteral("Patient_switched_successfully"));
}

QCoro::Task<void> PatientMergeDetailsController::remove() {
    if (busy_) co_return;
    QPointer<PatientMergeDetailsController> self(this);
    const bool yes = co_await ask(QStringLiteral("Delete_merge_question"));
    if (!self || !yes) co_return;
    busy_ = true;
    emit changed();
    co_await provider_.deleteMergeRequest(id_);
    // self is tested after each wait and again after the update callback, before any member is
    // used.
    if (!self) co_return;
    busy_ = false;
    rebuildAndUpdate();
    if (!self) co_return;
    co_await report(QStringLiteral("Merge_request_deleted_successfully"));
}

PatientMergeCardState::PatientMergeCardState(std::string patientId, QObject* parent)
    : QObject(parent), patientId_(std::move(patientId)) {}

QCoro::Task<void> PatientMergeCardState::load() {
    const LoadSlot::Ticket ticket = read_.begin();
    loading_ = true;
    emit changed();
    const auto reply = co_await PatientRepoImpl::instance().getPatient(patientId_);
    if (!ticket) co_return;
    // A failed read keeps the patient loaded earlier, if there is one.
    if (reply.isSuccess && reply.result) patient_ = *reply.result;
    loading_ = false;
    emit changed();
}

QString mergePatientLastName(const std::optional<Patient>& patient) {
    // Only the first name entry is used; no patient, no entries or no last name in it all give an
    // empty text.
    if (!patient || patient->name.empty()) return {};
    return HIS_LOCAL::text(patient->name.front().lastName);
}

QString mergePatientFirstName(const std::optional<Patient>& patient) {
    if (!patient || patient->name.empty()) return {};
    return HIS_LOCAL::text(patient->name.front().firstName);
}

std::vector<PatientMergeCardState::Line> PatientMergeCardState::lines() const {
    using HIS_LOCAL::text;
    // An empty patient stands in until one is loaded, so the same six lines come back with empty
    // values. It is a named local because p may refer to it until the return.
    const Patient none;
    const Patient& p = patient_ ? *patient_ : none;
    const QString gender = p.gender ? translate(QString::fromStdString(*p.gender)) : QString();
    return {
        {QStringLiteral("Code"), text(p.code)},
        {QStringLiteral("Last_name"), mergePatientLastName(patient_)},
        {QStringLiteral("First_name"), mergePatientFirstName(patient_)},
        {QStringLiteral("National_id"), text(p.nationalityId)},
        {QStringLiteral("Gender"), gender},
        {QStringLiteral("Status"), text(p.status)},
    };
}

QString PatientMergeCardState::imagePath() const {
    return patient_ ? HIS_LOCAL::text(patient_->imagePath) : QString();
}

} // namespace his

#include "moc_patient_merge_provider.cpp"
