#include "core/emr/emr_counter_state.h"

#include <chrono>

#include "core/emr/emr_provider.h"

namespace his {

EmrCounterState::EmrCounterState(EmrProvider& record, QObject* parent)
    : QObject(parent), record_(&record), visitId_(record.visitId()), tick_(this) {
    // A visit that is not under way counts from its stored duration: the time since its start
    // would also count the time it was held or after it ended.
    seconds_ = record.visitStatus() == VisitStatus::InProgress ? record.getEncounterSeconds() : record.storedSeconds();
    tick_.setSingleShot(false);
    tick_.setInterval(std::chrono::seconds(1));
    connect(&tick_, &DelayTimer::timeout, this, &EmrCounterState::onTick);
    restart();
}

EmrCounterState::~EmrCounterState() {
    tick_.stop();
    // Only a counter that ran has anything new to store.
    if (ran_ && !visitId_.empty()) EmrProvider::saveDuration(visitId_, seconds_);
}

void EmrCounterState::restart() {
    if (!record_ || record_->visitStatus() != VisitStatus::InProgress) return;
    tick_.start();
}

void EmrCounterState::onTick() {
    ++seconds_;
    ran_ = true;
    if (record_) record_->setDuration(seconds_);
    emit changed();
}

QString EmrCounterState::format(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const auto two = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60);
}

} // namespace his

#include "moc_emr_counter_state.cpp"
