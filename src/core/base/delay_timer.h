#pragma once

// A timer for the delays of views and holders (debounces, counters) whose time tests can step:
// while a ManualTimers is alive, timers made then run on its stepped time and never wait.

#include <chrono>
#include <vector>

#include <QObject>

class QTimer;

namespace his {

class ManualTimers;

class DelayTimer : public QObject {
    Q_OBJECT
public:
    explicit DelayTimer(QObject* parent = nullptr);
    ~DelayTimer() override;

    void setSingleShot(bool singleShot) { singleShot_ = singleShot; }
    bool isSingleShot() const { return singleShot_; }
    void setInterval(std::chrono::milliseconds interval) { interval_ = interval; }
    std::chrono::milliseconds interval() const { return interval_; }
    // (Re)starts: the first timeout comes one interval from now.
    void start();
    void start(std::chrono::milliseconds interval);
    void stop();
    bool isActive() const;

signals:
    void timeout();

private:
    friend class ManualTimers;
    bool singleShot_ = true;
    std::chrono::milliseconds interval_{0};
    QTimer* real_ = nullptr;
    ManualTimers* manual_ = nullptr;
    bool manualActive_ = false;
    std::chrono::milliseconds due_{0};
};

// Stepped time for the timers made while it lives (one at a time; tests only).
class ManualTimers {
public:
    ManualTimers();
    ~ManualTimers();
    ManualTimers(const ManualTimers&) = delete;
    ManualTimers& operator=(const ManualTimers&) = delete;

    // Moves time on, firing every timer that falls due, in order of their due times.
    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds now() const { return now_; }
    // Timers that are running.
    int active() const;

private:
    friend class DelayTimer;
    static ManualTimers* current();
    std::chrono::milliseconds now_{0};
    std::vector<DelayTimer*> timers_;
};

} // namespace his
