/*
 * Passes the application's patient list to a screen's handler when that screen is current. Both
 * signals and the constructor lead to check, which queues handOver on the event loop.
 */
#include "core/app/hand_over_watcher.h"

#include <utility>

#include <QMetaObject>

#include "core/app/app_provider.h"
#include "core/app/router.h"
#include "core/app/ui_ports.h"

namespace his {

HandOverWatcher::HandOverWatcher(AppProvider& app, std::string path, Handler handler, QObject* parent)
    : QObject(parent), app_(&app), path_(std::move(path)), handler_(std::move(handler)) {
    connect(&app, &AppProvider::changed, this, &HandOverWatcher::check);
    // A hand-over made on another tab is taken when this screen's path becomes current.
    connect(&app.router(), &Router::changed, this, &HandOverWatcher::check);
    check();
}

bool HandOverWatcher::ready() const {
    return app_ && !app_->patients().empty() && Ports::tabs().isCurrentTab(path_);
}

void HandOverWatcher::check() {
    if (posted_ || !ready()) return;
    // Further changes before the queued call runs find this set and do not queue a second one.
    posted_ = true;
    QMetaObject::invokeMethod(this, &HandOverWatcher::handOver, Qt::QueuedConnection);
}

void HandOverWatcher::handOver() {
    posted_ = false;
    // The list or the current path may have changed while the call was queued.
    if (!ready()) return;
    std::vector<Patient> patients = app_->patients();
    // Emptied before the handler runs, so a list the handler itself sets is not wiped afterwards.
    app_->setPatients({});
    if (handler_) handler_(std::move(patients));
}

} // namespace his

#include "moc_hand_over_watcher.cpp"
