#pragma once

// The value-label items every choice field reads: the option of a dropdown, radio group or
// popup menu, the suggestion of an autocomplete field and the point of a chart. Plain values;
// only the chart point has a JSON form.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/json.h"

namespace his {

// One option. Two options are told apart by their value; lists keep their order.
struct DropdownItem {
    QString label;
    QString description;           // empty when not given
    std::optional<QString> value;  // the code the choice stands for
    std::optional<uint> icon;      // a code point of the application's icon font

    DropdownItem() = default;
    DropdownItem(QString label, std::optional<QString> value, QString description = {},
                 std::optional<uint> icon = {})
        : label(std::move(label)), description(std::move(description)), value(std::move(value)), icon(icon) {}
    bool operator==(const DropdownItem&) const = default;
};

// One suggestion: the line shown (and written into the field when chosen) and what it stands for
// (a server record's JSON text, or the same text as the label for a list of plain texts).
struct AutocompleteItem {
    QString label;
    QString value;
};

// The suggestions of an autocomplete field for the typed text.
using AutocompleteSearch = std::function<QCoro::Task<std::vector<AutocompleteItem>>(QString text)>;

// One point of a chart series. The chart decides which of x, stringValue and dateValue places it.
struct ChartData {
    double y = 0;
    double x = 0;
    std::optional<QString> stringValue;  // the category or the slice name
    std::optional<DateTime> dateValue;
    std::optional<std::uint32_t> color;  // ARGB of a pie or doughnut slice; not written
    std::optional<QString> seriesLabel;  // a longer caption of the point

    ChartData() = default;
    explicit ChartData(double y, double x = 0, std::optional<QString> stringValue = {},
                       std::optional<DateTime> dateValue = {}, std::optional<std::uint32_t> color = {},
                       std::optional<QString> seriesLabel = {})
        : y(y), x(x), stringValue(std::move(stringValue)), dateValue(std::move(dateValue)), color(color),
          seriesLabel(std::move(seriesLabel)) {}

    // {"x", "y", "stringValue", "dateValue", "seriesLabel"}; absent values as null.
    Json toJson() const;
};

// The first option whose value equals `value`; none for no value or no match.
const DropdownItem* findDropdownItem(const std::vector<DropdownItem>& items, const std::optional<QString>& value);

} // namespace his
