#pragma once

// Arithmetic on numbers that come from outside (replies, stored values, typed text): a result
// that does not fit is reported instead of wrapping.

#include <cstdint>
#include <limits>
#include <optional>

namespace his::checked {

inline std::optional<std::int64_t> add(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (__builtin_add_overflow(a, b, &out)) return std::nullopt;
    return out;
}

inline std::optional<std::int64_t> sub(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (__builtin_sub_overflow(a, b, &out)) return std::nullopt;
    return out;
}

inline std::optional<std::int64_t> mul(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (__builtin_mul_overflow(a, b, &out)) return std::nullopt;
    return out;
}

// a - b, held at the ends of the range when it does not fit.
inline std::int64_t clampedSub(std::int64_t a, std::int64_t b) {
    if (const auto d = sub(a, b)) return *d;
    return a < b ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

} // namespace his::checked
