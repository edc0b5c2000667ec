#pragma once

// Spreadsheets on disk: one sheet of typed cells written as an XLSX workbook (libxlsxwriter, in
// a plugin), and the sheets of an XLSX workbook read back (minizip's unzip API and QXmlStreamReader; never
// QuaZip in the same program: its minizip symbols clash with libxlsxwriter's).

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

namespace his {

// One cell: empty, text, whole number, decimal number or flag. Text is always written as text,
// so "=SUM(A1)" stays the characters typed, never a formula.
struct XlsxCell {
    std::variant<std::monostate, std::string, std::int64_t, double, bool> value;

    XlsxCell() = default;
    XlsxCell(std::string text) : value(std::move(text)) {}
    XlsxCell(const char* text) : value(std::string(text)) {}
    XlsxCell(std::int64_t number) : value(number) {}
    XlsxCell(double number) : value(number) {}
    XlsxCell(bool flag) : value(flag) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(value); }
    const std::string* text() const { return std::get_if<std::string>(&value); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&value); }
    const double* decimal() const { return std::get_if<double>(&value); }
    const bool* flag() const { return std::get_if<bool>(&value); }
    bool operator==(const XlsxCell&) const = default;
};

// "text", 3, 2.5, true or "(empty)": for test messages and logs.
std::string describe(const XlsxCell& cell);
// Google Test prints cells with it.
inline void PrintTo(const XlsxCell& cell, std::ostream* out) { *out << describe(cell); }

using XlsxRow = std::vector<XlsxCell>;

// A block of cells shown as one (zero-based, both ends included); the first cell's value shows.
struct XlsxMerge {
    std::size_t firstRow = 0;
    std::size_t firstColumn = 0;
    std::size_t lastRow = 0;
    std::size_t lastColumn = 0;
    bool operator==(const XlsxMerge&) const = default;
    // More than one cell, and neither end before its start.
    bool isRange() const { return lastRow >= firstRow && lastColumn >= firstColumn && (lastRow > firstRow || lastColumn > firstColumn); }
};

struct XlsxSheet {
    std::string name;
    std::vector<XlsxRow> rows;  // from the first row; a row holds cells up to its last used one
    // Written centred; single cells and inverted blocks are left out, on writing and reading.
    std::vector<XlsxMerge> merges;

    // The cell at a zero-based row and column; empty where the sheet has none.
    const XlsxCell& cell(std::size_t row, std::size_t column) const;
};

// The path with the ".xlsx" suffix (any case) it has, else with it added.
QString xlsxPath(const QString& path);

// Writes one sheet to `path`; an empty text becomes a blank cell. The workbook is written beside the target and moved into place
// only when complete, so a failed write leaves no file behind. Gives the error, or none.
std::optional<QString> writeXlsx(const QString& path, const XlsxSheet& sheet);

// libxlsxwriter (and the crypto library behind it) lives in the spreadsheet plugin,
// libhis_xlsx.so beside the program, loaded at the first workbook written; it exports this
// function, which gives its writer: the sheet written as a workbook to `file`, the error or none.
using XlsxWorkbookWriter = std::optional<QString> (*)(const QByteArray& file, const XlsxSheet& sheet);
inline constexpr char kXlsxWorkbookWriterEntry[] = "hisXlsxWorkbookWriter";

struct XlsxBook {
    std::vector<XlsxSheet> sheets;  // in workbook order
    QString error;                   // empty when the file read
    bool ok() const { return error.isEmpty(); }
};

// Reads every sheet. A file that is not an XLSX workbook, or one beyond the size limits, gives
// the error and no sheets. Whole numbers in the file read as integers, other numbers as
// decimals; shared, inline and formula-result texts as text; "b" cells as flags.
XlsxBook readXlsx(const QString& path);

// "A" is 0, "Z" 25, "AA" 26; none for anything that is not a column name within XFD.
std::optional<std::size_t> xlsxColumnIndex(std::string_view letters);

} // namespace his
