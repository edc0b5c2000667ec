#pragma once

// Enums whose values travel as fixed texts. An enum declares its texts once, in one table beside
// it, and has an `Unknown` member for every other text:
//
//   enum class VisitStatus { Unknown, Scheduled, InProgress, OnHold, Complete };
//   HIS_WIRE_ENUM(VisitStatus, {VisitStatus::Scheduled, "SCHEDULED"}, {VisitStatus::InProgress, "IN_PROGRESS"},
//                 {VisitStatus::OnHold, "ON_HOLD"}, {VisitStatus::Complete, "COMPLETE"});
//
//   fromWire<VisitStatus>(text) == VisitStatus::OnHold   // exact text, case included
//   toWire(VisitStatus::OnHold)                          // "ON_HOLD"; "" for Unknown
//
// Records keep the text as it came, so an unknown value is still shown and sent back unchanged;
// only comparisons go through the enum.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QString>

namespace his {

template <class E> struct WireName {
    E value;
    std::string_view text;
};

// Specialised by HIS_WIRE_ENUM; an enum without a table has no reader.
template <class E> struct WireNames;

template <class E>
concept WireEnum = requires {
    { std::span<const WireName<E>>(WireNames<E>::rows) };
    E::Unknown;
};

namespace wire_detail {

// Each member and each text at most once, no empty text and no row for Unknown.
template <class E, std::size_t N> consteval bool sound(const WireName<E> (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].value == E::Unknown || rows[i].text.empty()) return false;
        for (std::size_t j = i + 1; j < N; ++j)
            if (rows[i].value == rows[j].value || rows[i].text == rows[j].text) return false;
    }
    return true;
}

} // namespace wire_detail

// Declares the table of an enum of namespace his; write it at namespace scope in his, beside the enum.
#define HIS_WIRE_ENUM(E, ...)                                                                      \
    template <> struct WireNames<E> {                                                              \
        static constexpr WireName<E> rows[] = {__VA_ARGS__};                                       \
    };                                                                                             \
    static_assert(::his::wire_detail::sound(WireNames<E>::rows),                                   \
                  #E ": each member and each text once, none empty, no row for Unknown")

// The rows of the enum's table, in the order declared.
template <WireEnum E> constexpr std::span<const WireName<E>> wireNames() { return WireNames<E>::rows; }

// The member whose text is exactly `text`; Unknown for any other text.
template <WireEnum E> constexpr E fromWire(std::string_view text) {
    for (const WireName<E>& row : WireNames<E>::rows)
        if (row.text == text) return row.value;
    return E::Unknown;
}
template <WireEnum E> constexpr E fromWire(const char* text) {
    return text ? fromWire<E>(std::string_view(text)) : E::Unknown;
}
template <WireEnum E> E fromWire(const std::string& text) { return fromWire<E>(std::string_view(text)); }
// Unknown when there is no text.
template <WireEnum E> E fromWire(const std::optional<std::string>& text) {
    return text ? fromWire<E>(std::string_view(*text)) : E::Unknown;
}
template <WireEnum E> E fromWire(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return fromWire<E>(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// The member's text; "" for Unknown.
template <WireEnum E> constexpr std::string_view toWire(E value) {
    for (const WireName<E>& row : WireNames<E>::rows)
        if (row.value == value) return row.text;
    return {};
}
template <WireEnum E> std::string toWireString(E value) { return std::string(toWire(value)); }

} // namespace his
