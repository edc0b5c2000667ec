/*
 * Derives a column's header search cell from its description and the current filter. The column's
 * type picks the control, the same type decides whether there are choices to fill it with, and the
 * filter is read back so that the cell shows the term already in force. The functions keep no
 * state between calls apart from one constant menu, so they can be called in any order.
 */
#include "core/app/table/table_search.h"

#include "core/app/table/table_row.h"
#include "core/store/status_tables.h"

namespace his {

namespace TableSearch {

const std::vector<DropdownItem>& operators() {
    static const std::vector<DropdownItem> entries{
        DropdownItem(QStringLiteral("(~) Like"), QStringLiteral("li")),
        DropdownItem(QStringLiteral("(==) Equals"), QStringLiteral("eq")),
        DropdownItem(QStringLiteral("(!=) Not Equals"), QStringLiteral("neq")),
        DropdownItem(QStringLiteral("(>) Greater Than"), QStringLiteral("gr")),
        DropdownItem(QStringLiteral("(<) Less Than"), QStringLiteral("le")),
        DropdownItem(QStringLiteral("(>=) Greater Than or Equals"), QStringLiteral("egr")),
        DropdownItem(QStringLiteral("(<=) Less Than or Equals"), QStringLiteral("ele")),
    };
    return entries;
}

// The sign comes from conditionMap, not from the menu in operators(), so a new operator needs an
// entry in both; without one there the button shows "()".
QString operatorSign(const std::string& operation) {
    return conditionMap().label(operation).value_or(QStringLiteral("()"));
}

Control controlFor(const AppTableColumnMeta& column) {
    if (column.disableSearch) return Control::none;
    switch (column.type) {
    case EnumTableColumnType::string:
    case EnumTableColumnType::autoComplete:
    // Amounts are searched as typed text; a kind not listed in this switch falls to the default
    // and gets no control.
    case EnumTableColumnType::currency: return Control::text;
    case EnumTableColumnType::date: return Control::date;
    case EnumTableColumnType::time: return Control::time;
    case EnumTableColumnType::datetime: return Control::dateTime;
    case EnumTableColumnType::dropdown: return Control::dropdown;
    case EnumTableColumnType::status: return Control::status;
    default: return Control::none;
    }
}

std::vector<DropdownItem> choicesFor(const AppTableColumnMeta& column) {
    std::vector<DropdownItem> items;
    if (column.type == EnumTableColumnType::dropdown && column.options) items = *column.options;
    // Rows come as (code, label), while a DropdownItem takes the label first, hence the swap.
    if (column.type == EnumTableColumnType::status)
        for (const auto& [code, label] : column.labels.rows()) items.emplace_back(label, QString::fromStdString(code));
    return items;
}

QString initialText(const BaseFilter& filter, const AppTableColumnMeta& column) {
    // A searchKey of "patient/fullName" gives object "patient" and key "fullName"; a plain "code"
    // gives one part, so object stays empty and the obj test below is skipped.
    const auto parts = splitAtFirstSlash(column.searchKey.value_or(column.key));
    const std::string object = parts.size() == 2 ? parts.front() : std::string();
    const std::string& key = parts.back();
    QString text;
    if (filter.filter.empty()) return text;
    for (const auto& term : filter.filter.front()) {
        if (term.key.value_or("") != key) continue;
        if (!object.empty() && term.obj.value_or("") != object) continue;
        // No break here, so a later matching term overwrites an earlier one. A value of "%Bat%"
        // becomes "Bat".
        text = QString::fromStdString(cellText(term.value)).remove(QLatin1Char('%'));
    }
    return text;
}

} // namespace TableSearch

} // namespace his
