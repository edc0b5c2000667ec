#include "core/net/load_slot.h"

#include <QCoroTimer>

namespace his {

namespace {

// Why a poll whose ticket is no longer current ends.
LoadSlot::PollEnd loadSlotStaleEnd(const LoadSlot::Ticket& ticket) {
    return ticket.holderAlive() ? LoadSlot::PollEnd::overtaken : LoadSlot::PollEnd::holderGone;
}

} // namespace

LoadSlot::LoadSlot(QObject* holder) : holder_(holder) {}

LoadSlot::Ticket LoadSlot::begin() { return Ticket(holder_.data(), generation_, ++*generation_); }

void LoadSlot::cancel() { ++*generation_; }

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
        co_await QCoro::sleepFor(interval);
        if (!ticket) co_return loadSlotStaleEnd(ticket);
    }
}

} // namespace his
