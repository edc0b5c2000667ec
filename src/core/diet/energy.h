#pragma once

// The Harris-Benedict energy figures of the diet room's calculator: the basal metabolic rate from
// weight (kg), height (cm), age (years) and gender, and the total energy expenditure from a stress
// option and a BMR. Results are shown with exactly one decimal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace his::energy {

// Gender "1" (male) and "2" (female); none for "3" (other) or any other value.
std::optional<double> bmr(std::string_view gender, std::int64_t weight, std::int64_t height, std::int64_t age);
// The coefficient of a stress option "1".."6" (1.2, 1.3, 1.4, 1.5, 1.8, 2.0); 0.0 for none.
double stressCoefficient(std::string_view stressOption);
double tee(std::string_view stressOption, double bmr);
// The value rounded to the nearest tenth, written with exactly one decimal ("1702.0").
std::string oneDecimal(double value);
// A measurement text read as a decimal whole number; none when it is empty, holds anything but
// digits or does not fit.
std::optional<std::int64_t> readWhole(std::string_view text);

} // namespace his::energy
