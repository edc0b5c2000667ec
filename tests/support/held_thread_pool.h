#pragma once

// Keeps every thread of the global pool busy until released, so that work a test hands to the
// pool (runInBackground) waits while the test looks at what the caller shows meanwhile. Without
// it, a pool thread can finish the work before the caller awaits it, and the caller goes on at
// once.

#include <memory>

#include <QSemaphore>
#include <QThreadPool>

namespace his::test {

class HeldThreadPool {
public:
    HeldThreadPool() : count_(QThreadPool::globalInstance()->maxThreadCount()) {
        for (int i = 0; i < count_; ++i) {
            QThreadPool::globalInstance()->start([state = state_] {
                state->held.release();
                state->gate.acquire();
            });
        }
        state_->held.acquire(count_);  // every thread is waiting at the gate
    }
    HeldThreadPool(const HeldThreadPool&) = delete;
    HeldThreadPool& operator=(const HeldThreadPool&) = delete;
    ~HeldThreadPool() { release(); }

    // Lets the pool run what was queued behind the held threads.
    void release() {
        state_->gate.release(count_);
        count_ = 0;
    }

private:
    // Shared with the held threads, which may still be leaving the gate when this goes.
    struct State {
        QSemaphore held;
        QSemaphore gate;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    int count_;
};

} // namespace his::test
