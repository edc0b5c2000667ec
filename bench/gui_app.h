#pragma once

// The applications of the benchmark programs. One process runs core, drawing and widget
// benchmarks in turn: a core benchmark makes a plain application when none is there, a drawing
// or widget one needs a widget application and replaces a plain one. None keeps a pointer to the
// instance, which a later benchmark may replace.

#include <QByteArray>
#include <QApplication>
#include <QCoreApplication>

namespace his::bench {

namespace detail {
inline int& applicationArgc() {
    static int argc = 1;
    return argc;
}
inline char** applicationArgv() {
    static char name[] = "his_bench";
    static char* argv[] = {name, nullptr};
    return argv;
}
} // namespace detail

// The running application, a plain one made when there is none. Kept to the end of the process
// (destroyed among the statics it would outlive Qt's own) unless a drawing benchmark replaces it.
inline QCoreApplication& ensureCoreApplication() {
    if (QCoreApplication* running = QCoreApplication::instance()) return *running;
    return *new QCoreApplication(detail::applicationArgc(), detail::applicationArgv());
}

// The offscreen widget application (a GUI one too) that drawing and widget benchmarks need; a
// plain application made by an earlier core benchmark gives way to it.
inline void ensureGuiApplication() {
    QCoreApplication* running = QCoreApplication::instance();
    if (qobject_cast<QApplication*>(running)) return;
    delete running;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(detail::applicationArgc(), detail::applicationArgv());
}

} // namespace his::bench
