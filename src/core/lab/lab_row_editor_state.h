#pragma once

// The rows of the two editors under an analysis: its reference ranges (six values a row, given
// the saved list) and its parameters (ten values a row, fetched by the analysis id). Rows are
// kept in insertion order under a saved record's id or a key beginning "new_"; only rows holding
// a value are saved, in one bulk request. A failed save keeps the rows and the editing state.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/app/import/import_records.h"
#include "core/base/json.h"
#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"

namespace his {

struct LabEditorRow {
    std::string key;
    Json values;  // a map of the kind's value keys
};

class LabRowEditorState : public QObject {
    Q_OBJECT
public:
    enum class Kind { ranges, params };
    // The ranges a successful range save answered.
    using OnSaved = std::function<void(const std::vector<LabAnalyzeReference>&)>;

    LabRowEditorState(Kind kind, std::string analyzeId, QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    const std::string& analyzeId() const { return analyzeId_; }
    const std::vector<LabEditorRow>& rows() const { return rows_; }
    const LabEditorRow* row(const std::string& key) const;
    bool isEditing() const { return editing_; }
    bool isSaving() const { return saving_; }
    // The value keys of a row of the kind, in order.
    static const std::vector<std::string>& valueKeys(Kind kind);
    // The text form a field starts from: "" for null or a missing key.
    static QString textOf(const Json& values, const std::string& key);

    // Ranges: the saved list; its rows, and ten placeholders when it is empty.
    void open(std::vector<LabAnalyzeReference> saved);
    const std::vector<LabAnalyzeReference>& savedRanges() const { return saved_; }
    void setOnSaved(OnSaved onSaved) { onSaved_ = std::move(onSaved); }

    // Parameters: the analysis's parameters by `displayNum`; on success each one's row is set under
    // its id, and five placeholders are added when there are no rows. A failure changes nothing.
    QCoro::Task<void> load();
    const std::vector<LabAnalyze>& fetched() const { return fetched_; }
    // The fetched parameter kept under a row's key, or none (a new row).
    const LabAnalyze* fetchedParameter(const std::string& key) const;
    bool hasLoaded() const { return loaded_; }

    void startEditing();
    // Back to the saved (ranges) or fetched (parameters) records alone, editing off.
    void cancel();
    // A row of empty values (a parameter's `active` true) under the next free "new_" key.
    std::string addRow();
    void removeRow(const std::string& key);
    void change(const std::string& key, const std::string& field, const QString& text);
    // `prefix` + n for the first n from `from` on whose key no row (nor `taken`) holds.
    std::string nextKey(const std::string& prefix, std::size_t from, const std::vector<std::string>& taken = {}) const;

    // {"analyzeId", "references" or "params": {key: values}} of the rows holding a value.
    Json saveBody() const;
    // Sends the body; true when the server took it.
    QCoro::Task<bool> save();

    // The import dialog's fields of the kind.
    static ImportFields importFields(Kind kind);
    // A file row as a range: the four bounds as read, the Mongolian gender and age-type words as
    // codes (any other word none).
    static Json rangeFromFile(const Json& record);
    // A file row as a parameter at its position.
    static Json parameterFromFile(const Json& record, std::size_t position);
    // The text inside the first pair of parentheses; "" when none.
    static std::string parenthesisedCode(const std::string& name);
    // The file's rows under "new_imported_" keys.
    std::vector<LabEditorRow> importedRows(const std::vector<Json>& records) const;
    // Adds them after the rows, dropping the earlier rows first when asked.
    void addImported(std::vector<LabEditorRow> imported, bool dropPrevious);

signals:
    void changed();

private:
    Json emptyValues(bool forNewRow) const;
    void setRow(const std::string& key, Json values);
    void rowsFromSaved();
    void rowsFromFetched();

    Kind kind_;
    std::string analyzeId_;
    std::vector<LabEditorRow> rows_;
    std::vector<LabAnalyzeReference> saved_;
    std::vector<LabAnalyze> fetched_;
    bool editing_ = false;
    bool saving_ = false;
    bool loaded_ = false;
    OnSaved onSaved_;
    LoadSlot loading_{this};
    LoadSlot savingSlot_{this};
};

} // namespace his
