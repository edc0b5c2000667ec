#include "core/net/guarded_poll.h"

#include "core/net/reply_message.h"
#include "core/net/response_helper.h"
#include "core/store/translator.h"

namespace his {

GuardedPoll::Step GuardedPoll::Step::failedCall(const ResponseMeta& reply) {
    return failed(replyMessageOr(reply, translate("Error")));
}

GuardedPoll::GuardedPoll(QObject* holder, std::function<void()> changed)
    : changed_(std::move(changed)), slot_(holder) {}

QCoro::Task<LoadSlot::PollEnd> GuardedPoll::start(std::chrono::milliseconds interval, Check check) {
    interval_ = interval;
    check_ = std::move(check);
    failures_ = 0;
    error_.clear();
    if (hidden_) {
        slot_.cancel();
        setState(State::resting);
        co_return LoadSlot::PollEnd::overtaken;
    }
    const LoadSlot::PollEnd end = co_await run();
    co_return end;
}

void GuardedPoll::setScreenShown(bool shown) {
    hidden_ = !shown;
    if (hidden_ && state_ == State::running) {
        // The check in flight loses its ticket; the next run asks again.
        slot_.cancel();
        setState(State::resting);
    } else if (!hidden_ && state_ == State::resting) {
        (void)run();
    }
}

void GuardedPoll::retry() {
    if (state_ != State::gaveUp) return;
    failures_ = 0;
    error_.clear();
    if (hidden_) {
        setState(State::resting);
        return;
    }
    (void)run();
}

void GuardedPoll::stop() {
    slot_.cancel();
    state_ = State::idle;
    failures_ = 0;
    error_.clear();
}

void GuardedPoll::setState(State state) {
    state_ = state;
    if (changed_) changed_();
}

QCoro::Task<LoadSlot::PollEnd> GuardedPoll::run() {
    givingUp_ = false;
    setState(State::running);
    LoadSlot::PollCheck check = [this](const LoadSlot::Ticket& ticket) { return step(ticket); };
    const LoadSlot::PollEnd end = co_await slot_.poll(interval_, std::move(check));
    // Overtaken: what overtook the run (a rest, a stop, another start) has set the state. Holder
    // gone: this poll went with it.
    if (end == LoadSlot::PollEnd::overtaken || end == LoadSlot::PollEnd::holderGone) co_return end;
    setState(givingUp_ ? State::gaveUp : State::idle);
    co_return end;
}

QCoro::Task<bool> GuardedPoll::step(LoadSlot::Ticket ticket) {
    Step found = co_await check_(ticket);
    // A stale ticket ends the poll anyway; nothing here is touched.
    if (!ticket) co_return true;
    if (found.kind != Step::Kind::failed) {
        failures_ = 0;
        co_return found.kind == Step::Kind::done;
    }
    if (++failures_ < kFailureLimit) co_return false;
    givingUp_ = true;
    error_ = std::move(found.error);
    co_return true;
}

} // namespace his
