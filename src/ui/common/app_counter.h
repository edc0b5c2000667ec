#pragma once

#include <QLabel>

class QTimer;

namespace his {

// The running elapsed time "HH:mm:ss" (hours not wrapped). It counts one-second ticks and does
// not read the clock.
class AppCounter : public QLabel {
    Q_OBJECT
public:
    explicit AppCounter(int seconds = 0, bool stopped = false, QWidget* parent = nullptr);

    // A different value resets the elapsed time (the timer keeps running).
    void setSeconds(int seconds);
    void setStopped(bool stopped);
    qint64 elapsedSeconds() const { return elapsed_; }
    bool running() const;

    static QString format(qint64 seconds);
    // The tick interval (1000 ms; tests shorten it).
    static void setTickMs(int ms);

private:
    void tick();
    void startTimer();

    int seconds_;
    bool stopped_;
    qint64 elapsed_;
    QTimer* timer_ = nullptr;
};

} // namespace his
