/*
 * Turns the JSON value of a table cell into the text and colour to draw, and writes edited text
 * back into a row's JSON. cellLook picks the rule by column type; the local helpers do the label,
 * colour and date look-ups, each with a fallback, so an unknown code still shows something. The
 * timer functions read a start time or a number of seconds leniently and fall back to now, zero or
 * none. The functions keep no state between calls: applyCellChange alters only the row values
 * passed in, and requiredValuesPresent only reads them.
 */
#include "ui/common/table/table_cells.h"

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/store/number_extensions.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QString text(const Json* value) { return value ? QString::fromStdString(cellText(*value)) : QString(); }

// The code itself stands in for a missing label, in the case the caller passed it.
QString labelOf(const TextCodeTable& labels, const QString& code) {
    if (auto label = labels.label(code.toStdString())) return *label;
    return code;
}

// A status value's label: the column's label of the value as written, upper-cased or
// lower-cased (tables keyed either way meet values written upper case), then the shared status
// table's; else the value upper-cased.
QString statusLabelOf(const AppTableColumnMeta& column, const QString& raw) {
    for (const QString& code : {raw, raw.toUpper(), raw.toLower()})
        if (auto label = column.labels.label(code.toStdString())) return *label;
    return labelOf(statusMap(), raw.toUpper());
}

std::optional<QColor> colorOf(const ColorTable& colors, const QString& code) {
    if (auto argb = colors.find(code.toStdString())) return toColor(*argb);
    return std::nullopt;
}

// A missing or null value gives an empty text. A formatting error is only logged; the text the
// formatter returned with it is still shown.
QString dateText(const Json* value, std::string_view pattern) {
    if (!value || value->is_null()) return {};
    std::string error;
    const std::string shown = DateTimeFormatting::toStringFormatted(*value, pattern, &error);
    if (!error.empty()) diag::print("cellDateTime toStringFormatted error " + error);
    return QString::fromStdString(shown);
}

} // namespace HIS_LOCAL
} // namespace

QString maskText(const QString& text) {
    // Too short to keep an end in the clear: every character hidden.
    if (text.size() <= 2) return QString(text.size(), QLatin1Char('*'));
    // The size is at least 3 here, so the first and last characters are distinct and at least one
    // star lies between them.
    return text.front() + QString(text.size() - 2, QLatin1Char('*')) + text.back();
}

CellLook cellLook(const AppTableColumnMeta& column, const Json* value, int rowNumber) {
    const QString raw = HIS_LOCAL::text(value);
    switch (column.type) {
    case EnumTableColumnType::string: {
        QString shown = raw;
        // A null value skips the labels, so its text is never taken for a code.
        if (value && !value->is_null())
            if (auto label = column.labels.label(raw.toStdString())) shown = *label;
        return {column.obscureText ? maskText(shown) : shown, {}};
    }
    case EnumTableColumnType::datetime: return {HIS_LOCAL::dateText(value, "yyyy-MM-dd HH:mm"), {}};
    case EnumTableColumnType::time: return {HIS_LOCAL::dateText(value, "HH:mm"), {}};
    case EnumTableColumnType::date: return {HIS_LOCAL::dateText(value, "yyyy-MM-dd"), {}};
    // Dropdown labels are looked up by the upper-cased value, which is also what shows when no
    // label matches: "abc" without a label shows as "ABC".
    case EnumTableColumnType::dropdown: return {HIS_LOCAL::labelOf(column.labels, raw.toUpper()), {}};
    case EnumTableColumnType::status:
    case EnumTableColumnType::statusText:
        return {HIS_LOCAL::statusLabelOf(column, raw), HIS_LOCAL::colorOf(column.colors, raw.toLower())};
    case EnumTableColumnType::category: {
        // Without any labels the category shows as written; with labels an unmatched one shows
        // upper-cased. Its colour is keyed by the value as written, while a status colour is keyed
        // in lower case.
        const QString label = column.labels.size() == 0 ? raw : HIS_LOCAL::labelOf(column.labels, raw.toUpper());
        return {label, HIS_LOCAL::colorOf(column.colors, raw)};
    }
    case EnumTableColumnType::rowIndex: return {QString::number(rowNumber), {}};
    case EnumTableColumnType::currency:
        return {QString::fromStdString(StringToFormattedCurrency::toCurrency(raw.toStdString(), "₮", ",")), {}};
    default: return {raw, {}};
    }
}

QString formatDuration(std::chrono::seconds elapsed) {
    // 3723 seconds give 3723 / 3600 = 1 hour, 62 % 60 = 2 minutes and 3723 % 60 = 3 seconds:
    // "1:02:03".
    const std::int64_t total = elapsed.count();
    const std::int64_t hours = total / 3600;
    const std::int64_t minutes = total / 60 % 60;
    const std::int64_t seconds = total % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

DateTime stopWatchStart(const Json* value) {
    if (value && value->is_string())
        if (auto start = DateTime::parseIso(value->get<std::string>())) return *start;
    return Clock::now();
}

std::optional<std::int64_t> countDownValue(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_number_integer()) {
        // An unsigned number above INT64_MAX does not fit the signed result and would come out as
        // a different number, so it counts as no value.
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
        return value->get<std::int64_t>();
    }
    if (value->is_string()) {
        bool ok = false;
        const qlonglong seconds = QString::fromStdString(value->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) return std::int64_t(seconds);
    }
    return std::nullopt;
}

std::int64_t countDownSeconds(const Json* value) {
    const std::optional<std::int64_t> seconds = countDownValue(value);
    return seconds && *seconds > 0 ? *seconds : 0;
}

void applyCellChange(Json& values, const std::string& key, const std::string& text, bool isReference) {
    // Whatever else the row held, null included, is replaced by an empty object, because the keyed
    // writes below need one.
    if (!values.is_object()) values = Json::object();
    const auto parts = splitAtFirstSlash(key);
    if (isReference) {
        Json decoded = parseJsonOrDiscarded(text);
        if (!decoded.is_discarded()) values[parts[0]] = std::move(decoded);
        return;
    }
    if (parts.size() == 1) {
        values[key] = text;
        return;
    }
    // Indexing adds a null entry when the key is absent, so the object check below covers both a
    // missing and a non-object value.
    Json& inner = values[parts[0]];
    if (!inner.is_object()) inner = Json::object();
    inner[parts[1]] = text;
}

bool requiredValuesPresent(const TableColumns& columns, const Json& values) {
    for (const auto& [number, column] : columns) {
        if (!column.required) continue;
        const Json* value = getTableCellValue(values, column.key);
        if (!value || value->is_null() || cellText(*value).empty()) return false;
    }
    return true;
}

} // namespace his
