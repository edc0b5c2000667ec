/*
 * Turns amounts into grouped currency text and durations into labelled units. Text amounts are
 * parsed first and then take the integer or the floating-point path, so whole numbers keep all
 * their digits. Duration labels go through the extension hooks for both the language and the unit
 * names, so a replaced translator changes them too.
 */
#include "core/store/number_extensions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/base/money.h"
#include "core/store/hooks.h"
#include "core/store/translator.h"

namespace his {
namespace {

// The unit in the plural form the interface language gives the value ("hour.one", "hour.other"),
// else the unit's own text.
void numberAppendUnit(std::string& out, long long value, std::string_view key) {
    const std::string form = std::string(key) +
                             pluralSuffix(QString::fromStdString(ExtensionHooks::language()), value);
    std::string unit = ExtensionHooks::translate(form);
    // A translation equal to its key counts as missing, which is what selects the plain unit name.
    if (unit == form) unit = ExtensionHooks::translate(key);
    out += std::to_string(value);
    out += ' ';
    out += unit;
    out += ' ';
}

} // namespace

namespace CurrencyFormatting {

std::string toCurrency(const Money& amount, std::string_view currency, std::string_view symbol) {
    return amount.format(currency, symbol);
}

std::string toCurrency(std::int64_t amount, std::string_view currency, std::string_view symbol) {
    // Formatted straight from the integer: a double could not hold every value above 2^53 exactly.
    return groupThousands(std::to_string(amount), symbol) + std::string(currency);
}

std::string toCurrency(double amount, std::string_view currency, std::string_view symbol) {
    if (!std::isfinite(amount)) return {};
    const double rounded = std::round(amount);  // halves away from zero
    // Catches negative zero as well: -0.4 rounds to -0, which "%.0f" would print as "-0".
    if (rounded == 0) return "0" + std::string(currency);
    // The largest double has 309 digits before the point, so sign and terminator fit too.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
    return groupThousands(buffer, symbol) + std::string(currency);
}

} // namespace CurrencyFormatting

namespace StringToFormattedCurrency {

std::string toCurrency(std::string_view text, std::string_view currency, std::string_view symbol) {
    std::string_view t = text;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    // std::from_chars does not accept a leading plus sign.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::int64_t whole = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), whole);
    // The integer counts only when it used the whole text. "1234.5" stops at the point, is read
    // again as a double and rounds to 1,235.
    if (!t.empty() && ec == std::errc() && p == t.data() + t.size())
        return CurrencyFormatting::toCurrency(whole, currency, symbol);
    double value = 0;
    auto [q, ec2] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    // Trailing characters or an out-of-range number make the whole text 0: "12abc" does not become
    // 12.
    if (t.empty() || ec2 != std::errc() || q != t.data() + t.size()) value = 0;
    return CurrencyFormatting::toCurrency(value, currency, symbol);
}

} // namespace StringToFormattedCurrency

namespace DurationExt {

std::string getWithLabel(std::chrono::microseconds duration) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    if (seconds < 1) return {};
    const long long minutes = seconds / 60;
    const long long hours = minutes / 60;
    const long long days = hours / 24;
    std::string out;
    // The tests look at the totals and the output at the remainders, so units below the largest
    // one appear even when zero. 86405 seconds give 1440 minutes, 24 hours and 1 day, shown as 1
    // day, 0 hours, 0 minutes and 5 seconds.
    if (days > 0) numberAppendUnit(out, days, "day");
    if (hours > 0) numberAppendUnit(out, hours % 24, "hour");
    if (minutes > 0) numberAppendUnit(out, minutes % 60, "minute");
    numberAppendUnit(out, seconds % 60, "second");
    return out;
}

} // namespace DurationExt

} // namespace his
