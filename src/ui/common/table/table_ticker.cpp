/*
 * Hands out one shared one-second timer: acquire returns the living ticker or makes one, and as
 * only a weak_ptr is kept here, it ends with its last holder.
 */
#include "ui/common/table/table_ticker.h"

#include <chrono>

#include "core/base/delay_timer.h"

namespace his {

std::shared_ptr<TableTicker> TableTicker::acquire() {
    static std::weak_ptr<TableTicker> shared;
    if (auto running = shared.lock()) return running;
    // std::make_shared cannot reach the private constructor.
    std::shared_ptr<TableTicker> made(new TableTicker());
    shared = made;
    return made;
}

TableTicker::TableTicker() : timer_(new DelayTimer(this)) {
    timer_->setSingleShot(false);
    timer_->setInterval(std::chrono::seconds(1));
    connect(timer_, &DelayTimer::timeout, this, [this] {
        ++ticks_;
        emit ticked();
    });
    timer_->start();
}

TableTicker::~TableTicker() = default;

} // namespace his

#include "moc_table_ticker.cpp"
