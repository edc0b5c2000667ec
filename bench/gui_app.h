#pragma once

// The offscreen application that drawing benchmarks need, made once.

#include <QByteArray>
#include <QGuiApplication>

namespace his::bench {

inline void ensureGuiApplication() {
    static int argc = 1;
    static char name[] = "his_bench";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end of the process: destroyed among the statics it would outlive Qt's own.
    new QGuiApplication(argc, argv);
}

} // namespace his::bench
