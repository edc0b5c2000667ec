#pragma once

// Runs what the event loop has queued, deferred deletes included, so that a test sees the state
// after the events its last step caused.

#include <QApplication>
#include <QEvent>

namespace his::test {

inline void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

} // namespace his::test
