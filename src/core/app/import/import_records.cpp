/*
 * Turns the first sheet of a spreadsheet into rows keyed by header text, and those rows into JSON
 * records through a mapping from column to field. read parses a file in the background, while take
 * accepts a book already parsed; both end in apply, which picks the header row and the data rows.
 * Each load clears the mapping, so columns must be mapped after it and before records is called.
 */
#include "core/app/import/import_records.h"

#include <QLocale>

#include <QCoroFuture>

#include "core/base/background.h"
#include "core/base/log.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Blanks around the number are accepted; empty text, "3.5" or a number too large for int gives
// nothing.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace HIS_LOCAL
} // namespace

std::optional<QString> importCellText(const XlsxCell& cell) {
    if (const auto* t = cell.text()) return QString::fromStdString(*t);
    if (const auto* i = cell.integer()) return QString::number(*i);
    // Writes the fewest digits that read back as the same number, so 0.1 becomes "0.1" and not a
    // long expansion.
    if (const auto* d = cell.decimal()) return QString::number(*d, 'g', QLocale::FloatingPointShortest);
    if (const auto* f = cell.flag()) return *f ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

ImportRecordsState::ImportRecordsState(ImportFields fields, QObject* parent)
    : QObject(parent), fields_(std::move(fields)) {}

void ImportRecordsState::setStartIndexText(const QString& text) {
    start_ = HIS_LOCAL::wholeNumber(text);
    emit changed();
}

void ImportRecordsState::setEndIndexText(const QString& text) {
    end_ = HIS_LOCAL::wholeNumber(text);
    emit changed();
}

void ImportRecordsState::mapColumn(const QString& header, std::optional<std::string> fieldKey) {
    const auto at = std::find_if(mapping_.begin(), mapping_.end(), [&](const auto& m) { return m.first == header; });
    if (!fieldKey) {
        if (at != mapping_.end()) mapping_.erase(at);
    } else if (at != mapping_.end()) {
        // A header mapped again keeps its place in the list, which matters in records when two
        // headers share a field.
        at->second = *fieldKey;
    } else {
        mapping_.emplace_back(header, *fieldKey);
    }
    emit changed();
}

std::optional<std::string> ImportRecordsState::mappedField(const QString& header) const {
    for (const auto& [h, key] : mapping_)
        if (h == header) return key;
    return std::nullopt;
}

std::optional<QString> ImportRecordsState::sampleValue(const QString& header) const {
    if (rows_.empty()) return std::nullopt;
    const auto at = rows_.front().find(header);
    // Nothing is returned only when there are no rows; an empty cell or an unknown header gives
    // the literal text "null".
    if (at == rows_.front().end() || !at->second) return QStringLiteral("null");
    return *at->second;
}

void ImportRecordsState::begin() {
    rows_.clear();
    headers_.clear();
    mapping_.clear();
    loading_ = true;
    emit changed();
}

QCoro::Task<void> ImportRecordsState::read(QString path) {
    // Choosing another file while one is being read takes a newer ticket, and the older result is
    // then dropped.
    const LoadSlot::Ticket ticket = reading_.begin();
    // The range is the one typed when the file was chosen.
    const std::optional<int> from = start_, to = end_;
    begin();
    XlsxBook book;
    // Started in its own statement: g++ 12 corrupts the frame around a lambda temporary awaited in place.
    QFuture<XlsxBook> reading = runInBackground([path] { return readXlsx(path); });
    try {
        book = co_await reading;
    } catch (const std::exception& e) {
        // The failure is stored in the book instead of leaving the coroutine, so apply still runs
        // and ends the loading state.
        book.error = QString::fromUtf8(e.what());
    }
    if (!ticket) co_return;
    apply(book, from, to);
}

void ImportRecordsState::take(const XlsxBook& book) { apply(book, start_, end_); }

void ImportRecordsState::apply(const XlsxBook& book, std::optional<int> readStart, std::optional<int> readEnd) {
    rows_.clear();
    headers_.clear();
    mapping_.clear();
    loading_ = false;
    if (!book.ok()) {
        diag::print("spreadsheet import: " + book.error.toStdString());
    } else if (book.sheets.empty()) {
        diag::print("No tables found in the Excel file.");
    } else {
        const std::vector<XlsxRow>& sheet = book.sheets.front().rows;
        std::size_t from = 0, to = sheet.size();
        // The range counts from 0 and excludes its end: 2 and 5 take row 2 as headers and rows 3
        // and 4 as data. With only one bound given, the whole sheet is read.
        if (readStart && readEnd) {
            // A range outside the sheet reads nothing.
            if (*readStart < 0 || *readEnd < *readStart || std::size_t(*readEnd) > sheet.size()) {
                diag::print("spreadsheet import: rows " + std::to_string(*readStart) + " to " +
                            std::to_string(*readEnd) + " are outside the sheet of " +
                            std::to_string(sheet.size()) + " rows");
                from = to = 0;
            } else {
                from = std::size_t(*readStart);
                to = std::size_t(*readEnd);
            }
        }
        // An empty sheet or equal bounds leave both headers and rows empty.
        if (from < to) {
            for (const XlsxCell& cell : sheet[from]) headers_.push_back(importCellText(cell).value_or(QString()));
            for (std::size_t r = from + 1; r < to; ++r) {
                ImportRow row;
                const XlsxRow& cells = sheet[r];
                // Cells beyond the last header are dropped. When two columns have the same header
                // text, the later cell replaces the earlier one in the row.
                for (std::size_t j = 0; j < cells.size() && j < headers_.size(); ++j)
                    row[headers_[j]] = importCellText(cells[j]);
                // Columns the row does not reach are empty.
                for (std::size_t j = cells.size(); j < headers_.size(); ++j) row.try_emplace(headers_[j]);
                rows_.push_back(std::move(row));
            }
        }
    }
    emit changed();
}

std::vector<Json> ImportRecordsState::records() const {
    std::vector<Json> out;
    out.reserve(rows_.size());
    for (const ImportRow& row : rows_) {
        Json record = Json::object();
        for (const auto& [header, key] : mapping_) {
            // A column mapped to an empty field key is left out of the record.
            if (key.empty()) continue;
            const auto at = row.find(header);
            // Values are written as text, so a numeric cell 5 becomes "5"; an empty cell still
            // writes its field, as null. If two headers map to one field, the later mapping entry
            // wins, even with a null.
            if (at != row.end() && at->second) record[key] = at->second->toStdString();
            else record[key] = nullptr;
        }
        out.push_back(std::move(record));
    }
    return out;
}

} // namespace his

#include "moc_import_records.cpp"
