/*
 * Holds the patient of the visit creation screen and carries a completed booking on to its invoice
 * and billing tab. A patient waiting in the AppProvider is taken over by a queued call while this
 * screen's tab is current, and the waiting list is then emptied. A save runs through saveStarted,
 * onSave and, with direct payment, pay; the patient kept by the first step names the billing tab
 * even if another one is shown by then.
 */
#include "core/lookup/reception_visit_create_provider.h"

#include <utility>

#include <QMetaObject>

#include "core/app/app_provider.h"
#include "core/app/refresh_watch.h"
#include "core/app/ui_ports.h"
#include "core/app/workstation_helpers.h"
#include "core/appointment/appointment_repo.h"
#include "core/appointment/booking_runner.h"
#include "core/base/string_extensions.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"

namespace his {

ReceptionVisitCreateProvider::ReceptionVisitCreateProvider(AppProvider& app, QObject* parent)
    : QObject(parent), app_(&app),
      refresh_(new RefreshWatch(app, QString::fromLatin1(kPath), [this] { reset(); }, this)) {
    connect(&app, &AppProvider::changed, this, &ReceptionVisitCreateProvider::onAppChanged);
    // A patient handed over before the screen was made.
    onAppChanged();
}

std::string ReceptionVisitCreateProvider::patientId() const {
    return patient_ ? patient_->id.value_or(std::string()) : std::string();
}

void ReceptionVisitCreateProvider::setPatient(std::optional<Patient> patient) {
    patient_ = std::move(patient);
    emit changed();
}

void ReceptionVisitCreateProvider::onAppChanged() {
    // posted_ keeps at most one hand-over queued, however many change signals arrive before it
    // runs.
    if (!app_ || app_->patients().empty() || posted_ || !Ports::tabs().isCurrentTab(kPath)) return;
    posted_ = true;
    // Queued so that the app's patient list is not emptied from within its own change signal.
    QMetaObject::invokeMethod(this, &ReceptionVisitCreateProvider::handOver, Qt::QueuedConnection);
}

void ReceptionVisitCreateProvider::handOver() {
    // Lowered first, so that a later change can post again. The conditions are tested anew because
    // the tab or the list may have changed since posting.
    posted_ = false;
    if (!app_ || app_->patients().empty() || !Ports::tabs().isCurrentTab(kPath)) return;
    patient_ = app_->patients().front();
    emit changed();
    // Listeners of the signal above have run in between, hence the second test of the pointer. An
    // onAppChanged set off by this call finds the list empty and stops.
    if (app_) app_->setPatients({});
}

void ReceptionVisitCreateProvider::reset() {
    patient_.reset();
    // Raised even when no patient was set, so a reset can be told from other changes.
    ++resetCounter_;
    emit changed();
}

void ReceptionVisitCreateProvider::saveStarted() { savedFor_ = patient_; }

QCoro::Task<void> ReceptionVisitCreateProvider::onSave(std::string visitId) {
    // The card has said the save succeeded; without direct payment the screen only clears.
    if (!Helper::isPayDirect()) {
        setPatient(std::nullopt);
        co_return;
    }
    // The patient the save was made for, else the one shown now.
    Patient kept = savedFor_ ? *savedFor_ : patient_.value_or(Patient());
    // Cleared so that the next save cannot pick up this patient.
    savedFor_.reset();
    co_await pay(std::move(visitId), std::move(kept));
}

QCoro::Task<void> ReceptionVisitCreateProvider::pay(std::string visitId, Patient patient) {
    const LoadSlot::Ticket ticket = invoice_.begin();
    // The screen is emptied before the invoice request; from here on the patient lives only in the
    // parameter, which the title and path below need.
    patient_.reset();
    isLoading_ = true;
    emit changed();
    const auto reply = co_await AppointmentRepoImpl::instance().createInvoice(visitId);
    if (!ticket) co_return;
    if (reply.isSuccess) {
        const std::int64_t invoiceId = StringExtensions::toInt(reply.body.value_or(std::string()));
        const QString title =
            translate("Billing") + QStringLiteral(" (") + QString::fromStdString(patient.fullName()) + QStringLiteral(")");
        Ports::tabs().addTab(title.toStdString(),
                             billingDetailsPath(invoiceId, patient.id.value_or(std::string()), visitId));
        isLoading_ = false;
        emit changed();
        co_return;
    }
    // Lowered before the popup is awaited, so the screen does not stay in its loading state until
    // the popup finishes.
    isLoading_ = false;
    emit changed();
    const QString message = replyMessageOr(reply, QStringLiteral("Error"));
    co_await Ports::popup().error(message);
}

} // namespace his

#include "moc_reception_visit_create_provider.cpp"
