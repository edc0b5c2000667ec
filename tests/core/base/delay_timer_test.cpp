// Stepped timers: due timers fire in order of their due times, periodic ones keep their beat,
// and a restart or stop inside a timeout is honoured.
#include <gtest/gtest.h>

#include "core/base/delay_timer.h"

using namespace his;
using namespace std::chrono_literals;

namespace {

// No real time passes in this test: timers started while ManualTimers exists fire only from
// advance(), which makes the recorded times exact.
TEST(DelayTimer, SteppedTimeFiresDueTimersInOrder) {
    ManualTimers time;
    std::vector<std::string> fired;
    DelayTimer debounce, tick, late;
    debounce.setInterval(400ms);
    // The debounce timer is left at its default and fires once; this one has to be told to repeat.
    tick.setSingleShot(false);
    tick.setInterval(1000ms);
    late.setInterval(5000ms);
    QObject::connect(&debounce, &DelayTimer::timeout, [&] { fired.push_back("debounce@" + std::to_string(time.now().count())); });
    QObject::connect(&tick, &DelayTimer::timeout, [&] { fired.push_back("tick@" + std::to_string(time.now().count())); });
    QObject::connect(&late, &DelayTimer::timeout, [&] { fired.push_back("late"); });
    debounce.start();
    tick.start();
    late.start();
    time.advance(300ms);
    debounce.start();  // restarted: now due at 700
    // Moves the time from 300 to 2500 in one call, so several timers fall due inside it. Each
    // callback must see its own due time in now(), not the end of the step.
    time.advance(2200ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"debounce@700", "tick@1000", "tick@2000"}));
    EXPECT_FALSE(debounce.isActive());
    EXPECT_TRUE(tick.isActive());
    // The repeating timer and the late one, due at 5000, are still waiting; the debounce has fired
    // and no longer counts.
    EXPECT_EQ(time.active(), 2);
    late.stop();
    // Runs to 12500, well past 5000, to show that the stopped timer does not fire.
    time.advance(10000ms);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "late"), 0);
}

TEST(DelayTimer, ATimeoutMayStopItsTimerOrDeleteAnother) {
    ManualTimers time;
    DelayTimer tick;
    auto* other = new DelayTimer;
    tick.setSingleShot(false);
    tick.setInterval(100ms);
    other->setInterval(150ms);
    int ticks = 0;
    QObject::connect(&tick, &DelayTimer::timeout, [&] {
        // Runs at 100, while the other timer is due at 150 in the same advance(). Its destruction
        // must take it out of the pending timers, or the loop would reach a deleted object.
        if (++ticks == 1) delete other;
        // Stopping from inside the callback must also prevent the next beat from being scheduled,
        // so the count ends at 3 although time runs on to 1000.
        if (ticks == 3) tick.stop();
    });
    tick.start();
    other->start();
    time.advance(1000ms);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(time.active(), 0);
}

// No ManualTimers exists here. The test checks only starting and stopping and does not wait for
// the timeout.
TEST(DelayTimer, WithoutSteppedTimeItIsARealTimer) {
    DelayTimer t;
    t.start(50ms);
    EXPECT_TRUE(t.isActive());
    t.stop();
    EXPECT_FALSE(t.isActive());
}

} // namespace
