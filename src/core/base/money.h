#pragma once

// Amounts of money, exact in ten-thousandths of a tugrik: the currency's two decimals and two more,
// for the unit prices the ERP keeps to four. Amounts are never added or compared in binary
// floating point.

#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/base/json.h"

namespace his {

// A value that is not an amount: not a number, or too large.
// The field tables turn it into a RecordReadError naming the record and the key.
class MoneyError : public std::runtime_error {
public:
    MoneyError(std::string expected, std::string actual);
    const std::string& expected() const { return expected_; }
    const std::string& actual() const { return actual_; }

private:
    std::string expected_, actual_;
};

class Money {
public:
    static constexpr int kDecimals = 2;      // the tugrik's hundredths (möngö)
    static constexpr int kHeldDecimals = 4;  // what an amount keeps

    // Zero, written as the integer 0.
    Money() = default;
    // Whole units, written as an integer. Throws MoneyError when out of range.
    static Money whole(std::int64_t units);
    // Hundredths; written as an integer when whole, else as a decimal.
    static Money fromMinorUnits(std::int64_t minor);
    // A JSON number or a numeric text, read exactly through its shortest round-trip digits, so
    // 0.1 is ten hundredths and 12.345 keeps its third decimal. Digits within one millionth of a
    // two-decimal amount are binary floating-point noise and read as that amount
    // (0.30000000000000004 is 0.30); digits past the fourth decimal are rounded to four, halves
    // away from zero. Throws MoneyError for anything else and for amounts beyond the range.
    static Money read(const Json& value);
    // Decimal text: blanks around, an optional sign, digits with an optional fraction ("-12500.50").
    // Read and refused as read does.
    static Money parse(std::string_view text);
    // As parse, nothing instead of an error.
    static std::optional<Money> tryParse(std::string_view text);

    // The amount in the currency's hundredths, halves away from zero: what a card terminal
    // charges.
    std::int64_t minorUnits() const;
    bool isZero() const { return minor_ == 0 && rest_ == 0; }
    // No decimal past the currency's two.
    bool fitsCurrency() const { return rest_ == 0; }

    // Written back as it came: an integer as an integer, a decimal as a decimal number of the same
    // value, a text as text with the decimals it had (at least as many as the amount needs).
    Json toJson() const;
    // Always a JSON real, whatever form it came in: 15000 gives 15000.0.
    Json realJson() const;
    // The number's text form, exact: an integer as plain digits, a decimal with at least one
    // fraction digit ("70000.5", "15000.0", "12.345"); a text as it was read, without its blanks
    // and plus sign.
    std::string text() const;
    // As shown with the currency's two decimals (halves away from zero), always with a fraction:
    // "15000.0", "70000.5", "0.25", "12.35" for 12.345.
    std::string decimalText() const;
    // The system's money text: rounded to a whole number (halves away from zero), groups of three
    // digits separated by `symbol`, `currency` right after: "12,500₮".
    std::string format(std::string_view currency = "₮", std::string_view symbol = ",") const;

    // Exact; throw MoneyError instead of wrapping around. The result is an integer when both are.
    friend Money operator+(const Money& a, const Money& b);
    friend Money operator-(const Money& a, const Money& b);
    Money& operator+=(const Money& other) { return *this = *this + other; }
    Money& operator-=(const Money& other) { return *this = *this - other; }
    // The amount `factor` times (a unit price by its quantity), exact; an integer stays one.
    // Throws MoneyError instead of wrapping around.
    Money times(std::int64_t factor) const;

    // Compared by value: 15000 equals 15000.0.
    friend bool operator==(const Money& a, const Money& b) { return a.minor_ == b.minor_ && a.rest_ == b.rest_; }
    friend std::strong_ordering operator<=>(const Money& a, const Money& b) {
        if (const auto order = a.minor_ <=> b.minor_; order != 0) return order;
        return a.rest_ <=> b.rest_;
    }
    // The amount a decimal number reads as (Money::read): 15000.5 is 1500050 hundredths. A double
    // that is no amount equals nothing.
    template <std::same_as<double> D> friend bool operator==(const Money& a, D b) { return a.sameAs(b); }

private:
    enum class Form : std::uint8_t { integer, decimal, text };
    static Money fromDigits(std::string_view text, bool exponent, Form form);
    static bool inRange(__int128 held);
    // From ten-thousandths in range; an integer form only for a whole amount.
    static Money fromHeld(__int128 held, Form form);
    // A sum, difference or product; nothing when out of range.
    static std::optional<Money> ofHeld(__int128 held, bool integers);
    __int128 held() const { return __int128(minor_) * 100 + rest_; }
    bool sameAs(double value) const;

    // The amount is minor_ hundredths and rest_ ten-thousandths, both with its sign, so that
    // hundredths compare first and the range of the hundredths is that of 64 bits.
    std::int64_t minor_ = 0;
    std::int8_t rest_ = 0;  // -99 ... 99
    Form form_ = Form::integer;
    std::uint8_t textDecimals_ = 0;  // fraction digits of a text
};

// nlohmann conversions: Json(money) writes toJson, json.get<Money>() reads as Money::read.
void to_json(Json& out, const Money& money);
void from_json(const Json& in, Money& money);

std::ostream& operator<<(std::ostream& out, const Money& money);

// Inserts `symbol` between groups of three digits of a whole number's text ("-1234567" gives
// "-1,234,567"): the grouping of every money text.
std::string groupThousands(std::string_view digits, std::string_view symbol);

} // namespace his
