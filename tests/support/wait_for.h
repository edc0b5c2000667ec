#pragma once

// Runs the event loop until a condition holds, as QTest::qWaitFor does, but looks again after a
// millisecond instead of ten: a test that waits for a reply goes on as soon as it is handled.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

namespace his::test {

template <class Predicate> [[nodiscard]] bool waitFor(Predicate predicate, int timeoutMs = 5000) {
    if (predicate()) return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (predicate()) return true;
        if (deadline.remainingTime() > 0) QThread::usleep(1000);
    } while (deadline.remainingTime() > 0);
    return predicate();
}

} // namespace his::test
