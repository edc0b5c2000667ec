#pragma once

// A gate a test coroutine waits at until the test opens it; the waiter goes on from the event
// loop. (Awaiting QTimer::timeout through qCoro passes Qt's private signal tag as a null
// reference, which UBSan reports, so tests wait here instead.)

#include <coroutine>
#include <utility>

#include <QTimer>

namespace his::test {

struct Gate {
    std::coroutine_handle<> waiting;

    // The awaiter refers to the gate: a task's promise copies what it awaits.
    struct Wait {
        Gate* gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const noexcept { gate->waiting = h; }
        void await_resume() const noexcept {}
    };
    Wait wait() { return Wait{this}; }

    // Lets the coroutine waiting now go on once the event loop runs; the gate must outlive that
    // turn. Like a single-shot timer, it holds nothing for a later wait.
    void start(int = 0) {
        QTimer::singleShot(0, [this] {
            if (auto h = std::exchange(waiting, {})) h.resume();
        });
    }
};

} // namespace his::test
