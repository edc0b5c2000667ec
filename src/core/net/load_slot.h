#pragma once

// The guard of a holder's requests: the latest reply wins and a holder that has gone is left
// alone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace his {

// One slot per kind of request a holder makes (its menu, its list, its practitioner). Every
// request of the slot takes a ticket when it starts; the reply may change the holder only while
// the ticket is current: the holder still exists and no newer request of the same slot has
// started since, nor has the slot been cancelled.
//
//     QCoro::Task<void> MenuHolder::load() {
//         const LoadSlot::Ticket ticket = menuSlot_.begin();
//         auto items = co_await repo.getMenu();
//         if (!ticket) co_return;  // a newer load or a closed holder: nothing changes
//         menu_ = std::move(items);
//         emit changed();
//     }
//
// A ticket keeps no holder alive; copy it into the coroutine frame by value.
class LoadSlot {
public:
    class Ticket {
    public:
        // The holder still exists and no newer request of the slot has started.
        bool current() const { return holder_ && *generation_ == mine_; }
        explicit operator bool() const { return current(); }
        bool holderAlive() const { return !holder_.isNull(); }

    private:
        friend class LoadSlot;
        Ticket(QObject* holder, std::shared_ptr<const std::uint64_t> generation, std::uint64_t mine)
            : holder_(holder), generation_(std::move(generation)), mine_(mine) {}

        QPointer<QObject> holder_;
        std::shared_ptr<const std::uint64_t> generation_;
        std::uint64_t mine_;
    };

    // How a poll ended.
    enum class PollEnd {
        done,        // a check answered that the poll may end
        overtaken,   // the slot started another request or was cancelled
        holderGone,  // the holder was destroyed
        failed,      // a check threw
    };
    // One check of a poll: applies what it read while the ticket is current and answers true
    // when polling may end.
    using PollCheck = std::function<QCoro::Task<bool>(const Ticket&)>;

    // holder: the object whose state the slot's replies change; it owns the slot.
    explicit LoadSlot(QObject* holder);
    LoadSlot(const LoadSlot&) = delete;
    LoadSlot& operator=(const LoadSlot&) = delete;

    // Starts a request: every earlier ticket of this slot stops being current.
    Ticket begin();
    // Drops the running request, if any; its reply will change nothing.
    void cancel();

    // Starts a request that checks again and again: one check at a time, the next `interval`
    // after the previous one ended, until a check answers true, the slot starts another request
    // or is cancelled, or the holder goes. Ends exactly once, with the reason; never throws.
    // The check is kept by value for the whole poll.
    QCoro::Task<PollEnd> poll(std::chrono::milliseconds interval, PollCheck check);

private:
    QPointer<QObject> holder_;
    std::shared_ptr<std::uint64_t> generation_ = std::make_shared<std::uint64_t>(0);
};

} // namespace his
