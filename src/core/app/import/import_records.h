#pragma once

// The state of the record import from a spreadsheet: the rows of the first sheet of an XLSX
// file (optionally a range of them), the mapping of its columns to the caller's fields, and the
// records that mapping makes.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/json.h"
#include "core/net/load_slot.h"
#include "core/store/xlsx.h"

namespace his {

// A field the caller offers: its key and the translation key of its label.
struct ImportField {
    std::string key;
    QString labelKey;
};
using ImportFields = std::vector<ImportField>;

// One row of the file: column header text to the cell's text, or none for an empty cell.
using ImportRow = std::map<QString, std::optional<QString>>;

// The text form of a cell's value (numbers in decimal, texts as they are); none when empty.
std::optional<QString> importCellText(const XlsxCell& cell);

class ImportRecordsState : public QObject {
    Q_OBJECT
public:
    explicit ImportRecordsState(ImportFields fields, QObject* parent = nullptr);

    const ImportFields& fields() const { return fields_; }
    const std::vector<QString>& headers() const { return headers_; }
    const std::vector<ImportRow>& rows() const { return rows_; }
    // Header text to field key, in the order the columns were mapped.
    const std::vector<std::pair<QString, std::string>>& mapping() const { return mapping_; }
    bool isLoading() const { return loading_; }
    std::optional<int> startIndex() const { return start_; }
    std::optional<int> endIndex() const { return end_; }
    // Save is offered only while there are rows.
    bool canSave() const { return !rows_.empty(); }

    // The typed index texts; anything that is not a whole number is none.
    void setStartIndexText(const QString& text);
    void setEndIndexText(const QString& text);

    // Maps a column to a field; none clears the column's mapping.
    void mapColumn(const QString& header, std::optional<std::string> fieldKey);
    std::optional<std::string> mappedField(const QString& header) const;
    // What the first row holds under a header: its text, "null" for an empty cell, none
    // without rows.
    std::optional<QString> sampleValue(const QString& header) const;

    // Reads the file off the UI thread and takes its rows; a newer read overtakes an older one.
    // A file that does not read leaves no rows; the failure goes to the debug log.
    QCoro::Task<void> read(QString path);
    // Takes the rows of a read workbook within the range typed now (read() uses the range typed
    // when the file was chosen).
    void take(const XlsxBook& book);

    // One map per row, from each mapped field key to the row's value (null when none).
    std::vector<Json> records() const;

signals:
    void changed();

private:
    void begin();
    void apply(const XlsxBook& book, std::optional<int> readStart, std::optional<int> readEnd);

    ImportFields fields_;
    std::vector<QString> headers_;
    std::vector<ImportRow> rows_;
    std::vector<std::pair<QString, std::string>> mapping_;
    bool loading_ = false;
    std::optional<int> start_, end_;
    LoadSlot reading_{this};
};

} // namespace his
