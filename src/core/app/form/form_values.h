#pragma once

// The values of a form or of an order line's extra entries: JSON values and date-time values
// side by side, in the order they were set.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/base/json.h"
#include "core/base/date_time.h"

namespace his {

class FormValue {
public:
    FormValue() = default;
    FormValue(Json value) : value_(std::move(value)) {}
    FormValue(DateTime value) : value_(value) {}
    FormValue(const char* text) : value_(Json(text)) {}
    FormValue(std::string text) : value_(Json(std::move(text))) {}

    bool isDateTime() const { return std::holds_alternative<DateTime>(value_); }
    bool isNull() const { return !isDateTime() && json().is_null(); }
    const DateTime& dateTime() const { return std::get<DateTime>(value_); }
    // The JSON value; a date-time gives null.
    const Json& json() const;
    // The wire form: a date-time as ISO-8601 text, any other value as it is.
    Json toJson() const;

    bool operator==(const FormValue&) const = default;

private:
    std::variant<Json, DateTime> value_;
};

class FormValues {
public:
    using Entry = std::pair<std::string, FormValue>;

    FormValues() = default;
    FormValues(std::initializer_list<Entry> entries);
    // Every entry of a JSON map, in its order; a value that is not a map gives no entries.
    static FormValues fromJson(const Json& map);

    // Sets the key; an existing key keeps its place.
    void set(const std::string& key, FormValue value);
    // The entry's value, or nothing.
    const FormValue* find(std::string_view key) const;
    // The value a form cell shows for its key: the entry of the whole key (dots included) when
    // there is one, else the key read as a path of nested maps ("bed.code": "code" of the "bed"
    // entry); nothing when a level is missing or is not a map.
    std::optional<FormValue> read(std::string_view key) const;
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    // The map in its order, date-times as ISO-8601 text.
    Json toJson() const;

private:
    std::vector<Entry> entries_;
};

} // namespace his
