/*
 * Gives the current time from a replaceable source, or from the system clock in microseconds while
 * that source is empty.
 */
#include "core/base/clock.h"

#include <chrono>

namespace his {
namespace {
// Built on first use, so static initializers elsewhere can call it.
std::function<DateTime()>& clockSource() {
    static std::function<DateTime()> source;
    return source;
}
} // namespace

DateTime Clock::now() {
    if (const auto& source = clockSource()) return source();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return DateTime::fromEpochMicros(micros, false);
}

void Clock::set(std::function<DateTime()> source) { clockSource() = std::move(source); }

} // namespace his
