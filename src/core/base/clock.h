#pragma once

#include <functional>

#include "core/base/date_time.h"

namespace his {

// The one source of "now" and "today". Tests replace it with a fixed or stepping clock.
class Clock {
public:
    static DateTime now();
    static DateTime today() { return now().startOfDay(); }
    // Replaces the clock; an empty function restores the system clock.
    static void set(std::function<DateTime()> source);
};

// Fixes the clock for the lifetime of a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(DateTime fixed) { Clock::set([fixed] { return fixed; }); }
    explicit ScopedClock(std::function<DateTime()> source) { Clock::set(std::move(source)); }
    ~ScopedClock() { Clock::set({}); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace his
