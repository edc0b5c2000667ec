/*
 * Reacts to changes of the application state while the record's path is current, with two jobs:
 * reloading the record for a refresh mark, and opening the order history of a picked patient. Both
 * change the shared state only in queued calls, after the running signal delivery, and a flag for
 * each job keeps repeated signals from doing it twice.
 */
#include "core/emr/record_screen_watch.h"

#include <exception>

#include <QCoroTask>

#include "core/app/app_provider.h"
#include "core/app/dialogs/emr_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/log.h"
#include "core/emr/emr_provider.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

Json orderHistoryArguments(const Patient& patient) {
    Json args = Json::object();
    args["patientId"] = patient.id ? Json(*patient.id) : Json();
    args["patient"] = patient.toJson();
    return args;
}

// Only a non-empty string counts: no answer, a numeric visitId and "" all give false.
bool hasVisitId(const std::optional<Json>& picked) {
    if (!picked || !picked->is_object()) return false;
    const auto it = picked->find("visitId");
    return it != picked->end() && it->is_string() && !it->get<std::string>().empty();
}

// Takes its arguments by value because the caller does not wait, so the coroutine must own what it
// uses after suspending.
QCoro::Task<void> showOrderHistory(Json arguments) {
    try {
        const std::optional<Json> picked =
            co_await openDialog(emr_dialogs::kOrderHistory, arguments);
        if (!hasVisitId(picked)) Ports::popup().info("No visit found for this patient");
    } catch (const std::exception& e) {
        diag::print(std::string("Order history not shown: ") + e.what());
    }
}

} // namespace HIS_LOCAL
} // namespace

RecordScreenWatch::RecordScreenWatch(AppProvider& app, EmrProvider& record, QObject* parent)
    : QObject(parent), app_(&app), record_(&record) {
    connect(&app, &AppProvider::changed, this, &RecordScreenWatch::onAppChanged);
}

void RecordScreenWatch::onAppChanged() {
    if (!app_ || app_->router().state().path != QLatin1String(kRecordPath)) return;
    if (!app_->patients().empty() && !patientPosted_) {
        // Raised before the call is queued, so further signals arriving before it runs do not
        // queue a second one; openPickedPatient lowers it.
        patientPosted_ = true;
        QMetaObject::invokeMethod(this, &RecordScreenWatch::openPickedPatient, Qt::QueuedConnection);
    }
    if (!app_->refreshPaths().contains(QLatin1String(kRecordPath))) {
        // With the mark gone the flag is lowered, which lets the next mark reload the record
        // again.
        refreshTaken_ = false;
        return;
    }
    // Every screen of the shown visit reloads once per mark; the mark goes after the current
    // frame, when each of them has seen it.
    if (refreshTaken_ || !record_ || !showsOwnVisit()) return;
    refreshTaken_ = true;
    (void)record_->init();
    QMetaObject::invokeMethod(this, &RecordScreenWatch::clearRefreshMark, Qt::QueuedConnection);
}

bool RecordScreenWatch::showsOwnVisit() const {
    const QString shown = app_->router().state().queryValue(QStringLiteral("visitId")).value_or(QString());
    return shown == record_->visitIdText();
}

void RecordScreenWatch::clearRefreshMark() {
    if (app_) app_->removeRefreshPath(QLatin1String(kRecordPath));
}

void RecordScreenWatch::openPickedPatient() {
    patientPosted_ = false;
    if (!app_ || app_->patients().empty()) return;
    const Json arguments = HIS_LOCAL::orderHistoryArguments(app_->patients().front());
    (void)HIS_LOCAL::showOrderHistory(arguments);
    // The dialog task has already run up to its first suspension here, hence the second test of
    // the pointer. The list is emptied without waiting for the dialog to close.
    if (app_) app_->setPatients({});
}

} // namespace his

#include "moc_record_screen_watch.cpp"
