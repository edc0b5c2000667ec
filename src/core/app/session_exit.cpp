/*
 * Clears the workstation's local state; logOut and clearCache both tolerate a missing preferences
 * store, and neither changes the screen, which leaveForWelcome does separately.
 */
#include "core/app/session_exit.h"

#include "core/app/app_provider.h"
#include "core/app/session_repos.h"
#include "core/net/picture_cache.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"

namespace his {

QCoro::Task<bool> SessionExit::logOut() {
    if (!Injector::instance().hasSharedPref()) co_return false;
    const std::string deviceToken = sharedPref().getFcmToken().value_or("");
    if (!deviceToken.empty()) {
        // Whatever the answer, the session ends afterwards.
        (void)co_await NotificationRepoImpl::instance().deleteToken(deviceToken);
    }
    // Checked again because the store may have been unregistered while the request was awaited.
    if (!Injector::instance().hasSharedPref()) co_return false;
    SharedPref& pref = sharedPref();
    const bool removed = pref.logout();
    // The removal stands left of && so that it runs even when logout() returned false.
    co_return pref.remove(pref::kRefreshToken) && removed;
}

void SessionExit::clearCache() {
    HiveQorImpl::clearHives();
    if (Injector::instance().hasSharedPref()) sharedPref().clearAll();
    PictureCache::clear();
}

void SessionExit::leaveForWelcome(AppProvider& app) {
    app.checkLogin();
    app.router().go(QStringLiteral("/auth/welcome_screen"));
}

} // namespace his
