// Spreadsheet files: any bytes as a workbook file, read by the XLSX reader.

#include <cstdlib>

#include <QFile>
#include <QTemporaryDir>

#include "fuzz_targets.h"

#include "core/store/xlsx.h"

namespace his::fuzz {

int fuzzSpreadsheet(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.xlsx"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const XlsxBook book = readXlsx(path);
    std::size_t cells = 0;
    for (const auto& sheet : book.sheets)
        for (const auto& row : sheet.rows) cells += row.size();
    if (cells > 0 && !book.ok()) std::abort();  // an error never comes with cells
    // Only blocks of more than one cell, neither end before its start, are read.
    for (const auto& sheet : book.sheets)
        for (const auto& merge : sheet.merges)
            if (!merge.isRange()) std::abort();
    return 0;
}

} // namespace his::fuzz
