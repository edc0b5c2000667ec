/*
 * Writes a sheet through the spreadsheet plugin and holds the small helpers for cells and paths.
 * writeXlsx gets the plugin's writer first, lets it fill a temporary file and then renames that
 * file to the target.
 */
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "core/store/plugin_library.h"
#include "core/store/xlsx.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The plugin's writer, loaded at the first workbook written; null when the plugin is missing.
XlsxWorkbookWriter workbookWriter(QString* error) {
    // Both statics outlive the call. The load is tried once, and if it fails every later call
    // gives the same message without trying again.
    static QString loadError;
    static const XlsxWorkbookWriter writer = [] {
        using Entry = XlsxWorkbookWriter (*)();
        const auto entry = pluginEntry<Entry>(QStringLiteral("libhis_xlsx.so"), kXlsxWorkbookWriterEntry, &loadError);
        return entry ? entry() : nullptr;
    }();
    if (!writer) *error = QStringLiteral("The spreadsheet writer is not available: ") + loadError;
    return writer;
}

} // namespace HIS_LOCAL
} // namespace

std::string describe(const XlsxCell& cell) {
    // The quotes keep the text "3" apart from the number 3.
    if (const auto* text = cell.text()) return "\"" + *text + "\"";
    if (const auto* integer = cell.integer()) return std::to_string(*integer);
    if (const auto* decimal = cell.decimal()) return std::to_string(*decimal);
    if (const auto* flag = cell.flag()) return *flag ? "true" : "false";
    return "(empty)";
}

const XlsxCell& XlsxSheet::cell(std::size_t row, std::size_t column) const {
    // A shared empty cell, so that a reference can be returned for positions outside the sheet.
    static const XlsxCell empty;
    if (row >= rows.size() || column >= rows[row].size()) return empty;
    return rows[row][column];
}

QString xlsxPath(const QString& path) {
    // Only the part after the last dot counts: "a.XLSX" stays, "a.xls" becomes "a.xls.xlsx".
    return QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0 ? path : path + QStringLiteral(".xlsx");
}

std::optional<QString> writeXlsx(const QString& path, const XlsxSheet& sheet) {
    QString unavailable;
    const XlsxWorkbookWriter write = HIS_LOCAL::workbookWriter(&unavailable);
    if (!write) return unavailable;

    const QFileInfo target(path);
    // The workbook is written under a temporary name in the target folder, then renamed.
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!part.open()) return part.errorString();
    // Opening created the file and fixed its unique name. It is closed because the plugin writes
    // by name; the object still removes the file on each early return below.
    part.close();
    const QByteArray partName = QFile::encodeName(part.fileName());
    if (std::optional<QString> failure = write(partName, sheet)) return failure;

    // The temporary file is in the target's own folder, so the rename does not have to cross file
    // systems.
    if (std::rename(partName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return QStringLiteral("Could not move the workbook into place");
    // The temporary name is gone after the rename, so the destructor has nothing left to remove.
    part.setAutoRemove(false);
    return std::nullopt;
}

} // namespace his
