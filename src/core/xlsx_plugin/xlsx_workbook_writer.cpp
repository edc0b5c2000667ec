// The spreadsheet plugin (libhis_xlsx.so): one sheet written as an XLSX workbook through
// libxlsxwriter, which brings OpenSSL's crypto library with it. It knows nothing of the program
// but core/store/xlsx.h.
#include <xlsxwriter.h>

#include "core/store/xlsx.h"

namespace his {
namespace {

// What a cell of the file can hold: longer texts are cut at a character boundary.
constexpr std::size_t kTextLimit = 32767;
// Whole numbers beyond this lose digits as a spreadsheet number; they are written as text.
constexpr std::int64_t kExactIntegerLimit = std::int64_t(1) << 53;

std::string cutText(const std::string& text) {
    if (text.size() <= kTextLimit) return text;
    std::size_t end = kTextLimit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

lxw_error writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const XlsxCell& cell, lxw_format* format) {
    if (const auto* text = cell.text()) return worksheet_write_string(sheet, row, column, cutText(*text).c_str(), format);
    if (const auto* integer = cell.integer()) {
        if (*integer > kExactIntegerLimit || *integer < -kExactIntegerLimit)
            return worksheet_write_string(sheet, row, column, std::to_string(*integer).c_str(), format);
        return worksheet_write_number(sheet, row, column, double(*integer), format);
    }
    if (const auto* decimal = cell.decimal()) return worksheet_write_number(sheet, row, column, *decimal, format);
    if (const auto* flag = cell.flag()) return worksheet_write_boolean(sheet, row, column, *flag ? 1 : 0, format);
    return LXW_NO_ERROR;
}

bool withinGrid(const XlsxMerge& merge) { return merge.lastRow < LXW_ROW_MAX && merge.lastColumn < LXW_COL_MAX; }

// Whether the cell starts one of the blocks written.
bool startsMerge(const std::vector<XlsxMerge>& merges, std::size_t row, std::size_t column) {
    for (const auto& m : merges)
        if (m.isRange() && withinGrid(m) && m.firstRow == row && m.firstColumn == column) return true;
    return false;
}

QString errorText(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }


std::optional<QString> writeWorkbook(const QByteArray& file, const XlsxSheet& sheet) {
    if (sheet.rows.size() > LXW_ROW_MAX) return QStringLiteral("Too many rows for a sheet");
    for (const auto& row : sheet.rows)
        if (row.size() > LXW_COL_MAX) return QStringLiteral("Too many columns for a sheet");

    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(file.constData(), &options);
    if (!workbook) return QStringLiteral("Could not create the workbook");
    const std::string sheetName = sheet.name.substr(0, LXW_SHEETNAME_MAX);
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheetName.empty() ? nullptr : sheetName.c_str());
    if (!worksheet) worksheet = workbook_add_worksheet(workbook, nullptr);
    lxw_error failure = worksheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    // Blocks first, centred; each block's first cell then takes its own value in the same format.
    lxw_format* centred = worksheet ? workbook_add_format(workbook) : nullptr;
    if (centred) {
        format_set_align(centred, LXW_ALIGN_CENTER);
        format_set_align(centred, LXW_ALIGN_VERTICAL_CENTER);
    }
    for (const XlsxMerge& m : sheet.merges) {
        if (failure != LXW_NO_ERROR) break;
        if (!m.isRange() || !withinGrid(m)) continue;
        failure = worksheet_merge_range(worksheet, lxw_row_t(m.firstRow), lxw_col_t(m.firstColumn), lxw_row_t(m.lastRow),
                                        lxw_col_t(m.lastColumn), "", centred);
    }
    for (std::size_t r = 0; failure == LXW_NO_ERROR && r < sheet.rows.size(); ++r) {
        const XlsxRow& row = sheet.rows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            lxw_format* format = startsMerge(sheet.merges, r, c) ? centred : nullptr;
            failure = writeCell(worksheet, lxw_row_t(r), lxw_col_t(c), row[c], format);
            if (failure != LXW_NO_ERROR) break;
        }
    }
    // Closing writes the file (and frees the workbook also after a failed cell).
    const lxw_error closed = workbook_close(workbook);
    if (failure == LXW_NO_ERROR) failure = closed;
    if (failure != LXW_NO_ERROR) return errorText(failure);
    return std::nullopt;
}

} // namespace
} // namespace his

extern "C" __attribute__((visibility("default"))) his::XlsxWorkbookWriter hisXlsxWorkbookWriter() {
    return &his::writeWorkbook;
}
