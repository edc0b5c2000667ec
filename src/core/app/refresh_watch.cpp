/*
 * Turns the application's change signal into at most one waiting reload of a screen: the signal's
 * handler checks the mark and the current tab, then posts a queued call, which takes the mark out
 * before it runs the screen's callback.
 */
#include "core/app/refresh_watch.h"

#include "core/app/app_provider.h"
#include "core/app/context_extensions.h"

namespace his {

RefreshWatch::RefreshWatch(AppProvider& app, QString path, std::function<void()> onRefresh, QObject* parent)
    : QObject(parent), app_(&app), path_(std::move(path)), onRefresh_(std::move(onRefresh)) {
    connect(&app, &AppProvider::changed, this, &RefreshWatch::onAppChanged);
}

void RefreshWatch::onAppChanged() {
    if (posted_ || !app_ || !app_->refreshPaths().contains(path_)) return;
    if (!TabShortcuts::isCurrentTab(app_->router().state().path.toStdString(), path_.toStdString())) return;
    posted_ = true;
    QMetaObject::invokeMethod(this, &RefreshWatch::runRefresh, Qt::QueuedConnection);
}

void RefreshWatch::runRefresh() {
    posted_ = false;
    // The mark can be taken out between the post and this call, so it is looked up again.
    if (!app_ || !app_->refreshPaths().contains(path_)) return;
    app_->removeRefreshPath(path_);
    if (onRefresh_) onRefresh_();
}

} // namespace his

#include "moc_refresh_watch.cpp"
