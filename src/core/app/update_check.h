#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include <QCoroTask>
#include <QString>

namespace his {

// Where the update check looks and how long it waits.
struct UpdateCheckSettings {
    QString applicationFolder;  // holds version.txt
    QString updateOrigin;       // "/main/public/version/latest" is appended
    QString updaterPath;
    // Remembers the last update started (installed and offered version), so that an update
    // that did not take is not started again on every start.
    QString attemptFile;
    std::chrono::milliseconds timeLimit{10000};
    std::chrono::milliseconds exitDelay{1000};

    // The program's folder; UPDATE_URL and UPDATER_PATH of the environment file. Without
    // UPDATER_PATH: "updater/qorvane-updater" in the application folder's parent folder.
    // Throws EnvNotInitializedError before the environment file is loaded.
    static UpdateCheckSettings fromEnvironment();
};

// Whether `latest` is newer than `current`, comparing "."-separated whole numbers from the first;
// a component that `current` lacks makes `latest` newer (1.2.0 is newer than 1.2). Nothing when
// a component of either text is not a whole decimal number.
std::optional<bool> isNewerVersion(std::string_view latest, std::string_view current);

// The update check of start-up: reports its own failures on the console and returns; when a
// newer version is offered it starts the updater detached, waits the exit delay and ends the
// process (endProcess(0)).
QCoro::Task<void> checkAndUpdate();
QCoro::Task<void> checkAndUpdate(UpdateCheckSettings settings);

} // namespace his
