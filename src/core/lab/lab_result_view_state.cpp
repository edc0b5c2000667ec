/*
 * Replaces the result handed in with the one fetched for the visit, and signals only when a new
 * result is in place.
 */
#include "core/lab/lab_result_view_state.h"

#include "core/lab/lab_repo.h"

namespace his {

LabResultViewState::LabResultViewState(std::optional<std::string> visitId, std::optional<LabOrderResult> result,
                                       std::optional<Patient> patient, QObject* parent)
    : QObject(parent), visitId_(std::move(visitId)), result_(std::move(result)), patient_(std::move(patient)) {}

QCoro::Task<void> LabResultViewState::getLabResult() {
    if (!visitId_ || visitId_->empty()) co_return;
    const LoadSlot::Ticket ticket = load_.begin();
    auto reply = co_await LabRepoImpl::instance().getLaboratoryVisitResult(*visitId_);
    // The ticket is tested first, so a lapsed load touches no member; a success without a result
    // also changes nothing.
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    result_ = std::move(*reply.result);
    emit changed();
}

} // namespace his

#include "moc_lab_result_view_state.cpp"
