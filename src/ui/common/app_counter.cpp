/*
 * Shows a running time in a label by adding one on each timer tick, with the timer created at the
 * first start and reused after a stop.
 */
#include "ui/common/app_counter.h"

#include <QTimer>

#include "ui/theme/theme.h"

namespace his {

namespace {
// One interval shared by all counters; a timer reads it when it starts, so a running one keeps its
// old pace.
int& counterTickMs() {
    static int ms = 1000;
    return ms;
}
} // namespace

void AppCounter::setTickMs(int ms) { counterTickMs() = ms; }

AppCounter::AppCounter(int seconds, bool stopped, QWidget* parent)
    : QLabel(parent), seconds_(seconds), stopped_(stopped), elapsed_(seconds) {
    setObjectName(QStringLiteral("appCounter"));
    setFont(theme::fontFor(theme::current(), theme::current().bodyMedium));
    const theme::Spacing& space = theme::current().space;
    setContentsMargins(space.xs, space.xxs, space.m, 0);
    setText(format(elapsed_));
    if (!stopped_) startTimer();
}

QString AppCounter::format(qint64 s) {
    // For 3725 this gives 1 hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds: "01:02:05".
    const qint64 hours = s / 3600, minutes = s / 60 - 60 * hours, secs = s - 60 * (s / 60);
    auto two = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return two(hours) + ':' + two(minutes) + ':' + two(secs);
}

bool AppCounter::running() const { return timer_ && timer_->isActive(); }

void AppCounter::startTimer() {
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &AppCounter::tick);
    }
    timer_->start(counterTickMs());
}

void AppCounter::tick() {
    ++elapsed_;
    setText(format(elapsed_));
}

void AppCounter::setSeconds(int seconds) {
    // Compared with the value last set, not the elapsed time, so passing the same value again does
    // not reset a running counter.
    if (seconds == seconds_) return;
    seconds_ = seconds;
    elapsed_ = seconds;
    setText(format(elapsed_));
}

void AppCounter::setStopped(bool stopped) {
    if (stopped == stopped_) return;
    stopped_ = stopped;
    if (stopped_) {
        if (timer_) timer_->stop();
    } else {
        startTimer();
    }
}

} // namespace his

#include "moc_app_counter.cpp"
