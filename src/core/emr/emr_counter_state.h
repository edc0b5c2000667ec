#pragma once

// The encounter counter of the record header: how long the consultation has run. It starts from
// the record's encounter seconds, ticks once a second only while the visit is "IN_PROGRESS",
// copies every tick into the record state's duration and stores the count when it goes away.

#include <cstdint>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/base/delay_timer.h"

namespace his {

class EmrProvider;

class EmrCounterState : public QObject {
    Q_OBJECT
public:
    // From this many seconds on the count shows as an alert.
    static constexpr std::int64_t kAlertSeconds = 1000000;

    explicit EmrCounterState(EmrProvider& record, QObject* parent = nullptr);
    // Stops the timer and stores the count when the counter ran.
    ~EmrCounterState() override;

    std::int64_t seconds() const { return seconds_; }
    bool isRunning() const { return tick_.isActive(); }
    bool isAlert() const { return seconds_ >= kAlertSeconds; }
    QString text() const { return format(seconds_); }

    // The record's inputs changed: (re)starts the timer while the visit is "IN_PROGRESS".
    void restart();

    // "HH:MM:SS", each part at least two digits, hours unbounded.
    static QString format(std::int64_t seconds);

signals:
    void changed();

private:
    void onTick();

    QPointer<EmrProvider> record_;
    std::string visitId_;
    std::int64_t seconds_ = 0;
    bool ran_ = false;
    DelayTimer tick_;
};

} // namespace his
