#pragma once

#include <QCoroTask>

namespace his {

// The update check of start-up: reports its own failures and returns; when a newer version is
// available it starts the updater and ends the process itself.
QCoro::Task<void> checkAndUpdate();

} // namespace his
