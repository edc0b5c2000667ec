#pragma once

// A holder's poll that gives up after a few failed checks in a row, keeping the last failure for
// its screen to show beside a retry, and that rests while its screen is hidden.

#include <chrono>
#include <functional>
#include <utility>

#include <QCoroTask>
#include <QString>

#include "core/net/load_slot.h"

class QObject;

namespace his {

struct ResponseMeta;

class GuardedPoll {
public:
    // Failed checks in a row after which the poll gives up.
    static constexpr int kFailureLimit = 3;

    // What one check found.
    struct Step {
        enum class Kind {
            again,   // check again after the interval
            done,    // the poll may end
            failed,  // the check could not be made; counts towards kFailureLimit
        };
        Kind kind = Kind::again;
        QString error;  // what a failed check tells the user

        static Step again() { return {}; }
        static Step done() { return {Kind::done, {}}; }
        static Step failed(QString error) { return {Kind::failed, std::move(error)}; }
        // A failed call: the pipeline's message, else "Error".
        static Step failedCall(const ResponseMeta& reply);
    };
    using Check = std::function<QCoro::Task<Step>(const LoadSlot::Ticket&)>;

    enum class State {
        idle,     // not started, done or stopped
        running,  // checking
        resting,  // started while or since the screen is hidden; checks again when it shows
        gaveUp,   // kFailureLimit checks in a row failed; retry() starts again
    };

    // holder: the object the checks change, which owns the poll; changed: called after every
    // change of state but stop().
    GuardedPoll(QObject* holder, std::function<void()> changed);
    GuardedPoll(const GuardedPoll&) = delete;
    GuardedPoll& operator=(const GuardedPoll&) = delete;

    // Checks now and every interval until a check answers done, kFailureLimit checks in a row
    // failed, or the poll is stopped, started again or put to rest; the failures counted so far
    // are forgotten. Ends with how that run ended (a run that rests ends as overtaken).
    QCoro::Task<LoadSlot::PollEnd> start(std::chrono::milliseconds interval, Check check);
    // The screen was hidden or shown: a running poll rests (the check in flight changes nothing)
    // and checks again at once when the screen shows.
    void setScreenShown(bool shown);
    // After the poll gave up: starts it again with its failures forgotten.
    void retry();
    // Ends the poll; nothing is told.
    void stop();

    State state() const { return state_; }
    // Running or resting.
    bool active() const { return state_ == State::running || state_ == State::resting; }
    bool gaveUp() const { return state_ == State::gaveUp; }
    // The error of the last failed check while the poll has given up; "" otherwise.
    const QString& error() const { return error_; }

private:
    QCoro::Task<LoadSlot::PollEnd> run();
    QCoro::Task<bool> step(LoadSlot::Ticket ticket);
    void setState(State state);

    std::function<void()> changed_;
    std::chrono::milliseconds interval_{0};
    Check check_;
    State state_ = State::idle;
    bool hidden_ = false;
    int failures_ = 0;
    bool givingUp_ = false;
    QString error_;
    LoadSlot slot_;
};

} // namespace his
