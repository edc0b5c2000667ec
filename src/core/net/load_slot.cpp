#include "core/net/load_slot.h"

#include <unordered_map>

#include <QCoroTimer>
#include <QTimer>

namespace his {

namespace {

// Why a poll whose ticket is no longer current ends.
LoadSlot::PollEnd loadSlotStaleEnd(const LoadSlot::Ticket& ticket) {
    return ticket.holderAlive() ? LoadSlot::PollEnd::overtaken : LoadSlot::PollEnd::holderGone;
}

// The timer each slot's poll sleeps on between checks, by the slot's counter (holders live on
// the UI thread). A newer request or a cancel wakes the sleeping poll, which then ends at once
// instead of sleeping out its interval.
std::unordered_map<const std::uint64_t*, QPointer<QTimer>>& sleepingPolls() {
    static std::unordered_map<const std::uint64_t*, QPointer<QTimer>> polls;
    return polls;
}

void wakeSleepingPoll(const std::uint64_t* slot) {
    const auto found = sleepingPolls().find(slot);
    if (found == sleepingPolls().end()) return;
    // It fires at the next turn of the event loop; the poll then finds its ticket stale.
    if (QTimer* timer = found->second) timer->start(0);
    sleepingPolls().erase(found);
}

} // namespace

LoadSlot::LoadSlot(QObject* holder) : holder_(holder) {}

LoadSlot::Ticket LoadSlot::begin() {
    wakeSleepingPoll(generation_.get());
    return Ticket(holder_.data(), generation_, ++*generation_);
}

void LoadSlot::cancel() {
    ++*generation_;
    wakeSleepingPoll(generation_.get());
}

QCoro::Task<LoadSlot::PollEnd> LoadSlot::poll(std::chrono::milliseconds interval, PollCheck check) {
    const Ticket ticket = begin();
    // The slot itself may be gone once the first check has been awaited: only the ticket is
    // used from here on.
    while (true) {
        bool finished = false;
        try {
            finished = co_await check(ticket);
        } catch (...) {
            co_return ticket ? PollEnd::failed : loadSlotStaleEnd(ticket);
        }
        if (!ticket) co_return loadSlotStaleEnd(ticket);
        if (finished) co_return PollEnd::done;
        // The ticket's counter stays alive with the ticket, so its address names this slot.
        const std::uint64_t* const slot = ticket.generation_.get();
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(interval);
        sleepingPolls()[slot] = &timer;
        // A holder that goes wakes its poll too.
        if (QObject* holder = ticket.holder_.data())
            QObject::connect(holder, &QObject::destroyed, &timer, [&timer] { timer.start(0); });
        co_await timer;
        if (const auto found = sleepingPolls().find(slot); found != sleepingPolls().end() && found->second == &timer)
            sleepingPolls().erase(found);
        if (!ticket) co_return loadSlotStaleEnd(ticket);
    }
}

} // namespace his
