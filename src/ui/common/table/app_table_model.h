#pragma once

// The rows of a data table as an item model: the holder's rows (or the rows a screen hands over
// when its table has no fetch), grouped under band rows while the holder groups them, then the
// rows being added inline. Each row keeps its own values while it is edited; timer cells read
// their start once, when they first show.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractTableModel>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/date_time.h"

namespace his {

class AppTableProvider;
class TableTicker;

class AppTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ColorRole = Qt::UserRole + 1,  // QColor of status, status-text and category cells
        KindRole,                      // the column's EnumTableColumnType as int
        EntryRole,                     // the entry's kind as int (EntryKind)
        IdentifierRole,                // true in a column of identifiers shown as typed
    };
    enum class EntryKind { row, group, create, expanded };  // expanded: the view under a row

    explicit AppTableModel(AppTableProvider* holder, QObject* parent = nullptr);
    ~AppTableModel() override;

    // The rows shown when the description has no fetch.
    void setRows(TableRows rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The top-level column shown at `section`.
    const AppTableColumnMeta& column(int section) const;
    EntryKind entryKind(int row) const;
    // The row's record (no row for a group band).
    TableRow rowAt(int row) const;
    // A group band's value as the holder grouped it; null for other rows.
    Json groupValueAt(int row) const;
    // The model row showing `row`, -1 when it is not shown.
    int indexOf(const TableRow& row) const;
    // The row's own copy while it is edited or added, else its map (the record's JSON map).
    const Json& valuesAt(int row) const;
    // The cell's value: from the row's copy while it is edited or added, else through the
    // column (its typed accessor, or its key's path in the row's map); null for none.
    Json valueAt(int row, int section) const;

    bool isEditing(int row) const;
    // Edit turns editing on with a copy of the row's values; off drops the copy.
    void setEditing(int row, bool editing);
    // An editor's report: stored into the row's values; a create row's values go to the holder.
    void applyChange(int row, const std::string& key, const std::string& text, bool isReference);
    // A row's expanded view (a description with expandedBuilder): shown as an entry under it.
    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);
    // Whether the section's cell of that row takes an editor now.
    bool showsEditor(int row, int section) const;

    // The rows the body shows now (not the create rows), for the legend and the empty view.
    const TableRows& bodyRows() const;

private:
    struct Entry {
        EntryKind kind = EntryKind::row;
        TableRow row;
        int index = 0;  // within the page or the group
        QString band;   // the group band's text
        Json group;     // the group band's value
    };
    struct TimerStart {
        TableRow row;
        DateTime start;
        long long seconds = 0;
        long long tick = 0;
        bool counts = false;  // a count-down that was given its seconds
    };
    struct RowCopy {
        TableRow row;
        Json values;
        bool editing = false;
    };

    void rebuild();
    void addRow(const TableRow& row, int index);
    void refreshColumns();
    int rowNumber(const Entry& entry) const;
    QString timerText(int row, int section) const;
    const TimerStart& timerStart(int row, int section) const;
    // A count-down given its seconds whose time has run out.
    bool isOverdue(int row, int section) const;
    QVariant background(int row) const;
    RowCopy* copyOf(const TableRow& row);
    const RowCopy* copyOf(const TableRow& row) const;
    void onTick();

    AppTableProvider* holder_;
    std::optional<TableRows> viewRows_;  // none: the holder's own rows
    std::vector<Entry> entries_;
    std::vector<const AppTableColumnMeta*> columns_;
    std::vector<RowCopy> copies_;
    std::vector<TableRow> expanded_;
    mutable std::map<std::pair<const void*, int>, TimerStart> timers_;
    std::shared_ptr<TableTicker> ticker_;
};

} // namespace his
