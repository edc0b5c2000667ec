// The load slot: which replies may still change their holder, and how a poll runs and ends.
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QCoroTimer>
#include <QObject>

#include "core/net/load_slot.h"

namespace his {
namespace {

using namespace std::chrono_literals;

TEST(LoadSlot, ATicketIsCurrentUntilANewerRequestACancelOrTheHolderGoes) {
    // Held by pointer so that the holder can be destroyed halfway while both slots are still in
    // scope.
    auto holder = std::make_unique<QObject>();
    LoadSlot slot(holder.get());
    const LoadSlot::Ticket first = slot.begin();
    EXPECT_TRUE(first);
    const LoadSlot::Ticket second = slot.begin();
    EXPECT_FALSE(first) << "overtaken by a newer request of the same slot";
    EXPECT_TRUE(second);

    LoadSlot other(holder.get());
    const LoadSlot::Ticket elsewhere = other.begin();
    EXPECT_TRUE(second) << "another slot of the same holder does not overtake it";

    // Cancelling makes the current ticket stale without issuing a new one, and the slot can be
    // used again afterwards.
    slot.cancel();
    EXPECT_FALSE(second);
    EXPECT_TRUE(elsewhere);
    const LoadSlot::Ticket third = slot.begin();
    EXPECT_TRUE(third);

    // Nothing is cancelled here: the tickets of both slots have to notice by themselves that the
    // holder is gone.
    holder.reset();
    EXPECT_FALSE(third);
    EXPECT_FALSE(elsewhere);
    // holderAlive() separates this case from a ticket that was merely overtaken.
    EXPECT_FALSE(third.holderAlive());
}

TEST(LoadSlot, ATicketOutlivesItsSlot) {
    QObject holder;
    // Optional so that the ticket can be made inside the block and looked at after the slot is
    // destroyed.
    std::optional<LoadSlot::Ticket> ticket;
    {
        LoadSlot slot(&holder);
        ticket = slot.begin();
    }
    EXPECT_TRUE(*ticket);
}

// A check that takes a few milliseconds and counts how many run at the same time.
struct PollProbe {
    int checks = 0;
    int running = 0;
    int mostAtOnce = 0;
    // With 3, the first two checks answer false and the third answers true, which ends the poll.
    int doneAfter = 3;
    bool throwAtSecond = false;

    LoadSlot::PollCheck check() {
        // The coroutine reaches the probe through the captured `this`, so both the probe and the
        // callable have to live until the check has finished.
        return [this](const LoadSlot::Ticket&) -> QCoro::Task<bool> {
            ++running;
            // Counted before the sleep: a second check started meanwhile would raise the mark to
            // 2.
            mostAtOnce = std::max(mostAtOnce, running);
            co_await QCoro::sleepFor(3ms);
            --running;
            ++checks;
            // Thrown after the counters are updated, so a failed check still counts as run and no
            // longer as running.
            if (throwAtSecond && checks == 2) throw std::runtime_error("check failed");
            co_return checks >= doneAfter;
        };
    }
};

TEST(LoadSlot, APollRunsOneCheckAtATimeUntilOneAnswersDone) {
    QObject holder;
    LoadSlot slot(&holder);
    PollProbe probe;
    // The 1 ms interval is shorter than the 3 ms check, so a poll that started checks by the clock
    // alone would overlap them.
    EXPECT_EQ(QCoro::waitFor(slot.poll(1ms, probe.check())), LoadSlot::PollEnd::done);
    EXPECT_EQ(probe.checks, 3);
    EXPECT_EQ(probe.mostAtOnce, 1);
}

TEST(LoadSlot, APollEndsOnceWhenOvertakenCancelledOrItsHolderGoesOrACheckThrows) {
    struct Case {
        const char* name;
        std::function<void(std::unique_ptr<QObject>&, LoadSlot&)> interrupt;  // after the first check
        bool throwAtSecond;
        LoadSlot::PollEnd end;
    };
    const Case cases[] = {
        {"overtaken", [](auto&, LoadSlot& slot) { (void)slot.begin(); }, false, LoadSlot::PollEnd::overtaken},
        {"cancelled", [](auto&, LoadSlot& slot) { slot.cancel(); }, false, LoadSlot::PollEnd::overtaken},
        {"holder gone", [](auto& holder, LoadSlot&) { holder.reset(); }, false, LoadSlot::PollEnd::holderGone},
        {"check throws", [](auto&, LoadSlot&) {}, true, LoadSlot::PollEnd::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = std::make_unique<QObject>();
        auto slot = std::make_unique<LoadSlot>(holder.get());
        PollProbe probe;
        // Out of reach in this test, so a poll that ends does so because of the interrupt or the
        // throw.
        probe.doneAfter = 100;
        probe.throwAtSecond = c.throwAtSecond;
        int ends = 0;
        auto poll = slot->poll(20ms, probe.check());
        // Falls in the 20 ms pause after the first check, which takes about 3 ms. The lambda
        // refers to locals, which stay alive because the wait below runs the event loop in this
        // same scope.
        QTimer::singleShot(10ms, [&] { c.interrupt(holder, *slot); });
        const LoadSlot::PollEnd end = QCoro::waitFor(std::move(poll).then([&](LoadSlot::PollEnd e) {
            ++ends;
            return e;
        }));
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(ends, 1);
        // The throwing case needs its second check; an interrupted poll must not go beyond that.
        EXPECT_LE(probe.checks, 2);
        EXPECT_EQ(probe.mostAtOnce, 1);
    }
}

TEST(LoadSlot, APollSleepingBetweenChecksEndsAtOnceWhenOvertakenCancelledOrItsHolderGoes) {
    struct Case {
        const char* name;
        // Takes the slot's owning pointer, so that a case can destroy the slot while its poll is
        // asleep.
        std::function<void(std::unique_ptr<QObject>&, std::unique_ptr<LoadSlot>&)> interrupt;
        LoadSlot::PollEnd end;
    };
    // In the last case the slot goes first, and the poll must still report holderGone and not
    // overtaken.
    const Case cases[] = {
        {"overtaken", [](auto&, auto& slot) { (void)slot->begin(); }, LoadSlot::PollEnd::overtaken},
        {"cancelled", [](auto&, auto& slot) { slot->cancel(); }, LoadSlot::PollEnd::overtaken},
        // The holder owns its slot: both go.
        {"holder gone", [](auto& holder, auto& slot) { slot.reset(), holder.reset(); }, LoadSlot::PollEnd::holderGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = std::make_unique<QObject>();
        auto slot = std::make_unique<LoadSlot>(holder.get());
        PollProbe probe;
        probe.doneAfter = 100;
        // An hour between checks: the interrupt comes while the poll sleeps, and the poll must not
        // sleep the hour out (nor stay suspended, unfreed, until the process ends).
        auto poll = slot->poll(1h, probe.check());
        // 20 ms leaves the first check time to finish, which is why exactly one check is expected.
        QTimer::singleShot(20ms, [&] { c.interrupt(holder, slot); });
        // A poll that missed the interrupt would keep the test waiting here.
        EXPECT_EQ(QCoro::waitFor(std::move(poll)), c.end);
        EXPECT_EQ(probe.checks, 1);
    }
}

} // namespace
} // namespace his
