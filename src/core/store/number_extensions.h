#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace his {

class Money;

namespace CurrencyFormatting {
// Rounded to a whole number (halves away from zero), groups of three digits separated by
// `symbol`, `currency` directly after: toCurrency(1234567.5, "₮") is "1,234,568₮". A value that
// is not finite gives "".
std::string toCurrency(const Money& amount, std::string_view currency = {}, std::string_view symbol = ",");
std::string toCurrency(double amount, std::string_view currency = {}, std::string_view symbol = ",");
std::string toCurrency(std::int64_t amount, std::string_view currency = {}, std::string_view symbol = ",");
inline std::string toCurrency(int amount, std::string_view currency = {}, std::string_view symbol = ",") {
    return toCurrency(static_cast<std::int64_t>(amount), currency, symbol);
}
} // namespace CurrencyFormatting

namespace StringToFormattedCurrency {
// The text read as a decimal number (0 when it is not one), formatted as above.
std::string toCurrency(std::string_view text, std::string_view currency = {}, std::string_view symbol = ",");
} // namespace StringToFormattedCurrency

namespace DurationExt {
// "1 day 2 hours 0 minutes 5 seconds " with the unit names translated in the plural form of each
// count ("day.one", "day.other", ...; the plain "day", "hour", "minute", "second" where a form is
// missing); "" under one second or when negative.
std::string getWithLabel(std::chrono::microseconds duration);
} // namespace DurationExt

} // namespace his
