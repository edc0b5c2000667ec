/*
 * Pages through one patient's appointments for two views. searchPage does the shared search and
 * returns an Outcome without showing anything; each subclass decides what follows. The health
 * summary reports a failure or looks up the clinical data of the page's visits, while the order
 * history ignores the outcome and keeps one selected appointment.
 */
#include "core/lookup/patient_appointment_pages.h"

#include <exception>

#include "core/app/ui_ports.h"
#include "core/appointment/appointment_repo.h"
#include "core/base/log.h"
#include "core/lookup/visit_lookups.h"
#include "core/patient/patient_repo.h"
#include "core/store/translator.h"

namespace his {

PatientAppointmentPages::PatientAppointmentPages(std::string patientId, QObject* parent)
    : QObject(parent), patientId_(std::move(patientId)) {}

QCoro::Task<PatientAppointmentPages::Outcome> PatientAppointmentPages::searchPage(int page) {
    const LoadSlot::Ticket ticket = searchSlot_.begin();
    loading_ = true;
    // Emptied before the await, so the old rows are not shown while loading and a failed search
    // leaves no rows; the totals keep their last values.
    appointments_.clear();
    page_ = page;
    filter_.setFilterAnd("patientId", "EQ", Json(patientId_));
    filter_.setRange(kPageSize, page);
    filter_.setSort(false, "dateCreated");
    emit changed();
    Outcome outcome;
    ResponseHelper<ListResponse<Appointment>> reply;
    try {
        reply = co_await AppointmentRepoImpl::instance().searchAppointment(filter_);
    } catch (const std::exception& e) {
        // Turned into a failed reply, so an exception and a refusal by the server share the path
        // below.
        reply.isSuccess = false;
        reply.message = e.what();
    }
    // Returns before current is set and leaves loading_ alone, because the newer run raised it too
    // and will lower it.
    if (!ticket) co_return outcome;
    outcome.current = true;
    outcome.succeeded = reply.isSuccess && reply.result.has_value();
    if (outcome.succeeded) {
        appointments_ = std::move(reply.result->data);
        totalPage_ = reply.result->totalPage;
        total_ = reply.result->totalCount;
    } else {
        outcome.message = reply.ownMessage().value_or(std::string());
    }
    loading_ = false;
    emit changed();
    co_return outcome;
}

QCoro::Task<void> PatientAppointmentPages::onChangePage(int page) {
    requestedPage_ = page;
    // Runs the subclass's search, which reads requestedPage(), so its follow-up steps happen on a
    // page change too.
    co_await searchAppointment();
}

// The first search starts here because a call from the base constructor could not reach this
// class's searchAppointment.
EmrHealthSummaryState::EmrHealthSummaryState(std::string patientId, QObject* parent)
    : PatientAppointmentPages(std::move(patientId), parent) {
    (void)searchAppointment();
}

QCoro::Task<void> EmrHealthSummaryState::searchAppointment() {
    const Outcome outcome = co_await searchPage(requestedPage());
    // The newer run shows its own message and does its own lookup.
    if (!outcome.current) co_return;
    if (!outcome.succeeded) {
        const QString message =
            outcome.message.empty() ? QStringLiteral("Error") : QString::fromStdString(outcome.message);
        co_await Ports::popup().error(message);
        co_return;
    }
    co_await searchDiagnosis();
}

QCoro::Task<void> EmrHealthSummaryState::searchDiagnosis() {
    const LoadSlot::Ticket ticket = diagnosisSlot_.begin();
    std::vector<std::string> visitIds;
    for (const Appointment& appointment : appointments()) visitIds.push_back(appointment.visitId.value_or(""));
    Json data = co_await Helper::getOpenEhrDataByVisit(std::move(visitIds));
    if (!ticket) co_return;
    // Anything but an object becomes {}, so readers can look up a visit id without testing the
    // type first.
    openEhrData_ = data.is_object() ? std::move(data) : Json::object();
    emit changed();
}

QCoro::Task<void> EmrHealthSummaryState::onHeaderFilter(BaseFilter filter) {
    setSearchTerms(std::move(filter.filter));
    // Pages count from 0, and the page shown before may not exist under the new terms.
    setRequestedPage(0);
    co_await searchAppointment();
}

OrderHistoryState::OrderHistoryState(std::string patientId, std::function<void(const Appointment&)> onContinue,
                                     QObject* parent)
    : PatientAppointmentPages(std::move(patientId), parent), onContinue_(std::move(onContinue)) {
    (void)getPatient();
    (void)searchAppointment();
}

QCoro::Task<void> OrderHistoryState::getPatient() {
    const LoadSlot::Ticket ticket = patientSlot_.begin();
    try {
        auto reply = co_await PatientRepoImpl::instance().getPatient(patientId());
        if (!ticket || !reply.isSuccess || !reply.result) co_return;
        patient_ = std::move(reply.result);
        emit changed();
    } catch (const std::exception& e) {
        diag::print(std::string("Order history patient not read: ") + e.what());
    }
}

QCoro::Task<void> OrderHistoryState::searchAppointment() { co_await searchPage(requestedPage()); }

void OrderHistoryState::onSelectOrder(const Appointment& appointment) {
    // Choosing the selected appointment again clears the selection. searchPage does not touch it,
    // so it survives a page change.
    if (selected_ && selected_->id == appointment.id)
        selected_.reset();
    else
        selected_ = appointment;
    emit changed();
}

// False means that nothing is selected; with a selection the answer is true even when no callback
// was given.
bool OrderHistoryState::onContinue() {
    if (!selected_) return false;
    if (onContinue_) onContinue_(*selected_);
    return true;
}

} // namespace his

#include "moc_patient_appointment_pages.cpp"
