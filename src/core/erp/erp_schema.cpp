/*
 * Reads ERP maps into typed rows through tables of keys, and writes such rows back as maps. Each
 * key has a form, by which decode turns the sent value into an ErpValue or points at the value it
 * refuses. A table works out once, when built, what each key reads as when absent; a row then
 * holds the values that were given, sorted by row number, and points to the table's list for the
 * rest. So the table must outlive its rows and stay in place. ErpValues gives typed access to a
 * row by number, with none or an empty list when the kind differs.
 */
#include "core/erp/erp_schema.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/base/json_text.h"
#include "core/base/schema.h"
#include "core/base/string_extensions.h"
#include "core/erp/odoo_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Kept apart because callers treat them differently: a text that is no number may count as 0,
// while a number too large is refused even by lenient readers.
enum class NumberRead { ok, notNumber, outOfRange };

// Independent of the locale and defined for negative chars, unlike std::isspace given a plain
// char.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Setting bit 0x20 folds "N" (0x4E) to "n" (0x6E) and leaves "(" (0x28) as it is, so `lower` has
// to be given in lower case.
bool sameLetters(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] | 0x20) != lower[i]) return false;
    return true;
}

// Sign, digits with an optional fraction and exponent, blanks around; truncated toward zero
// exactly, from the digits rather than through a double.
NumberRead readInteger(std::string_view t, std::int64_t& out) {
    while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
    // The sign is taken off before the words are compared, so "-inf" is recognised as well.
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // These words name numbers no integer can hold. As outOfRange they are refused; as notNumber a
    // lenient reader would turn them into 0.
    if (sameLetters(t, "nan") || sameLetters(t, "inf") || sameLetters(t, "infinity") ||
        (t.size() > 3 && sameLetters(t.substr(0, 4), "nan(")))
        return NumberRead::outOfRange;
    std::size_t i = 0;
    const std::size_t intStart = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    const std::string_view whole = t.substr(intStart, i - intStart);
    std::string_view fraction;
    if (i < t.size() && t[i] == '.') {
        const std::size_t start = ++i;
        while (i < t.size() && isDigit(t[i])) ++i;
        fraction = t.substr(start, i - start);
    }
    // One side of the point is enough: ".5" and "5." go on, while "", "-" and "." end here.
    if (whole.empty() && fraction.empty()) return NumberRead::notNumber;
    std::int64_t exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativeExponent = t[i++] == '-';
        const std::size_t start = i;
        // The cap keeps a long exponent from overflowing: the largest step is 10 times
        // 1,000,000,000 plus 9, which fits 64 bits. The digits are still consumed, so the check
        // for leftover characters works.
        for (; i < t.size() && isDigit(t[i]); ++i)
            exponent = std::min<std::int64_t>(exponent * 10 + (t[i] - '0'), 1'000'000'000);
        // An exponent mark without digits, as in "1e" or "1e+", makes the whole text no number.
        if (i == start) return NumberRead::notNumber;
        if (negativeExponent) exponent = -exponent;
    }
    // Anything left over refuses the whole text, so "12abc" does not read as 12.
    if (i != t.size()) return NumberRead::notNumber;

    std::string digits;
    digits.reserve(whole.size() + fraction.size());
    digits.append(whole).append(fraction);
    const std::size_t firstSignificant = digits.find_first_not_of('0');
    out = 0;
    // Zeros alone are 0 whatever the exponent says, so "0e99" is not taken for a large number.
    if (firstSignificant == std::string::npos) return NumberRead::ok;
    const std::string_view significant = std::string_view(digits).substr(firstSignificant);
    // How many digits stand before the point once the exponent has moved it. "0.05e3" has the
    // significant digit 5, exponent 3 and two fraction digits: 1 + 3 - 2 = 2, which gives 50.
    // "1.99" gives 3 + 0 - 2 = 1, so just the 1 is read.
    const std::int64_t integerDigits =
        static_cast<std::int64_t>(significant.size()) + exponent - static_cast<std::int64_t>(fraction.size());
    // The size is below 1, so it truncates to 0: "0.9" gives 1 + 0 - 1 = 0 digits.
    if (integerDigits <= 0) return NumberRead::ok;
    // The first digit is not 0, so 20 digits mean at least 10^19, beyond any 64-bit signed value.
    // With at most 19 digits the unsigned sum below cannot wrap either.
    if (integerDigits > 19) return NumberRead::outOfRange;
    // The negative side reaches one further: -9223372036854775808 is valid, the same digits
    // without the sign are not.
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    std::uint64_t value = 0;
    for (std::int64_t j = 0; j < integerDigits; ++j) {
        // Positions past the given digits are zeros the exponent adds: "12e2" needs four digits
        // and reads as 1200.
        const std::uint64_t digit =
            j < static_cast<std::int64_t>(significant.size()) ? std::uint64_t(significant[std::size_t(j)] - '0') : 0;
        value = value * 10 + digit;
        if (value > limit) return NumberRead::outOfRange;
    }
    // Negated while still unsigned, since the smallest integer has no positive counterpart and a
    // signed negation would overflow.
    out = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
    return NumberRead::ok;
}

// The upper bound is 2^63 itself because the largest 64-bit integer has no exact double. The check
// must come before the cast, which is undefined outside the range; -2.7 gives -2.
std::optional<std::int64_t> truncated(double d) {
    constexpr double kTwo63 = 9223372036854775808.0;
    if (!std::isfinite(d) || d >= kTwo63 || d < -kTwo63) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(d));
}

// Integer from text of a value: nothing when out of range; `strict` refuses a text that is no number.
std::optional<std::int64_t> integerOf(const Json* v, bool strict) {
    // A missing value and a null are alike: 0 when lenient, refused when strict.
    if (!v || v->is_null()) {
        if (strict) return std::nullopt;
        return 0;
    }
    // Has to come before the integer test, which is true for unsigned numbers too; a value above
    // the signed maximum would otherwise wrap to a negative one.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    if (v->is_number_float()) return truncated(v->get<double>());
    if (!v->is_string()) {
        if (strict) return std::nullopt;
        return 0;  // the text form of a flag, a list or a map is no number
    }
    std::int64_t out = 0;
    switch (readInteger(v->get_ref<const std::string&>(), out)) {
    case NumberRead::ok: return out;
    case NumberRead::notNumber:
        if (strict) return std::nullopt;
        return 0;
    case NumberRead::outOfRange: return std::nullopt;
    }
    return std::nullopt;
}

// The word an ErpDecodeError uses for the expected form.
const char* formName(ErpForm form) {
    switch (form) {
    case ErpForm::relation: return "relation";
    case ErpForm::idList: return "id list";
    case ErpForm::strictIdList: return "strict id list";
    case ErpForm::text: return "text";
    case ErpForm::flag: return "flag";
    case ErpForm::number: return "number";
    case ErpForm::integer: return "integer";
    case ErpForm::real: return "real";
    case ErpForm::amount: return "amount";
    case ErpForm::requiredAmount: return "required amount";
    case ErpForm::amountOrZero: return "amount";
    case ErpForm::date: return "date";
    case ErpForm::localDate: return "local date";
    case ErpForm::list: return "list";
    case ErpForm::map: return "map";
    case ErpForm::totals: return "tax totals";
    case ErpForm::intFromText: return "integer from text";
    case ErpForm::idText: return "id text";
    case ErpForm::count: return "count";
    }
    return "value";
}

// The kind counts, not the size: a 5.0 passes as a number but not as an integer.
bool fits(ErpElements elements, const Json& e) {
    switch (elements) {
    case ErpElements::any: return true;
    case ErpElements::numbers: return e.is_number();
    case ErpElements::integers: return e.is_number_integer();
    case ErpElements::texts: return e.is_string();
    }
    return false;
}

// An integer or a real as Money; none when Money cannot hold it.
std::optional<Money> moneyOf(const ErpValue& value) {
    // A value that is neither integer nor real gives none too, so ErpTable::read refuses a text
    // under a money key unless the key is lenient.
    Json number;
    if (const auto* d = value.get<double>()) number = *d;
    else if (const auto* i = value.get<std::int64_t>()) number = *i;
    else return std::nullopt;
    try {
        return Money::read(number);
    } catch (const MoneyError&) {
        return std::nullopt;
    }
}

// Gives decode something to point at when a required value is missing, since a null pointer from
// it means success.
const Json& nothing() {
    static const Json null;
    return null;
}

// The value of the form, or the value it refuses (null for a required value that is missing).
const Json* decode(const ErpKey& k, const Json* v, ErpValue& out) {
    // A null result means success, yet `out` may still be empty, as for an absent text. A refused
    // value is returned by address inside the reply, so it is usable only while the reply lives.
    switch (k.form) {
    case ErpForm::relation: {
        // An absent relation is an empty list, whereas an absent key of the list form stays empty.
        if (!v) return (out = ErpValue(Json::array()), nullptr);
        if (!v->is_array()) return v;
        // The offending element is returned rather than the list, so the error names the kind that
        // did not fit.
        for (const auto& e : *v)
            if (!fits(k.elements, e)) return &e;
        out = ErpValue(*v);
        return nullptr;
    }
    case ErpForm::idList:
    case ErpForm::strictIdList: {
        // The result holds integers whatever was sent. The lenient form reads "7" as 7 and "abc"
        // or null as 0; the strict form refuses the last two. A number out of range is refused by
        // both, and an absent key gives an empty list.
        Json ids = Json::array();
        if (v) {
            if (!v->is_array()) return v;
            ids.get_ref<Json::array_t&>().reserve(v->size());
            for (const auto& e : *v) {
                const auto id = integerOf(&e, k.form == ErpForm::strictIdList);
                if (!id) return &e;
                ids.push_back(*id);
            }
        }
        out = ErpValue(std::move(ids));
        return nullptr;
    }
    case ErpForm::text:
        if (!v) return nullptr;
        if (!v->is_string()) return v;
        out = ErpValue(v->get<std::string>());
        return nullptr;
    case ErpForm::flag:
        if (!v) return nullptr;
        if (!v->is_boolean()) return v;
        out = ErpValue(v->get<bool>());
        return nullptr;
    case ErpForm::number:
    case ErpForm::integer: {
        if (!v) return nullptr;
        // Only the number form takes a real; under the integer form a 5.0 falls through to the
        // refusal below.
        if (k.form == ErpForm::number && v->is_number_float()) return (out = ErpValue(v->get<double>()), nullptr);
        if (!v->is_number_integer()) return v;
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return v;
        out = ErpValue(v->get<std::int64_t>());
        return nullptr;
    }
    case ErpForm::real:
    case ErpForm::amount:
    case ErpForm::requiredAmount:
    case ErpForm::amountOrZero: {
        // The four forms differ in two ways. When absent, amountOrZero gives 0.0, requiredAmount
        // is refused and the others stay empty. When given, real insists on a floating-point value
        // and refuses 5, while the amounts accept it and store 5.0.
        if (!v && k.form == ErpForm::amountOrZero) return (out = ErpValue(0.0), nullptr);
        if (!v) return k.form == ErpForm::requiredAmount ? &nothing() : nullptr;
        if (k.form == ErpForm::real ? !v->is_number_float() : !v->is_number()) return v;
        out = ErpValue(v->get<double>());
        return nullptr;
    }
    case ErpForm::date:
    case ErpForm::localDate: {
        if (!v) return nullptr;
        if (!v->is_string()) return v;
        const std::string& text = v->get_ref<const std::string&>();
        auto parsed = k.form == ErpForm::date ? DateTime::parseIso(text) : DateTime::parseIsoToLocal(text);
        // A text that cannot be parsed is not refused; the value stays empty, as if the date were
        // absent.
        if (parsed) out = ErpValue(*parsed);
        return nullptr;
    }
    case ErpForm::list:
    case ErpForm::map:
        if (!v) return nullptr;
        if (k.form == ErpForm::list ? !v->is_array() : !v->is_object()) return v;
        // Iterating a Json map yields its values, so for the map form the element rule applies to
        // these and not to the keys.
        for (const auto& e : *v)
            if (!fits(k.elements, e)) return &e;
        out = ErpValue(*v);
        return nullptr;
    case ErpForm::totals:
        if (!v) return nullptr;
        if (!v->is_object()) return v;
        // Held through a shared pointer to a const object, so copies of the value share one set of
        // totals.
        out = ErpValue(ErpValue::Totals(std::make_shared<const TaxTotals>(TaxTotals::fromJson(*v))));
        return nullptr;
    // An absent key gives 0. Only a number out of range is refused, and that needs a given value,
    // so `v` is not null when it is returned here.
    case ErpForm::intFromText: {
        const auto n = integerOf(v, false);
        if (!n) return v;
        out = ErpValue(*n);
        return nullptr;
    }
    // An absent id reads as the text "null", not as an empty value.
    case ErpForm::idText:
        out = ErpValue(v ? textForm(*v) : std::string("null"));
        return nullptr;
    case ErpForm::count:
        out = ErpValue(v ? StringExtensions::toInt(v->is_string() ? v->get_ref<const std::string&>() : textForm(*v))
                         : std::int64_t(0));
        return nullptr;
    }
    return v;
}

// Static because listAt returns a reference, which must not point to a temporary.
const Json& emptyList() {
    static const Json list = Json::array();
    return list;
}

} // namespace HIS_LOCAL
} // namespace

Json ErpValue::toJson() const {
    return std::visit(
        [](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            // An empty value becomes null, so a written key stays present in the output even
            // without a value.
            if constexpr (std::is_same_v<V, std::monostate>) return Json();
            else if constexpr (std::is_same_v<V, DateTime>) return v.toIsoString();
            else if constexpr (std::is_same_v<V, Totals>) return v ? v->toJson() : Json();
            else return Json(v);
        },
        value_);
}

ErpTable::ErpTable(const char* record, ErpStyle style, std::vector<ErpKey> keys)
    : record_(record), style_(style), keys_(std::move(keys)) {
    rows_.reserve(keys_.size());
    // The position in the list becomes the row number used everywhere else. A key named twice
    // would make one of its rows unreachable, so it stops the construction.
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (!rows_.emplace(keys_[i].key, static_cast<std::uint32_t>(i)).second)
            throw std::logic_error(std::string(record_) + " names \"" + keys_[i].key + "\" twice");
    absent_.resize(keys_.size());
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        ErpValue value;
        // Decoding without a value yields what the key reads as when absent. A required amount
        // refuses this, which leaves its slot empty and the complaint to read().
        if (!HIS_LOCAL::decode(keys_[i], nullptr, value)) absent_[i] = std::move(value);
    }
}

// An unknown key is a mistake in the program, not in a reply, hence the logic_error.
std::size_t ErpTable::indexOf(std::string_view key) const {
    const auto it = rows_.find(key);
    if (it == rows_.end()) throw std::logic_error(std::string(record_) + " has no key \"" + std::string(key) + "\"");
    return it->second;
}

// Works in two passes: the first goes through the reply once and notes where the value of each
// known key lies, the second decodes in table order. That order keeps the held rows sorted, which
// the binary searches and write() rely on. The first refused value throws and no row is returned.
ErpRow ErpTable::read(const Json& json) const {
    if (!json.is_object()) throw ErpDecodeError(record_, "", "map", jsonKindName(json));
    // The reply's value of each row; on the stack for the tables of this program.
    constexpr std::size_t kOnStack = 160;
    const Json* onStack[kOnStack];
    std::vector<const Json*> onHeap;
    const Json** found = onStack;
    if (keys_.size() > kOnStack) {
        onHeap.assign(keys_.size(), nullptr);
        found = onHeap.data();
    } else {
        // The array starts uninitialised, so the slots in use must be cleared before the test for
        // null below.
        std::fill_n(onStack, keys_.size(), nullptr);
    }
    std::size_t given = 0;
    for (const auto& [key, value] : json.get_ref<const Json::object_t&>()) {
        // A null counts as an absent key, and keys the table does not know are passed over.
        if (value.is_null()) continue;
        if (const auto it = rows_.find(key); it != rows_.end()) {
            // Counts a row once, so `given` is the number of distinct keys found and serves as the
            // size to reserve.
            given += found[it->second] == nullptr;
            found[it->second] = &value;
        }
    }
    ErpRow row(&absent_);
    row.held_.reserve(given);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const ErpKey& k = keys_[i];
        const Json* v = found[i];
        // Comes before the style rules: for such a key both true and false mean an empty list,
        // whatever the style.
        if (v && v->is_boolean() && k.flagIsEmptyList) {
            row.held_.emplace_back(static_cast<std::uint32_t>(i), ErpValue(Json::array()));
            continue;
        }
        // The direct style drops true and false alike, but just for guarded keys. The cleaned
        // style drops false for any key, so even a flag sent as false reads as absent there, while
        // true goes on to decode.
        if (v && v->is_boolean()) {
            if (style_ == ErpStyle::direct && k.guarded) v = nullptr;
            else if (style_ == ErpStyle::cleaned && !v->get<bool>()) v = nullptr;
        }
        // An absent key reads as the table's value for it, unless it must be there.
        if (!v && k.form != ErpForm::requiredAmount) continue;
        ErpValue value;
        const Json* bad = HIS_LOCAL::decode(k, v, value);
        // An amount can be a proper number and still not fit Money. Refusing it here is what lets
        // moneyAt later trust the stored values.
        if (!bad && k.money && !value.empty() && !HIS_LOCAL::moneyOf(value)) bad = v;
        // A lenient key keeps the refused value as it came. It is held as Json, so the typed
        // accessors for texts or numbers give none for it. A missing required amount has no value
        // to keep and is still refused.
        if (bad && k.lenient && v) {
            value = ErpValue(*v);
            bad = nullptr;
        }
        if (bad) throw ErpDecodeError(record_, k.key, HIS_LOCAL::formName(k.form), v ? jsonKindName(*bad) : "nothing");
        // A row left out reads as its absent value, so an empty value may be dropped only when the
        // absent one is empty as well.
        if (!value.empty() || !absent_[i].empty()) row.held_.emplace_back(static_cast<std::uint32_t>(i), std::move(value));
    }
    return row;
}

void ErpTable::write(const ErpRow& values, Json& out) const { write(values, out, 0, keys_.size()); }

// Writes the rows from `from` up to but not including `to`, so a table can be written in parts
// with other keys between them. Entries are appended without a search for an equal key, so `out`
// must not already hold a key of the range. Anything in `out` that is no map is replaced.
void ErpTable::write(const ErpRow& values, Json& out, std::size_t from, std::size_t to) const {
    if (!out.is_object()) out = Json::object();
    to = std::min(to, keys_.size());
    auto& entries = objectEntries(out);
    entries.reserve(entries.size() + keys_.size());
    // The held rows are walked beside the table's.
    const auto& held = values.held_;
    // Starts at the first held row not before `from`: with rows 2 and 5 held and `from` 3, it
    // starts at 5, and rows 3 and 4 take their absent values.
    auto next = std::lower_bound(held.begin(), held.end(), from,
                                 [](const auto& h, std::size_t r) { return h.first < r; });
    for (std::size_t i = from; i < to; ++i) {
        const ErpValue* value = nullptr;
        // The iterator moves on a match even when the key is not written; otherwise it would stay
        // behind and the later held rows would be missed. A row beyond the size of `values` is
        // written as null.
        if (next != held.end() && next->first == i) value = &(next++)->second;
        else if (i < values.size()) value = &(*values.absent_)[i];
        if (keys_[i].written) entries.emplace_back(keys_[i].key, value ? value->toJson() : Json());
    }
}

namespace ErpRead {

// "12.9" gives 12 and "abc" gives 0; none is left for numbers out of range, such as "1e30".
std::optional<std::int64_t> integerFromText(std::string_view text) {
    std::int64_t out = 0;
    switch (HIS_LOCAL::readInteger(text, out)) {
    case HIS_LOCAL::NumberRead::ok: return out;
    case HIS_LOCAL::NumberRead::notNumber: return 0;
    case HIS_LOCAL::NumberRead::outOfRange: return std::nullopt;
    }
    return std::nullopt;
}

// The lenient reading: a null pointer, a flag, a list or a map gives 0, and none means out of
// range.
std::optional<std::int64_t> integerOf(const Json* value) { return HIS_LOCAL::integerOf(value, false); }

} // namespace ErpRead

// A row number past the end gives a static empty value instead of failing. Otherwise the held
// value wins over the table's absent one.
const ErpValue& ErpRow::operator[](std::size_t row) const {
    static const ErpValue empty;
    if (row >= size()) return empty;
    const auto it = std::lower_bound(held_.begin(), held_.end(), row,
                                     [](const auto& held, std::size_t r) { return held.first < r; });
    return it != held_.end() && it->first == row ? it->second : (*absent_)[row];
}

// A row number past the end is ignored. A new value goes in at its sorted place, which the
// searches need. An empty value is held too and hides the absent one: an amountOrZero set to empty
// no longer reads as 0.0.
void ErpRow::set(std::size_t row, ErpValue value) {
    if (row >= size()) return;
    const auto it = std::lower_bound(held_.begin(), held_.end(), row,
                                     [](const auto& held, std::size_t r) { return held.first < r; });
    if (it != held_.end() && it->first == row) it->second = std::move(value);
    else held_.emplace(it, static_cast<std::uint32_t>(row), std::move(value));
}

const ErpValue& ErpValues::valueAt(std::size_t row) const { return values_[row]; }

std::optional<std::string> ErpValues::textAt(std::size_t row) const {
    if (const auto* v = valueAt(row).get<std::string>()) return *v;
    return std::nullopt;
}

// No conversion is made: an amount is stored as a double, so even 5.0 gives none here and has to
// be read by numberAt.
std::optional<std::int64_t> ErpValues::integerAt(std::size_t row) const {
    if (const auto* v = valueAt(row).get<std::int64_t>()) return *v;
    return std::nullopt;
}

// Integers are widened to double, which is exact up to 2^53.
std::optional<double> ErpValues::numberAt(std::size_t row) const {
    if (const auto* d = valueAt(row).get<double>()) return *d;
    if (const auto* i = valueAt(row).get<std::int64_t>()) return static_cast<double>(*i);
    return std::nullopt;
}

// Only rows the table marks as money are asked, and those hold amounts Money can hold.
std::optional<Money> ErpValues::moneyAt(std::size_t row) const { return HIS_LOCAL::moneyOf(valueAt(row)); }

std::optional<bool> ErpValues::flagAt(std::size_t row) const {
    if (const auto* v = valueAt(row).get<bool>()) return *v;
    return std::nullopt;
}

std::optional<DateTime> ErpValues::dateAt(std::size_t row) const {
    if (const auto* v = valueAt(row).get<DateTime>()) return *v;
    return std::nullopt;
}

// The reference points into the row or to the shared empty list, so it must not be used after the
// row has changed or gone.
const Json& ErpValues::listAt(std::size_t row) const {
    const auto* v = valueAt(row).get<Json>();
    return v && v->is_array() ? *v : HIS_LOCAL::emptyList();
}

// Elements that are not numbers are skipped, so the reference [7, "Cash"] gives 7 alone. Reals are
// cut to integers and numbers out of range are dropped, so the result can be shorter than the
// list.
std::vector<std::int64_t> ErpValues::idsAt(std::size_t row) const {
    std::vector<std::int64_t> out;
    const Json& list = listAt(row);
    out.reserve(list.size());
    for (const auto& e : list)
        if (const auto id = e.is_number() ? HIS_LOCAL::integerOf(&e, true) : std::nullopt) out.push_back(*id);
    return out;
}

// For a reference [id, name]; one with fewer than two elements gives "", and a name that is no
// text is given in its text form.
std::string ErpValues::displayName(const Json& reference) {
    if (!reference.is_array() || reference.size() < 2) return {};
    const Json& name = reference[1];
    return name.is_string() ? name.get<std::string>() : textForm(name);
}

} // namespace his
