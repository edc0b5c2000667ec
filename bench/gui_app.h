#pragma once

// The applications of the benchmark programs. One process runs core and drawing benchmarks in
// turn: a core benchmark makes a plain application when none is there, a drawing one needs a GUI
// application and replaces a plain one. Neither keeps a pointer to the instance, which a later
// benchmark may replace.

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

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

// The offscreen GUI application that drawing benchmarks need; a plain application made by an
// earlier core benchmark gives way to it.
inline void ensureGuiApplication() {
    QCoreApplication* running = QCoreApplication::instance();
    if (qobject_cast<QGuiApplication*>(running)) return;
    delete running;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(detail::applicationArgc(), detail::applicationArgv());
}

} // namespace his::bench
