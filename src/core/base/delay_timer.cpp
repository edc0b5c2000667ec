/*
 * Runs a timer on a QTimer or on time stepped by hand. The constructor chooses for good: while a
 * ManualTimers is current, the timer joins its list and advance() emits its timeouts. Each side
 * points to the other, so both destructors detach.
 */
#include "core/base/delay_timer.h"

#include <algorithm>

#include <QTimer>

namespace his {
namespace {
ManualTimers* g_manual = nullptr;
} // namespace

DelayTimer::DelayTimer(QObject* parent) : QObject(parent), manual_(ManualTimers::current()) {
    if (manual_) {
        manual_->timers_.push_back(this);
        return;
    }
    real_ = new QTimer(this);
    connect(real_, &QTimer::timeout, this, &DelayTimer::timeout);
}

DelayTimer::~DelayTimer() {
    if (manual_) std::erase(manual_->timers_, this);
}

void DelayTimer::start() {
    if (real_) {
        real_->setSingleShot(singleShot_);
        real_->start(interval_);
        return;
    }
    if (!manual_) return;  // its stepped time has ended
    manualActive_ = true;
    due_ = manual_->now_ + interval_;
}

void DelayTimer::start(std::chrono::milliseconds interval) {
    interval_ = interval;
    start();
}

void DelayTimer::stop() {
    if (real_) real_->stop();
    manualActive_ = false;
}

bool DelayTimer::isActive() const { return real_ ? real_->isActive() : manualActive_; }

ManualTimers::ManualTimers() { g_manual = this; }

ManualTimers::~ManualTimers() {
    // Timers may outlive the stepped time; a null manual_ keeps them from touching it.
    for (DelayTimer* t : timers_) {
        t->manual_ = nullptr;
        t->manualActive_ = false;
    }
    if (g_manual == this) g_manual = nullptr;
}

ManualTimers* ManualTimers::current() { return g_manual; }

void ManualTimers::advance(std::chrono::milliseconds by) {
    const auto target = now_ + by;
    for (;;) {
        DelayTimer* next = nullptr;
        // Searched afresh after each timeout, as slots may change the list; on equal due times the
        // earlier-made timer goes first.
        for (DelayTimer* t : timers_)
            if (t->manualActive_ && t->due_ <= target && (!next || t->due_ < next->due_)) next = t;
        if (!next) break;
        now_ = next->due_;
        // Settled before the emit, so a slot's stop() or start() prevails. Started at 0, a
        // repeating 30 ms timer advanced by 100 fires at 30, 60 and 90; a zero interval would loop
        // forever, so it fires once.
        if (next->singleShot_ || next->interval_.count() <= 0) next->manualActive_ = false;
        else next->due_ += next->interval_;
        emit next->timeout();  // may stop, restart or delete timers
    }
    now_ = target;
}

int ManualTimers::active() const {
    return int(std::count_if(timers_.begin(), timers_.end(), [](const DelayTimer* t) { return t->manualActive_; }));
}

} // namespace his

#include "moc_delay_timer.cpp"
