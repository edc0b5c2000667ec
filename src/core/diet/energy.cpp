/*
 * Turns measurement texts into the energy figures shown on screen. The whole numbers that
 * readWhole accepts are of the type bmr takes, tee scales a metabolic rate by the stress
 * coefficient, and oneDecimal makes the text. No state is kept between calls; an unknown gender
 * gives an empty result, an unknown stress option a total of zero.
 */
#include "core/diet/energy.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

namespace his::energy {

std::optional<double> bmr(std::string_view gender, std::int64_t weight, std::int64_t height, std::int64_t age) {
    const double w = static_cast<double>(weight);
    const double h = static_cast<double>(height);
    const double a = static_cast<double>(age);
    // Weight 70, height 175, age 30: 962.5 + 66.5 + 875.525 - 202.5 = 1702.025, which oneDecimal
    // writes as "1702.0".
    if (gender == "1") return w * 13.75 + 66.5 + h * 5.003 - a * 6.75;
    if (gender == "2") return w * 9.563 + 655.1 + h * 1.85 - a * 4.676;
    return std::nullopt;
}

double stressCoefficient(std::string_view stressOption) {
    static constexpr std::array<std::pair<std::string_view, double>, 6> coefficients{{
        {"1", 1.2}, {"2", 1.3}, {"3", 1.4}, {"4", 1.5}, {"5", 1.8}, {"6", 2.0}}};
    for (const auto& [option, coefficient] : coefficients)
        if (option == stressOption) return coefficient;
    return 0.0;
}

double tee(std::string_view stressOption, double bmr) { return stressCoefficient(stressOption) * bmr; }

std::string oneDecimal(double value) {
    // Adding zero turns a negative zero (0.0 times a negative BMR) into "0.0".
    const double shown = value + 0.0;
    // The largest finite double has 309 digits before the point, so sign, point, decimal and
    // terminator still fit.
    std::array<char, 512> text{};
    const int length = std::snprintf(text.data(), text.size(), "%.1f", shown);
    if (length < 0 || length >= static_cast<int>(text.size())) return "0.0";
    return std::string(text.data(), static_cast<std::size_t>(length));
}

std::optional<std::int64_t> readWhole(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // from_chars would accept a leading minus, so signs are refused here; a number too large is
    // caught by its error.
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace his::energy
