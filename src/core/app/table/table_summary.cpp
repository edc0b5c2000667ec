/*
 * Computes the summary text of a table column from its cell values. The first value picks the
 * path: a number leads to a numeric summary, a date-time text to the mean moment, anything else to
 * an empty text. Currency columns are first added up exactly as Money, and fall back to floating
 * point when a value or the total does not fit. The helpers share no state, but the averages
 * divide by the number of values, so the empty list is turned away before they are called.
 */
#include "core/app/table/table_summary.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include <QString>

#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/store/number_extensions.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kCurrency = "₮";

// A value read as a number: JSON numbers as they are, texts by their content; none otherwise.
std::optional<double> numberOf(const Json& value) {
    // " 12.50 " reads as 12.5. Flags, null, lists and texts such as "1,234" give none.
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    bool ok = false;
    const double read = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(read) : std::nullopt;
}

// A value read as an exact amount; none when it is not one (or not a number at all).
std::optional<Money> amountOf(const Json& value) {
    if (value.is_number()) {
        try {
            return Money::read(value);
        } catch (const MoneyError&) {
            // An amount Money cannot hold becomes none, which lets moneySummary tell it apart from
            // a value that is no number.
            return std::nullopt;
        }
    }
    if (value.is_string()) return Money::tryParse(value.get<std::string>());
    return std::nullopt;
}

std::string numberText(double value) {
    if (value == double(static_cast<long long>(value)) && value > -9.0e18 && value < 9.0e18)
        return std::to_string(static_cast<long long>(value));
    // to_chars writes the shortest text that reads back as the same double, such as "12.5". It
    // adds no terminating zero, so the string is built from the two ends.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Values that are not numbers count as 0 and still count as rows: 5, "x" and 8 give sum 13, avg
// "4.33" and min 0. An unrecognised function name gives the sum. The list must not be empty, as
// avg divides by its size.
std::string numericSummary(const std::vector<Json>& values, std::string_view function) {
    if (function == "count") return std::to_string(values.size());
    double total = 0;
    double largest = 0;
    double smallest = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double number = numberOf(values[i]).value_or(0);
        total += number;
        // The first value seeds both extremes; starting from 0 would give 0 as the max of -5 and
        // -3.
        largest = i == 0 ? number : std::max(largest, number);
        smallest = i == 0 ? number : std::min(smallest, number);
    }
    if (function == "avg") return QString::number(total / double(values.size()), 'f', 2).toStdString();
    if (function == "max") return numberText(largest);
    if (function == "min") return numberText(smallest);
    return numberText(total);
}

// The mean of an amount over n rows in whole units, halves away from zero, without a float.
std::int64_t roundedMean(const Money& total, std::size_t n) {
    // Minor units are hundredths, so the divisor is 100 * n, and adding half of it before dividing
    // rounds halves up. For 5.00 over 2 rows: minor 500, scale 200, magnitude 1200, and 1200 / 400
    // = 3. The sign is taken off first and put back last, so -5.00 gives -3.
    const __int128 scale = __int128(100) * __int128(n);
    const __int128 minor = total.minorUnits();
    const __int128 magnitude = (minor < 0 ? -minor : minor) * 2 + scale;
    const __int128 whole = magnitude / (scale * 2);
    return static_cast<std::int64_t>(minor < 0 ? -whole : whole);
}

// Money columns add and compare exactly; none when a value is a number but no amount (beyond the
// amounts' range) or the total leaves that range.
std::optional<std::string> moneySummary(const std::vector<Json>& values, std::string_view function) {
    using CurrencyFormatting::toCurrency;
    if (function == "count") return toCurrency(static_cast<std::int64_t>(values.size()), kCurrency);
    Money total;
    Money largest;
    Money smallest;
    try {
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::optional<Money> amount = amountOf(values[i]);
            // A number that is no amount gives up the exact path for the whole column, whereas
            // null or a text without a number counts as a zero amount.
            if (!amount && numberOf(values[i])) return std::nullopt;
            const Money value = amount.value_or(Money());
            total += value;
            largest = i == 0 ? value : std::max(largest, value);
            smallest = i == 0 ? value : std::min(smallest, value);
        }
    } catch (const MoneyError&) {
        // None here sends the caller to the floating-point summary.
        return std::nullopt;
    }
    if (function == "avg") return toCurrency(roundedMean(total, values.size()), kCurrency);
    if (function == "max") return toCurrency(largest, kCurrency);
    if (function == "min") return toCurrency(smallest, kCurrency);
    return toCurrency(total, kCurrency);
}

std::optional<DateTime> dateTimeOf(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return DateTime::parseIsoToLocal(value.get<std::string>());
}

// The mean moment of the values that are date-times, measured from 1970-01-01 00:00 local time.
std::string meanMoment(const std::vector<Json>& values) {
    const std::int64_t origin = DateTime::local(1970, 1, 1).toEpochMicros();
    // Present-day moments lie about 1.7e15 microseconds from the origin, so a 64-bit sum would
    // overflow after some 5,400 rows.
    __int128 total = 0;
    long long counted = 0;
    for (const auto& value : values) {
        const auto moment = dateTimeOf(value);
        // Unlike in the numeric summaries, a value that does not parse is left out of the count as
        // well: 10:00, null and 14:00 on one day give 12:00.
        if (!moment) continue;
        total += __int128(moment->toEpochMicros()) - origin;
        ++counted;
    }
    if (counted == 0) return {};
    const auto mean = static_cast<std::int64_t>(total / counted);
    return DateTime::fromEpochMicros(origin).addMicros(mean).toPlainString();
}

} // namespace HIS_LOCAL
} // namespace

namespace TableSummary {

// The values sent are the names that numericSummary and moneySummary compare with. "sum" has no
// branch there; it is what remains when no other name matches.
std::vector<DropdownItem> functions() {
    return {
        DropdownItem(translate("Sum"), QStringLiteral("sum")),
        DropdownItem(translate("Average"), QStringLiteral("avg")),
        DropdownItem(translate("Count"), QStringLiteral("count")),
        DropdownItem(translate("Max"), QStringLiteral("max")),
        DropdownItem(translate("Min"), QStringLiteral("min")),
    };
}

std::string initialFunction(const AppTableColumnMeta& column) {
    if (!column.summary) return "sum";
    switch (*column.summary) {
    case TableSummaryFunction::avg: return "avg";
    case TableSummaryFunction::max: return "max";
    // Leaves the switch for the shared "sum" below, where any value without a case of its own also
    // ends up.
    case TableSummaryFunction::sum: break;
    }
    return "sum";
}

std::string value(const std::vector<Json>& values, std::string_view function, EnumTableColumnType kind) {
    if (values.empty()) return {};
    const Json& first = values.front();
    if (first.is_number()) {
        if (kind == EnumTableColumnType::currency) {
            // The exact result wins; otherwise the double summary's text is formatted as currency,
            // so the cell still shows a figure.
            if (auto exact = HIS_LOCAL::moneySummary(values, function)) return *exact;
            return StringToFormattedCurrency::toCurrency(HIS_LOCAL::numericSummary(values, function), HIS_LOCAL::kCurrency);
        }
        return HIS_LOCAL::numericSummary(values, function);
    }
    // From here `function` plays no part: a column of date-times gets its mean whichever one is
    // chosen.
    if (!HIS_LOCAL::dateTimeOf(first)) return {};
    // A moment stays a moment, also in a money column.
    return HIS_LOCAL::meanMoment(values);
}

} // namespace TableSummary

} // namespace his
