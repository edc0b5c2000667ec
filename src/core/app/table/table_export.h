#pragma once

// The state of the export dialog: the fields the rows offer (the first row's map, with one level
// of nested maps opened as groups), the fields chosen in export order, and the sheet built from
// the rows with those fields.

#include <optional>
#include <string>
#include <vector>

#include <QFuture>
#include <QObject>
#include <QString>

#include "core/app/table/table_row.h"
#include "core/base/json.h"
#include "core/store/xlsx.h"

namespace his {

struct ConfigField {
    std::string key;    // slash path into a row's map
    std::string label;  // the entry's own name, also the export's heading
    std::optional<std::vector<ConfigField>> children;  // a group: its value in the first row is a map
    bool added = false;
    bool expanded = false;
};

class AppTableExportConfigFieldProvider : public QObject {
    Q_OBJECT
public:
    explicit AppTableExportConfigFieldProvider(TableRows rows, QObject* parent = nullptr);

    // One field per entry of `map`, in its order; maps become groups of their entries.
    static std::vector<ConfigField> getFields(const Json& map, const std::string& parentKey = {});

    const std::vector<ConfigField>& fields() const { return fields_; }
    const std::vector<ConfigField>& addedFields() const { return addedFields_; }
    const TableRows& rows() const { return rows_; }
    // The offered field (or group) with that key, or null.
    const ConfigField* field(const std::string& key) const;

    // By key. A group, an unknown key or a field already chosen is not added.
    void addField(const std::string& key);
    void removeField(const std::string& key);
    // `to` is the drop position in the list before the move (reduced by one when after `from`).
    void reOrderAddedFields(int from, int to);
    void toggleExpand(const std::string& key);

    // The heading row and one row per table row, the chosen fields in export order.
    XlsxSheet buildSheet() const;
    // Writes buildSheet() to `path`; the error, or none.
    std::optional<QString> exportTo(const QString& path) const;
    // The same off the UI thread: the sheet is built now and written on the thread pool.
    QFuture<std::optional<QString>> exportInBackground(const QString& path) const;

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    ConfigField* findField(const std::string& key);

    TableRows rows_;
    std::vector<ConfigField> fields_;
    std::vector<ConfigField> addedFields_;
};

// The cell a row value becomes: whole numbers integers, other numbers decimals, flags flags,
// texts as they are, maps and lists their JSON text, none an empty text.
XlsxCell exportCell(const Json* value);

} // namespace his
