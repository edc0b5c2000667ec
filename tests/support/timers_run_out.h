#pragma once

// Steps a ManualTimers on until no timer under a widget is running, running the event loop
// between steps so that what a timeout started (a request, a reply) is handled.

#include <chrono>

#include <QObject>
#include <QTimer>

#include "core/base/delay_timer.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his::test {

[[nodiscard]] inline bool timersRunOut(ManualTimers& timers, const QObject* owner,
                                       std::chrono::milliseconds step = std::chrono::milliseconds(50),
                                       int timeoutMs = 3000) {
    const auto running = [owner] {
        for (const DelayTimer* t : owner->findChildren<DelayTimer*>())
            if (t->isActive()) return true;
        for (const QTimer* t : owner->findChildren<QTimer*>())
            if (t->isActive()) return true;
        return false;
    };
    const bool quiet = waitFor([&] {
        if (!running()) return true;
        timers.advance(step);
        return !running();
    }, timeoutMs);
    settle();
    return quiet;
}

} // namespace his::test
