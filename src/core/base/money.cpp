/*
 * Reads, computes and writes money amounts as whole ten-thousandths of a unit ("held"), using
 * 128-bit integers for the steps between. JSON numbers and text come in through read and parse,
 * and fractional ones are scaled by fromDigits; sums and products go through ofHeld. These paths
 * check the range and then meet in fromHeld, which splits the value into its stored parts without
 * checking it again. Each amount also carries a form (integer, decimal or text) that decides how
 * toJson and text write it back.
 */
#include "core/base/money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::int64_t kMinorPerUnit = 100;
constexpr std::int64_t kRestPerMinor = 100;
constexpr __int128 kHeldPerUnit = __int128(kMinorPerUnit) * kRestPerMinor;
constexpr std::int64_t kMaxUnits = std::numeric_limits<std::int64_t>::max() / kMinorPerUnit;
// The largest amount in ten-thousandths: its hundredths, rounded or not, fit 64 bits.
constexpr __int128 kMaxHeld = __int128(std::numeric_limits<std::int64_t>::max()) * kRestPerMinor;
// Past this the digits of a number cannot be an amount (checked before each step).
constexpr __int128 kDigitsLimit = kMaxHeld * 10000;
// Millionths of a unit: the resolution of the float-noise rule.
constexpr int kMillionthDecimals = 6;
// 0.01 is 10000 millionths and one held step, 0.0001, is 100 of them.
constexpr __int128 kMillionthsPerHundredth = 10000;
constexpr __int128 kMillionthsPerHeld = 100;

// Being noreturn lets the operators and times end with this call and no return value.
[[noreturn]] void outOfRange(std::string_view text) {
    throw MoneyError("amount within ±" + std::to_string(kMaxUnits) + " units", std::string(text));
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

__int128 magnitudeOf(__int128 v) { return v < 0 ? -v : v; }

// Decimal digits of a non-negative value.
std::string digitsOf(__int128 v) {
    // The loop below writes nothing for zero, so zero needs its own answer.
    if (v == 0) return "0";
    std::string out;
    while (v > 0) {
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    }
    return out;
}

__int128 power10(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// `held` (ten-thousandths) rounded to `decimals` decimals, halves away from zero, in units of
// that many decimals.
__int128 roundedTo(__int128 held, int decimals) {
    // To two decimals the step is 100: 12350 (1.2350) gives (12350 + 50) / 100 = 124, and 12345
    // gives 123. The magnitude is rounded and the sign put back, because integer division cuts
    // toward zero and adding half a step to a negative value would round it the wrong way.
    const __int128 step = power10(Money::kHeldDecimals - decimals);
    const __int128 magnitude = magnitudeOf(held);
    const __int128 rounded = (magnitude + step / 2) / step;
    return held < 0 ? -rounded : rounded;
}

// The decimals an amount of ten-thousandths needs: 0 for a whole amount, up to four.
int decimalsNeeded(__int128 held) {
    // 12500 (1.25) loses two zeros and needs two decimals. Zero would go on dividing evenly, so
    // the test on decimals is what stops it, at none.
    int decimals = Money::kHeldDecimals;
    while (decimals > 0 && held % 10 == 0) {
        held /= 10;
        --decimals;
    }
    return decimals;
}

// "-1234.05" for -123405 and two decimals: `value` is in units of `decimals` decimals.
std::string fixed(__int128 value, int decimals) {
    const bool negative = value < 0;
    std::string digits = digitsOf(magnitudeOf(value));
    if (decimals > 0) {
        // Pads so that a digit stands before the point: 5 with two decimals becomes "005", then
        // "0.05".
        if (digits.size() <= std::size_t(decimals)) digits.insert(0, std::size_t(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - std::size_t(decimals), ".");
    }
    return negative ? "-" + digits : digits;
}

// `held` written exactly with at least `atLeast` decimals.
std::string heldText(__int128 held, int atLeast) {
    // The digits divided away are zeros, so nothing is lost: 12500 with at least one decimal needs
    // two and becomes 125, written "1.25".
    const int decimals = std::max(decimalsNeeded(held), atLeast);
    return fixed(held / power10(Money::kHeldDecimals - decimals), decimals);
}

} // namespace HIS_LOCAL
} // namespace

// The base class is initialised before the members, so the message is built while both strings
// still have their text.
MoneyError::MoneyError(std::string expected, std::string actual)
    : std::runtime_error("expected " + expected + ", got " + actual), expected_(std::move(expected)),
      actual_(std::move(actual)) {}

bool Money::inRange(__int128 held) { return HIS_LOCAL::magnitudeOf(held) <= HIS_LOCAL::kMaxHeld; }

Money Money::fromHeld(__int128 held, Form form) {
    Money m;
    // Division and remainder both cut toward zero, so the two parts never have opposite signs:
    // 123456 (12.3456) is stored as 1234 and 56, and -5 (-0.0005) as 0 and -5.
    m.minor_ = static_cast<std::int64_t>(held / HIS_LOCAL::kRestPerMinor);
    m.rest_ = static_cast<std::int8_t>(held % HIS_LOCAL::kRestPerMinor);
    // The integer form is kept only by whole amounts, which is what lets toJson divide without
    // losing anything.
    m.form_ = form == Form::integer && held % HIS_LOCAL::kHeldPerUnit != 0 ? Form::decimal : form;
    return m;
}

Money Money::whole(std::int64_t units) {
    if (units > HIS_LOCAL::kMaxUnits || units < -HIS_LOCAL::kMaxUnits) HIS_LOCAL::outOfRange(std::to_string(units));
    return fromHeld(__int128(units) * HIS_LOCAL::kHeldPerUnit, Form::integer);
}

Money Money::fromMinorUnits(std::int64_t minor) {
    const __int128 held = __int128(minor) * HIS_LOCAL::kRestPerMinor;
    // Only the lowest 64-bit value fails here, as its magnitude is one more than the highest.
    if (!inRange(held)) HIS_LOCAL::outOfRange(std::to_string(minor));
    // fromHeld settles the form: 1200 stays an integer (12), while 1250 becomes a decimal (12.5).
    return fromHeld(held, Form::integer);
}

// Sign, digits, optional fraction and (for decimals) an exponent, scaled without leaving integer
// arithmetic: the value to millionths, with a mark for any digit past them.
Money Money::fromDigits(std::string_view text, bool exponent, Form form) {
    // Kept for the error messages, since the blanks are trimmed off text.
    const std::string_view original = text;
    while (!text.empty() && HIS_LOCAL::isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && HIS_LOCAL::isBlank(text.back())) text.remove_suffix(1);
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
    // "5." and ".5" pass, as one digit on either side is enough; a lone point or sign does not.
    if (digits.empty()) throw notAnAmount();
    // "12.50" gives the digits "1250" and power -2; dropping the trailing zero below makes that
    // "125" and -1.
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
    // Whatever stopped the scan is refused here, such as a second point, or the "e" of "1e3" when
    // exponents are not allowed.
    if (i != text.size()) throw notAnAmount();

    // The value is digits × 10^power; trailing zeros say nothing of it.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++power;
    }
    const std::size_t lead = digits.find_first_not_of('0');
    // An all-zero number keeps one "0", so digits is never empty from here on.
    digits.erase(0, lead == std::string::npos ? digits.size() - 1 : lead);

    // In millionths: the digits that reach them, and whether any digit lies past them.
    const long long scale = power + HIS_LOCAL::kMillionthDecimals;
    // "1.2345678" has power -7 and so scale -1: seven of its eight digits are kept, giving 1234567
    // millionths, and the 8 sets beyond. When the scale is below minus the digit count, none are
    // kept.
    std::size_t kept = digits.size();
    if (scale < 0)
        kept = static_cast<std::size_t>(std::max<long long>(0, static_cast<long long>(digits.size()) + scale));
    const bool beyond = kept < digits.size() && digits.find_first_not_of('0', kept) != std::string::npos;
    __int128 millionths = 0;
    for (std::size_t k = 0; k < kept; ++k) {
        // The limit is a hundred times the largest amount in millionths, so a value past it is
        // surely out of range, and one at the limit can still be multiplied by ten within 128
        // bits.
        if (millionths > HIS_LOCAL::kDigitsLimit) HIS_LOCAL::outOfRange(original);
        millionths = millionths * 10 + (digits[k] - '0');
    }
    // Stopping at zero spares a zero with a huge exponent the long loop; any other value soon
    // meets the limit.
    for (long long k = 0; k < scale && millionths != 0; ++k) {
        if (millionths > HIS_LOCAL::kDigitsLimit) HIS_LOCAL::outOfRange(original);
        millionths *= 10;
    }

    // Up to four decimals the amount is exact. Past them, digits within a millionth of a
    // two-decimal amount are that amount (binary floating-point noise); the others are rounded
    // to four decimals, halves away from zero.
    __int128 held = 0;
    const __int128 belowHundredth = millionths % HIS_LOCAL::kMillionthsPerHundredth;
    if (!beyond && millionths % HIS_LOCAL::kMillionthsPerHeld == 0) {
        held = millionths / HIS_LOCAL::kMillionthsPerHeld;
    } else if (belowHundredth == 0 && beyond) {
        // 0.30000000000000004 keeps 300000 millionths with digits beyond, and is held as 3000
        // (0.3).
        held = millionths / HIS_LOCAL::kMillionthsPerHeld;
    } else if (belowHundredth == HIS_LOCAL::kMillionthsPerHundredth - 1 && beyond) {
        // 19.989999999999998 keeps 19989999 millionths; one more makes 19990000, held as 199900
        // (19.99).
        held = (millionths + 1) / HIS_LOCAL::kMillionthsPerHeld;
    } else {
        // 1.23456 is 1234560 millionths; adding 50 and dividing by 100 gives 12346 (1.2346).
        held = (millionths + HIS_LOCAL::kMillionthsPerHeld / 2) / HIS_LOCAL::kMillionthsPerHeld;
    }
    // The sign goes on after rounding, so halves move away from zero on both sides.
    if (negative) held = -held;
    if (!inRange(held)) HIS_LOCAL::outOfRange(original);

    Money m = fromHeld(held, form);
    // Text keeps the decimals it was written with, up to kDecimals, and more only if the amount
    // needs them: "12.50" is written back as "12.50", and "12.345" keeps its three.
    if (form == Form::text)
        m.textDecimals_ =
            static_cast<std::uint8_t>(std::max(HIS_LOCAL::decimalsNeeded(held), std::min(fractionDigits, kDecimals)));
    return m;
}

Money Money::read(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_integer: return whole(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto units = value.get<std::uint64_t>();
        // Compared while still unsigned, as the cast below could turn a huge value negative.
        if (units > static_cast<std::uint64_t>(HIS_LOCAL::kMaxUnits)) HIS_LOCAL::outOfRange(std::to_string(units));
        return whole(static_cast<std::int64_t>(units));
    }
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        if (!std::isfinite(d)) throw MoneyError("amount", std::isnan(d) ? "NaN" : "Infinity");
        char buffer[32];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);  // shortest round trip
        // Going through the shortest decimal text reads 0.1 as exactly one tenth, not as its
        // binary neighbour. That text may have an exponent (100000.0 prints as "1e+05"), so
        // exponents are allowed here.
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
        // The double takes the same road as a JSON number, so its float noise is removed before
        // comparing; NaN, infinity and values out of range equal no amount.
        return read(Json(value)) == *this;
    } catch (const MoneyError&) {
        return false;
    }
}

// Rounds what lies below a hundredth: 12.345 gives 1235. The range limit makes the result fit 64
// bits.
std::int64_t Money::minorUnits() const { return static_cast<std::int64_t>(HIS_LOCAL::roundedTo(held(), kDecimals)); }

Json Money::toJson() const {
    switch (form_) {
    case Form::integer: return Json(static_cast<std::int64_t>(held() / HIS_LOCAL::kHeldPerUnit));
    case Form::decimal: return realJson();
    case Form::text: return Json(text());
    }
    return Json();
}

Json Money::realJson() const {
    // Whole values exactly; otherwise one correctly rounded division, the double nearest the
    // decimal, which prints back as the same digits.
    const __int128 h = held();
    if (h % HIS_LOCAL::kHeldPerUnit == 0) return Json(static_cast<double>(h / HIS_LOCAL::kHeldPerUnit));
    return Json(static_cast<double>(h) / static_cast<double>(HIS_LOCAL::kHeldPerUnit));
}

std::string Money::text() const {
    switch (form_) {
    case Form::integer: return HIS_LOCAL::heldText(held(), 0);
    // At least one decimal, so a whole amount in this form reads "5.0" where the integer form
    // reads "5".
    case Form::decimal: return HIS_LOCAL::heldText(held(), 1);
    case Form::text: return HIS_LOCAL::heldText(held(), textDecimals_);
    }
    return {};
}

std::string Money::decimalText() const {
    const __int128 hundredths = HIS_LOCAL::roundedTo(held(), kDecimals);
    // One decimal when the second would be zero, otherwise two: 12.5 gives "12.5", 12 gives "12.0"
    // and 12.345 gives "12.35".
    if (hundredths % 10 == 0) return HIS_LOCAL::fixed(hundredths / 10, 1);
    return HIS_LOCAL::fixed(hundredths, kDecimals);
}

std::string Money::format(std::string_view currency, std::string_view symbol) const {
    // Shows whole units only, halves rounded away from zero: 1234567.5 with "," becomes
    // "1,234,568", and the currency follows with no space added.
    return groupThousands(HIS_LOCAL::fixed(HIS_LOCAL::roundedTo(held(), 0), 0), symbol) + std::string(currency);
}

// An empty result leaves the error to the caller, which can name both operands in it.
std::optional<Money> Money::ofHeld(__int128 held, bool integers) {
    if (!inRange(held)) return std::nullopt;
    return fromHeld(held, integers ? Form::integer : Form::decimal);
}

Money operator+(const Money& a, const Money& b) {
    const bool integers = a.form_ == Money::Form::integer && b.form_ == Money::Form::integer;
    // Two amounts in range cannot overflow 128 bits when added, so checking the sum afterwards is
    // enough. The result is an integer only if both sides are; otherwise it is a decimal, even for
    // two text amounts.
    if (const auto sum = Money::ofHeld(a.held() + b.held(), integers)) return *sum;
    HIS_LOCAL::outOfRange(a.text() + " + " + b.text());
}

Money operator-(const Money& a, const Money& b) {
    const bool integers = a.form_ == Money::Form::integer && b.form_ == Money::Form::integer;
    if (const auto difference = Money::ofHeld(a.held() - b.held(), integers)) return *difference;
    HIS_LOCAL::outOfRange(a.text() + " - " + b.text());
}

Money Money::times(std::int64_t factor) const {
    __int128 held = 0;
    // Unlike a sum, a product of an amount and a 64-bit factor can pass 128 bits, so the overflow
    // is tested before the range.
    if (!__builtin_mul_overflow(this->held(), __int128(factor), &held))
        if (const auto product = ofHeld(held, form_ == Form::integer)) return *product;
    HIS_LOCAL::outOfRange(text() + " × " + std::to_string(factor));
}

// nlohmann::json finds this pair by argument lookup when it converts a Money to or from JSON.
void to_json(Json& out, const Money& money) { out = money.toJson(); }
void from_json(const Json& in, Money& money) { money = Money::read(in); }

std::ostream& operator<<(std::ostream& out, const Money& money) { return out << money.text(); }

std::string groupThousands(std::string_view digits, std::string_view symbol) {
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    std::string out = negative ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        out += digits[i];
        // The separator goes in where a multiple of three digits is left: "-1234567" with ","
        // gives "-1,234,567". Each character after the sign counts as a digit, so the input has to
        // be a whole number.
        const std::size_t left = digits.size() - i - 1;
        if (left > 0 && left % 3 == 0) out += symbol;
    }
    return out;
}

} // namespace his
