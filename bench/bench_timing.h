#pragma once

// Best-of timings for the ratio benches, which measure a piece and its baseline in one run.

#include <algorithm>
#include <chrono>
#include <utility>

namespace his::bench {

inline double secondsOf(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of `rounds` runs, in seconds.
template <class Work> double bestSeconds(Work work, int rounds) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) best = std::min(best, secondsOf(work));
    return best;
}

// The two run in turn `rounds` times, so a busy machine slows both alike; the fastest of each.
template <class First, class Second> std::pair<double, double> bestAlternating(First first, Second second, int rounds) {
    double a = 1e300, b = 1e300;
    for (int r = 0; r < rounds; ++r) {
        a = std::min(a, secondsOf(first));
        b = std::min(b, secondsOf(second));
    }
    return {a, b};
}

} // namespace his::bench
