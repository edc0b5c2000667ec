/*
 * Converts short texts into typed values: numbers, colours, key pieces, duration parts, register
 * numbers, token claims and blood group labels. No state is kept between calls, and input that
 * cannot be read shows in the return value, as an empty optional, a zero, an empty string, the
 * unchanged text or false. Numbers are read with std::from_chars, with a check that the whole text
 * was consumed where trailing characters must be refused.
 */
#include "core/base/string_extensions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include "core/base/json_parse.h"

namespace his {
namespace {

// A plain range test ignores the locale and is defined for negative char values such as UTF-8
// bytes, which std::isdigit is not.
bool strIsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view strTrim(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Upper-case letters only, in alphabet order with Ө after О and Ү after У, so П is "18" and not
// "17".
constexpr std::array<std::pair<std::string_view, std::string_view>, 35> kCyrillicIndex = {{
    {"А", "01"}, {"Б", "02"}, {"В", "03"}, {"Г", "04"}, {"Д", "05"}, {"Е", "06"}, {"Ё", "07"},
    {"Ж", "08"}, {"З", "09"}, {"И", "10"}, {"Й", "11"}, {"К", "12"}, {"Л", "13"}, {"М", "14"},
    {"Н", "15"}, {"О", "16"}, {"Ө", "17"}, {"П", "18"}, {"Р", "19"}, {"С", "20"}, {"Т", "21"},
    {"У", "22"}, {"Ү", "23"}, {"Ф", "24"}, {"Х", "25"}, {"Ц", "26"}, {"Ч", "27"}, {"Ш", "28"},
    {"Щ", "29"}, {"Ъ", "30"}, {"Ы", "31"}, {"Ь", "32"}, {"Э", "33"}, {"Ю", "34"}, {"Я", "35"},
}};

// Reads "<digits><letter>" at `pos`; moves past it when it is there.
std::optional<std::string> strDurationPart(std::string_view text, std::size_t& pos, char letter) {
    // A separate cursor leaves `pos` alone until the letter matches: at "12M" a request for 'Y'
    // consumes nothing, and a following request for 'M' yields "12".
    std::size_t end = pos;
    while (end < text.size() && strIsDigit(text[end])) ++end;
    if (end == pos || end >= text.size() || text[end] != letter) return std::nullopt;
    std::string digits(text.substr(pos, end - pos));
    pos = end + 1;
    return digits;
}

} // namespace

std::optional<std::string_view> cyrillicToIndex(std::string_view letter) {
    for (const auto& [l, index] : kCyrillicIndex)
        if (l == letter) return index;
    return std::nullopt;
}

namespace StringExtensions {

std::int64_t toInt(std::string_view text) {
    std::string_view t = strTrim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return 0;
    // Integers are tried first because a double cannot hold every 64-bit value exactly; "12.7"
    // stops at the point, fails the full-length check and goes on to the floating-point read,
    // which gives 12.
    std::int64_t whole = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), whole);
    if (ec == std::errc() && p == t.data() + t.size()) return whole;
    double d = 0;
    auto [q, ec2] = std::from_chars(t.data(), t.data() + t.size(), d, std::chars_format::general);
    if (ec2 != std::errc() || q != t.data() + t.size() || !std::isfinite(d)) return 0;
    d = std::trunc(d);
    // As a double this literal rounds to 2^63, one above the largest int64, so the tests include
    // equality: casting 2^63 would be undefined. "9223372036854775808" overflows the integer read
    // and is clamped to the maximum here.
    constexpr double kMax = 9223372036854775807.0;
    if (d >= kMax) return std::numeric_limits<std::int64_t>::max();
    if (d <= -kMax) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

std::optional<double> toDecimal(std::string_view text) {
    std::string_view t = strTrim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    double d = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", hence the finite test; the end check refuses
    // trailing text such as "5kg".
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::vector<std::string> splitOpenEhrKeyByNumber(std::string_view key) {
    std::vector<std::string> pieces;
    std::size_t i = 0;
    while (i < key.size()) {
        if (key[i] != ':') {
            const std::size_t start = i;
            while (i < key.size() && key[i] != ':') ++i;
            pieces.emplace_back(key.substr(start, i - start));
            continue;
        }
        // A colon without digits is dropped: "a:0/b:12" gives "a", ":0", "/b", ":12", while "a:b"
        // gives "a", "b".
        std::size_t end = i + 1;
        while (end < key.size() && strIsDigit(key[end])) ++end;
        if (end > i + 1) pieces.emplace_back(key.substr(i, end - i));
        i = end > i + 1 ? end : i + 1;
    }
    return pieces;
}

std::optional<Argb> hexToColor(std::string_view text) {
    std::string t(text);
    // The opaque alpha goes in while the '#' still counts toward the length: "#112233" becomes
    // "ff#112233" and then "ff112233".
    if (t.size() == 6 || t.size() == 7) t.insert(0, "ff");
    if (const auto hash = t.find('#'); hash != std::string::npos) t.erase(hash, 1);
    // Sixteen hex digits are the most a 64-bit value holds; the mask below keeps the low 32 bits.
    if (t.empty() || t.size() > 16) return std::nullopt;
    std::uint64_t value = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 16);
    if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    return static_cast<Argb>(value & std::numeric_limits<std::uint32_t>::max());
}

std::string nationalityIdToNumber(std::string_view text) {
    // Cyrillic letters take two bytes in UTF-8, so the text is cut by QString characters; "аб12"
    // becomes "01" + "02" + "12".
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (s.size() < 2) return std::string(text);
    const QByteArray first = s.mid(0, 1).toUpper().toUtf8();
    const QByteArray second = s.mid(1, 1).toUpper().toUtf8();
    const auto a = cyrillicToIndex(std::string_view(first.constData(), first.size()));
    const auto b = cyrillicToIndex(std::string_view(second.constData(), second.size()));
    if (!a || !b) return std::string(text);
    return std::string(*a) + std::string(*b) + s.mid(2).toStdString();
}

// A minus sign is skipped like any other non-digit, so "-5" gives 5 and "ab12c3" gives 12.
std::optional<std::int64_t> extractFirstInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !strIsDigit(text[i])) ++i;
    if (i == text.size()) return std::nullopt;
    std::size_t end = i;
    while (end < text.size() && strIsDigit(text[end])) ++end;
    std::int64_t value = 0;
    auto [p, ec] = std::from_chars(text.data() + i, text.data() + end, value);
    if (ec != std::errc()) return std::nullopt;
    return value;
}

bool isValidMobile(std::string_view text) {
    return text.size() == 8 && std::all_of(text.begin(), text.end(), strIsDigit);
}

OpenEhrDuration openEhrDurationToString(std::string_view text) {
    OpenEhrDuration d;
    std::size_t pos = 0;
    d.years = strDurationPart(text, pos, 'Y');
    d.months = strDurationPart(text, pos, 'M');
    d.days = strDurationPart(text, pos, 'D');
    // Months and minutes share the letter 'M', so the order of the reads and this 'T' tell them
    // apart.
    if (pos < text.size() && text[pos] == 'T') ++pos;
    d.hours = strDurationPart(text, pos, 'H');
    d.minutes = strDurationPart(text, pos, 'M');
    return d;
}

bool parseJwt(std::string_view token, Json& claims, std::string* error) {
    const auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = token.find('.', start);
        parts.push_back(token.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() != 3) return fail("invalid token");
    std::string payload(parts[1]);
    // base64url uses '-' and '_' where standard base64 has '+' and '/', and usually omits the
    // padding that the switch restores.
    for (char& c : payload) {
        if (c == '-') c = '+';
        else if (c == '_') c = '/';
    }
    switch (payload.size() % 4) {
    case 0: break;
    case 2: payload += "=="; break;
    case 3: payload += "="; break;
    // One leftover character carries just six bits, too few for a byte.
    default: return fail("Illegal base64url string!\"");
    }
    // Without the abort option Qt skips illegal characters and decodes the rest.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(payload),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return fail("Invalid base64 data");
    const QByteArray& bytes = *decoded;
    JsonParsed read = parseJsonLimited(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!read.ok()) return fail(read.error);
    Json parsed = std::move(read.value);
    if (!parsed.is_object()) return fail("invalid payload");
    claims = std::move(parsed);
    return true;
}

std::string bloodGroupConvert(const std::optional<std::string_view>& code) {
    static constexpr std::pair<std::string_view, std::string_view> kGroups[] = {
        {"A_POSITIVE", "A+"},   {"A_NEGATIVE", "A-"},   {"B_POSITIVE", "B+"}, {"B_NEGATIVE", "B-"},
        {"AB_POSITIVE", "AB+"}, {"AB_NEGATIVE", "AB-"}, {"O_POSITIVE", "O+"}, {"O_NEGATIVE", "O-"},
    };
    if (!code) return {};
    // Keys match exactly, case included, so "a_positive" gives the empty string.
    for (const auto& [k, v] : kGroups)
        if (k == *code) return std::string(v);
    return {};
}

} // namespace StringExtensions
} // namespace his
