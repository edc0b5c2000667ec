#pragma once

// The application's chosen patients handed over to one screen. While the router's current path
// is the screen's, a list handed over runs the screen's handler once, after the current frame,
// with a copy of the list, and the application's list is emptied. A list handed over while
// another path is current waits until the screen's path becomes current.

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "core/patient/patient.h"

namespace his {

class AppProvider;

class HandOverWatcher : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(std::vector<Patient> patients)>;

    // Ends with `parent` (the screen). A list waiting already is taken once the frame ends.
    HandOverWatcher(AppProvider& app, std::string path, Handler handler, QObject* parent);

    const std::string& path() const { return path_; }
    // Looks at the list and the current path again (the watcher does so on every change of
    // either); schedules the hand-over at most once per turn of the event loop.
    void check();

private:
    void handOver();
    bool ready() const;

    QPointer<AppProvider> app_;
    std::string path_;
    Handler handler_;
    bool posted_ = false;
};

} // namespace his
