#pragma once

// The two ways out of the workstation's state that the profile menu and the command palette
// share: logging out and clearing the cache.

#include <QCoroTask>

namespace his {

class AppProvider;

namespace SessionExit {

// Asks the server to forget the workstation's device token while the session still holds (no
// call without a stored token), then removes the session keys and every session secret. False
// when the preferences store could not remove them.
QCoro::Task<bool> logOut();
// Every cache box (the offline queue stays), then every preference, the login included, then
// the picture cache.
void clearCache();
// The login flag read again and the welcome screen shown.
void leaveForWelcome(AppProvider& app);

} // namespace SessionExit
} // namespace his
