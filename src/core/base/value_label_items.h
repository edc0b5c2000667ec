#pragma once

// The value-label items every choice field reads: the option of a dropdown, radio group or
// popup menu, and the suggestion of an autocomplete field. Plain values without JSON form.

#include <functional>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QString>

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

// The first option whose value equals `value`; none for no value or no match.
const DropdownItem* findDropdownItem(const std::vector<DropdownItem>& items, const std::optional<QString>& value);

} // namespace his
