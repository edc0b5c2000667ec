#pragma once

#include <functional>

#include <QCoroTask>

namespace his {

// Runs the update check, then creates the preferences store and registers it in the service
// registry, its stored secrets not read yet (SharedPref::makeInstance); onDone(true) on success. Any failure prints "DEPENDENCY ERROR: " and the error to
// the debug log and calls onDone(false). When the update check ends the process, onDone is not
// called. Never throws.
QCoro::Task<void> setupDependencies(std::function<void(bool)> onDone);

// Replaces the update check (tests); an empty function restores checkAndUpdate.
void setUpdateCheck(std::function<QCoro::Task<void>()> check);

} // namespace his
