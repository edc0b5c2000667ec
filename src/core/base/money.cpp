#include "core/base/money.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

#include "core/base/schema.h"

namespace his {
namespace {

constexpr std::int64_t kMinorPerUnit = 100;
constexpr std::int64_t kMaxUnits = std::numeric_limits<std::int64_t>::max() / kMinorPerUnit;

[[noreturn]] void moneyOutOfRange(std::string_view text) {
    throw MoneyError("amount within ±" + std::to_string(kMaxUnits) + " units", std::string(text));
}

bool moneyIsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// "-1234.05" for -123405 minor units and two decimals.
std::string moneyFixed(std::int64_t minor, int decimals) {
    const bool negative = minor < 0;
    // The magnitude of any minor amount fits: the smallest one is refused when it is made.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(minor) : static_cast<std::uint64_t>(minor);
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / kMinorPerUnit);
    if (decimals > 0) {
        const std::uint64_t cents = magnitude % kMinorPerUnit;
        out += '.';
        out += static_cast<char>('0' + cents / 10);
        if (decimals > 1) out += static_cast<char>('0' + cents % 10);
    }
    return out;
}

} // namespace

MoneyError::MoneyError(std::string expected, std::string actual)
    : std::runtime_error("expected " + expected + ", got " + actual), expected_(std::move(expected)),
      actual_(std::move(actual)) {}

Money Money::whole(std::int64_t units) {
    if (units > kMaxUnits || units < -kMaxUnits) moneyOutOfRange(std::to_string(units));
    Money m;
    m.minor_ = units * kMinorPerUnit;
    return m;
}

Money Money::fromMinorUnits(std::int64_t minor) {
    if (minor == std::numeric_limits<std::int64_t>::min()) moneyOutOfRange(std::to_string(minor));
    Money m;
    m.minor_ = minor;
    m.form_ = minor % kMinorPerUnit == 0 ? Form::integer : Form::decimal;
    return m;
}

// Sign, digits, optional fraction and (for decimals) an exponent, scaled to minor units without
// leaving integer arithmetic.
Money Money::fromDigits(std::string_view text, bool exponent, Form form) {
    const std::string_view original = text;
    while (!text.empty() && moneyIsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && moneyIsBlank(text.back())) text.remove_suffix(1);
    const auto notAnAmount = [&] { return MoneyError("amount", "\"" + std::string(original) + "\""); };

    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;  // integer and fraction digits together
    int fractionDigits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            if (point) ++fractionDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty()) throw notAnAmount();
    long long power = -fractionDigits;
    if (i < text.size() && exponent && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        const std::size_t start = i;
        long long e = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (e < 100000) e = e * 10 + (text[i] - '0');  // far beyond any amount either way
        if (i == start) throw notAnAmount();
        power += negativeExponent ? -e : e;
    }
    if (i != text.size()) throw notAnAmount();

    // The value is digits × 10^power; drop trailing zeros so that the decimals are what is left.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++power;
    }
    const std::size_t lead = digits.find_first_not_of('0');
    Money m;
    m.form_ = form;
    m.textDecimals_ = static_cast<std::uint8_t>(std::min(fractionDigits, kDecimals));
    if (lead == std::string::npos) return m;  // zero
    digits.erase(0, lead);

    const long long scale = power + kDecimals;
    if (scale < 0)
        throw MoneyError("amount with at most " + std::to_string(kDecimals) + " decimals",
                         std::string(original));
    std::int64_t minor = 0;
    for (char c : digits)
        if (__builtin_mul_overflow(minor, 10, &minor) || __builtin_add_overflow(minor, c - '0', &minor))
            moneyOutOfRange(original);
    for (long long k = 0; k < scale; ++k)
        if (__builtin_mul_overflow(minor, 10, &minor)) moneyOutOfRange(original);
    m.minor_ = negative ? -minor : minor;
    if (form == Form::integer && m.minor_ % kMinorPerUnit != 0) m.form_ = Form::decimal;
    return m;
}

Money Money::read(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_integer: return whole(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto units = value.get<std::uint64_t>();
        if (units > static_cast<std::uint64_t>(kMaxUnits)) moneyOutOfRange(std::to_string(units));
        return whole(static_cast<std::int64_t>(units));
    }
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        if (!std::isfinite(d)) throw MoneyError("amount", std::isnan(d) ? "NaN" : "Infinity");
        char buffer[32];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);  // shortest round trip
        return fromDigits(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), true, Form::decimal);
    }
    case Json::value_t::string: return parse(value.get_ref<const std::string&>());
    default: throw MoneyError("amount", jsonKindName(value));
    }
}

Money Money::parse(std::string_view text) { return fromDigits(text, false, Form::text); }

std::optional<Money> Money::tryParse(std::string_view text) {
    try {
        return parse(text);
    } catch (const MoneyError&) {
        return std::nullopt;
    }
}

bool Money::sameAs(double value) const {
    try {
        return read(Json(value)).minor_ == minor_;
    } catch (const MoneyError&) {
        return false;
    }
}

Json Money::toJson() const {
    switch (form_) {
    case Form::integer: return Json(minor_ / kMinorPerUnit);
    case Form::decimal: return realJson();
    case Form::text: return Json(text());
    }
    return Json();
}

Json Money::realJson() const {
    // Whole values exactly; otherwise one correctly rounded division, the double nearest the
    // decimal, which prints back as the same digits.
    if (minor_ % kMinorPerUnit == 0) return Json(static_cast<double>(minor_ / kMinorPerUnit));
    return Json(static_cast<double>(minor_) / static_cast<double>(kMinorPerUnit));
}

std::string Money::text() const {
    switch (form_) {
    case Form::integer: return moneyFixed(minor_, 0);
    case Form::decimal: return decimalText();
    case Form::text: return moneyFixed(minor_, textDecimals_);
    }
    return {};
}

std::string Money::decimalText() const {
    return moneyFixed(minor_, minor_ % 10 == 0 ? 1 : 2);
}

std::string Money::format(std::string_view currency, std::string_view symbol) const {
    std::int64_t units = minor_ / kMinorPerUnit;
    const std::int64_t rest = minor_ % kMinorPerUnit;  // the sign of minor_
    if (rest >= kMinorPerUnit / 2) ++units;
    if (rest <= -kMinorPerUnit / 2) --units;
    return groupThousands(std::to_string(units), symbol) + std::string(currency);
}

Money operator+(const Money& a, const Money& b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a.minor_, b.minor_, &sum)) moneyOutOfRange(a.text() + " + " + b.text());
    Money m = Money::fromMinorUnits(sum);
    if (a.form_ != Money::Form::integer || b.form_ != Money::Form::integer) m.form_ = Money::Form::decimal;
    return m;
}

Money operator-(const Money& a, const Money& b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a.minor_, b.minor_, &difference))
        moneyOutOfRange(a.text() + " - " + b.text());
    Money m = Money::fromMinorUnits(difference);
    if (a.form_ != Money::Form::integer || b.form_ != Money::Form::integer) m.form_ = Money::Form::decimal;
    return m;
}

void to_json(Json& out, const Money& money) { out = money.toJson(); }
void from_json(const Json& in, Money& money) { money = Money::read(in); }

std::ostream& operator<<(std::ostream& out, const Money& money) { return out << money.text(); }

std::string groupThousands(std::string_view digits, std::string_view symbol) {
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    std::string out = negative ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        out += digits[i];
        const std::size_t left = digits.size() - i - 1;
        if (left > 0 && left % 3 == 0) out += symbol;
    }
    return out;
}

} // namespace his
