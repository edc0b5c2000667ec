#pragma once

#include <QStringList>

class QApplication;

namespace his {

class MyApp;

// Start-up after the application object exists: the web-view title bar, the translation
// tables, the environment file, then the dependencies; the root window is mounted when they
// are ready and only then shown (empty after a failure; never while the update check may still
// end the process). Answers the exit code for main, or -1 when the event loop should run.
int startApplication(QApplication& app, const QStringList& args, MyApp** window = nullptr);

} // namespace his
