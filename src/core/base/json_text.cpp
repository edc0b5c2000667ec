/*
 * Writes JSON values as plain display text, not as JSON: strings go out without quotes or escapes.
 * textForm starts an empty text and jsonTextAppend walks the value depth first, adding to that one
 * text and using decimalText for decimals. shortestNumberText is a separate path for numbers that
 * adds no ".0".
 */
#include "core/base/json_text.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace his {
namespace {

void jsonTextAppend(const Json& value, std::string& out) {
    switch (value.type()) {
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::string: out += value.get_ref<const std::string&>(); return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return;
    case Json::value_t::number_float: out += decimalText(value.get<double>()); return;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& e : value) {
            if (!first) out += ", ";
            first = false;
            jsonTextAppend(e, out);
        }
        out += ']';
        return;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            out += it.key();
            out += ": ";
            jsonTextAppend(*it, out);
        }
        out += '}';
        return;
    }
    // These add nothing, though inside a list their separator is still written.
    case Json::value_t::binary:
    case Json::value_t::discarded: return;
    }
}

} // namespace

std::string decimalText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Zero must be caught before the range test, where it would count as below 1e-6 and get an
    // exponent. signbit is needed because -0.0 == 0.
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    const double magnitude = std::fabs(value);
    char buffer[64];
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        // Exponent form: "1e+21", "1.5e-7".
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        std::string text(buffer, end);
        const auto e = text.find('e');
        std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        const char sign = exponent[0];
        // to_chars writes at least two exponent digits, so 1.5e-7 arrives as "1.5e-07": mantissa
        // "1.5", sign '-', digits "07", which the loop below trims to "7" while keeping at least
        // one digit.
        exponent.erase(0, 1);
        while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
        return mantissa + "e" + sign + exponent;
    }
    // Between 1e-6 and 1e21 the fixed form stays well under 64 characters, so the buffer cannot
    // run out.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, end);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string shortestNumberText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_integer: return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float: {
        char buffer[64];
        // With no format given, to_chars picks the shorter of the fixed and exponent forms:
        // 20130.0 gives "20130", but 100000.0 gives "1e+05".
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
        return ec == std::errc() ? std::string(buffer, end) : std::string();
    }
    default: return {};
    }
}

std::string textForm(const Json& value) {
    std::string out;
    jsonTextAppend(value, out);
    return out;
}

} // namespace his
