#pragma once

// What a table cell shows for a column and a value: the text of the text-like kinds with their
// label and colour look-ups, the stop-watch and count-down texts, the changes an editor reports
// into a row's values and the check of required values.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <QColor>
#include <QString>

#include "core/app/table/table_meta.h"
#include "core/base/json.h"

namespace his {

// The first character, one "*" per character between, the last: "ABCDEF" → "A****F". A text of
// one or two characters is all "*"; an empty text stays empty.
QString maskText(const QString& text);

// What a display cell draws besides its own painting.
struct CellLook {
    QString text;
    std::optional<QColor> color;  // status colour, category fill; none: the theme's
};

// The look of a value in a column of a text-like kind (string, date-times, dropdown, status,
// status text, category, rowIndex, autoComplete, currency, barcode, html). A value of an odd JSON
// type shows as its text; nothing shows "". `rowNumber` counts from 1 over all pages.
CellLook cellLook(const AppTableColumnMeta& column, const Json* value, int rowNumber);

// Elapsed time as hours:minutes:seconds, hours unpadded and unlimited ("1:02:03", "26:00:00").
QString formatDuration(std::chrono::seconds elapsed);
// The start of a stop-watch: the value's text as an ISO-8601 date-time, else now.
DateTime stopWatchStart(const Json* value);
// The seconds of a count-down: a positive whole number (or its text); anything else 0.
std::int64_t countDownSeconds(const Json* value);
// The signed seconds of a count-down (a whole number or its text); none for anything else.
std::optional<std::int64_t> countDownValue(const Json* value);

// An editor's report into a row's values: "k" sets values[k]; "a/b" sets b inside the map under
// a (made a map first when it is not one). With `isReference` the text is JSON and is stored
// decoded under the part before the first "/"; text that does not read stores nothing.
void applyCellChange(Json& values, const std::string& key, const std::string& text, bool isReference);

// Whether every required column has a value under its key that is not null and whose text is
// not empty.
bool requiredValuesPresent(const TableColumns& columns, const Json& values);

// The cell's colour as a QColor.
inline QColor toColor(Argb argb) { return QColor::fromRgba(argb); }

} // namespace his
