/*
 * Flattens the holder's rows into a list of entries, one per model row, and answers the view from
 * that list. The list is built from the holder's groups, or from the body rows when nothing is
 * grouped, with the rows being added at the end; a change reported by the holder rebuilds it
 * inside a model reset. Edit copies, expanded rows and timer starts are kept beside the list and
 * tied to the row rather than its position, so they outlast a rebuild while the row is still
 * listed. Ordinary cell values are read from a row's copy first, then from its record.
 */
#include "ui/common/table/app_table_model.h"

#include <algorithm>

#include <QColor>

#include "core/app/table/app_table_provider.h"
#include "core/base/clock.h"
#include "core/store/number_extensions.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/table/table_cells.h"
#include "ui/common/table/table_ticker.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

bool isTimer(EnumTableColumnType type) {
    return type == EnumTableColumnType::admitTime || type == EnumTableColumnType::countDown;
}

// Kinds not listed here get no editor even in a column marked editable, because showsEditor() asks
// for both.
bool hasEditor(EnumTableColumnType type) {
    switch (type) {
    case EnumTableColumnType::string:
    case EnumTableColumnType::datetime:
    case EnumTableColumnType::time:
    case EnumTableColumnType::date:
    case EnumTableColumnType::dropdown:
    case EnumTableColumnType::autoComplete: return true;
    default: return false;
    }
}

// valuesAt() returns a reference, so a row without a record needs an object that outlives the
// call.
const Json& emptyValues() {
    static const Json empty = Json::object();
    return empty;
}

} // namespace HIS_LOCAL
} // namespace

AppTableModel::AppTableModel(AppTableProvider* holder, QObject* parent)
    : QAbstractTableModel(parent), holder_(holder) {
    refreshColumns();
    rebuild();
    connect(holder_, &AppTableProvider::changed, this, [this] {
        // The columns belong inside the reset too: columns_ points into the holder's meta, and its
        // size is the column count the view sees.
        beginResetModel();
        refreshColumns();
        rebuild();
        endResetModel();
    });
}

AppTableModel::~AppTableModel() = default;

void AppTableModel::setRows(TableRows rows) {
    beginResetModel();
    viewRows_ = std::move(rows);
    rebuild();
    endResetModel();
}

// An empty list handed over still counts as rows and gives an empty body; the holder's rows stand
// in only until setRows() is first called, or whenever the meta has a fetch.
const TableRows& AppTableModel::bodyRows() const {
    if (holder_->meta().fetch || !viewRows_) return holder_->rows();
    return *viewRows_;
}

void AppTableModel::refreshColumns() {
    columns_.clear();
    bool timers = false;
    for (const auto& numbered : holder_->meta().columns) {
        columns_.push_back(&numbered.column);
        timers = timers || HIS_LOCAL::isTimer(numbered.column.type);
    }
    // The ticker is taken and connected once, since a second connection would run onTick() twice
    // per tick. It is kept if the timer columns later go.
    if (timers && !ticker_) {
        ticker_ = TableTicker::acquire();
        connect(ticker_.get(), &TableTicker::ticked, this, &AppTableModel::onTick);
    }
}

// Sends no signals itself, so a caller with views attached must wrap it in a model reset.
void AppTableModel::rebuild() {
    entries_.clear();
    if (!holder_->groupedRows().empty()) {
        for (const auto& group : holder_->groupedRows()) {
            Entry band;
            band.kind = EntryKind::group;
            band.group = group.value;
            band.band = capitalizeCode(QString::fromStdString(cellText(group.value)) +
                                       QStringLiteral(" (%1)").arg(group.rows.size()));
            entries_.push_back(std::move(band));
            // The index restarts at 0 in each group, so row numbers count within the group.
            for (std::size_t i = 0; i < group.rows.size(); ++i) addRow(group.rows[i], int(i));
        }
    } else {
        const TableRows& rows = bodyRows();
        entries_.reserve(rows.size() + holder_->addingRows().size());
        for (std::size_t i = 0; i < rows.size(); ++i) addRow(rows[i], int(i));
    }
    const TableRows& adding = holder_->addingRows();
    for (std::size_t i = 0; i < adding.size(); ++i) {
        entries_.push_back(Entry{EntryKind::create, adding[i], int(i), {}});
        // A create row gets its copy at once, with the editing flag off because its entry kind
        // already opens the editors. An existing copy is kept, so typed values survive a rebuild.
        if (!copyOf(adding[i])) copies_.push_back(RowCopy{adding[i], adding[i].values(), false});
    }
    // Copies and timers of rows no longer shown go.
    std::erase_if(copies_, [this](const RowCopy& copy) { return indexOf(copy.row) < 0; });
    // The map's key holds a bare pointer, so the row stored in the value is what indexOf() looks
    // up. This must follow the filling of entries_, or every timer would be dropped.
    std::erase_if(timers_, [this](const auto& timer) { return indexOf(timer.second.row) < 0; });
    std::erase_if(expanded_, [this](const TableRow& row) { return indexOf(row) < 0; });
}

// The expanded entry must come directly after its row: isExpanded() and setExpanded() look for it
// at row + 1.
void AppTableModel::addRow(const TableRow& row, int index) {
    entries_.push_back(Entry{EntryKind::row, row, index, {}});
    if (holder_->meta().expandedBuilder && std::find(expanded_.begin(), expanded_.end(), row) != expanded_.end())
        entries_.push_back(Entry{EntryKind::expanded, row, index, {}});
}

bool AppTableModel::isExpanded(int row) const {
    const int next = row + 1;
    return entryKind(row) == EntryKind::row && next < rowCount() && entryKind(next) == EntryKind::expanded;
}

void AppTableModel::setExpanded(int row, bool expanded) {
    // The range is tested first because entryKind() throws outside the list. Leaving when the
    // state already matches also guarantees that the entry removed below is the expanded one.
    if (row < 0 || row >= rowCount() || entryKind(row) != EntryKind::row || isExpanded(row) == expanded) return;
    const TableRow found = rowAt(row);
    if (expanded && !holder_->meta().expandedBuilder) return;
    if (expanded) {
        // Expanding row 4 inserts entry 5 and moves the later ones down by one. Announcing just
        // that insertion spares the view a full reset.
        beginInsertRows({}, row + 1, row + 1);
        expanded_.push_back(found);
        entries_.insert(entries_.begin() + row + 1, Entry{EntryKind::expanded, found, entries_[std::size_t(row)].index, {}});
        endInsertRows();
    } else {
        beginRemoveRows({}, row + 1, row + 1);
        std::erase(expanded_, found);
        entries_.erase(entries_.begin() + row + 1);
        endRemoveRows();
    }
}

int AppTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }
int AppTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

const AppTableColumnMeta& AppTableModel::column(int section) const { return *columns_.at(std::size_t(section)); }
AppTableModel::EntryKind AppTableModel::entryKind(int row) const { return entries_.at(std::size_t(row)).kind; }
TableRow AppTableModel::rowAt(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return entries_[std::size_t(row)].row;
}

Json AppTableModel::groupValueAt(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return entries_[std::size_t(row)].group;
}

// An expanded row has two entries with the same record; the scan meets the row's own entry first,
// so that is the index returned. Bands are skipped, as they carry no record.
int AppTableModel::indexOf(const TableRow& row) const {
    if (!row) return -1;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].kind != EntryKind::group && entries_[i].row == row) return int(i);
    return -1;
}

// The pointer is good only until copies_ gains or loses an element.
AppTableModel::RowCopy* AppTableModel::copyOf(const TableRow& row) {
    for (auto& copy : copies_)
        if (copy.row == row) return &copy;
    return nullptr;
}
const AppTableModel::RowCopy* AppTableModel::copyOf(const TableRow& row) const {
    return const_cast<AppTableModel*>(this)->copyOf(row);
}

const Json& AppTableModel::valuesAt(int row) const {
    const TableRow found = rowAt(row);
    if (!found) return HIS_LOCAL::emptyValues();
    if (const RowCopy* copy = copyOf(found)) return copy->values;
    // Read through the entry, not through `found`, which is a local that ends before the caller
    // uses the reference.
    return entries_[std::size_t(row)].row.values();
}

// While a copy exists the column's accessor is bypassed and the key is looked up in the copy, so
// the cell shows what was typed.
Json AppTableModel::valueAt(int row, int section) const {
    const TableRow found = rowAt(row);
    if (!found) return Json();
    if (const RowCopy* copy = copyOf(found)) {
        const Json* value = getTableCellValue(copy->values, column(section).key);
        return value ? *value : Json();
    }
    return column(section).valueOf(found);
}

bool AppTableModel::isEditing(int row) const {
    const RowCopy* copy = copyOf(rowAt(row));
    return copy && copy->editing;
}

void AppTableModel::setEditing(int row, bool editing) {
    const TableRow found = rowAt(row);
    if (!found || entryKind(row) != EntryKind::row) return;
    // Turning editing on again keeps the existing copy and what was typed into it.
    if (editing && !copyOf(found)) copies_.push_back(RowCopy{found, found.values(), true});
    if (!editing) std::erase_if(copies_, [&](const RowCopy& copy) { return copy.row == found; });
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void AppTableModel::applyChange(int row, const std::string& key, const std::string& text, bool isReference) {
    RowCopy* copy = copyOf(rowAt(row));
    if (!copy) return;
    applyCellChange(copy->values, key, text, isReference);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    // Only a create row is reported to the holder; the changes to an edited body row stay in its
    // copy, where valuesAt() reads them.
    if (entryKind(row) == EntryKind::create) holder_->onChangeAddingData(copy->values);
}

// Expanded entries are ruled out by kind because they share their row's record, so isEditing()
// would answer true for them as well.
bool AppTableModel::showsEditor(int row, int section) const {
    if (row < 0 || row >= rowCount() || entryKind(row) == EntryKind::group || entryKind(row) == EntryKind::expanded)
        return false;
    const AppTableColumnMeta& c = column(section);
    const bool editingRow = entryKind(row) == EntryKind::create || isEditing(row);
    return editingRow && c.editable && c.show && HIS_LOCAL::hasEditor(c.type);
}

// Pages count from 0: page 2 with 20 items and index 4 gives 2 * 20 + 4 + 1 = 45. Grouped rows and
// create rows ignore the page, so index 4 gives 5.
int AppTableModel::rowNumber(const Entry& entry) const {
    const AppTableMeta& meta = holder_->meta();
    const bool paged = entry.kind == EntryKind::row && holder_->groupedRows().empty();
    const int page = paged ? meta.page.value_or(0) : 0;
    return page * meta.itemCount + entry.index + 1;
}

// The value is read on the first request only; later calls reuse that start. The current tick is
// stored with it because the ticker may have been running before this cell was first asked for.
const AppTableModel::TimerStart& AppTableModel::timerStart(int row, int section) const {
    const Entry& entry = entries_[std::size_t(row)];
    const auto key = std::make_pair(entry.row.identity(), section);
    auto found = timers_.find(key);
    if (found == timers_.end()) {
        const Json held = valueAt(row, section);
        const Json* value = held.is_null() ? nullptr : &held;
        const std::optional<std::int64_t> left = countDownValue(value);
        TimerStart start{entry.row, stopWatchStart(value), left.value_or(0), ticker_ ? ticker_->ticks() : 0,
                         left.has_value()};
        found = timers_.emplace(key, std::move(start)).first;
    }
    return found->second;
}

bool AppTableModel::isOverdue(int row, int section) const {
    if (column(section).type != EnumTableColumnType::countDown) return false;
    const TimerStart& start = timerStart(row, section);
    const long long ticks = (ticker_ ? ticker_->ticks() : 0) - start.tick;
    // With 90 seconds first read at tick 10, tick 99 leaves 90 - 89 = 1 and is not overdue; tick
    // 100 leaves 0 and is. A start of zero or less is overdue at once.
    return start.counts && start.seconds - ticks < 1;
}

QString AppTableModel::timerText(int row, int section) const {
    const TimerStart& start = timerStart(row, section);
    const long long ticks = (ticker_ ? ticker_->ticks() : 0) - start.tick;
    if (column(section).type == EnumTableColumnType::countDown) {
        if (!start.counts) return {};
        if (isOverdue(row, section)) return translate("Overdue");
        const auto remaining = std::chrono::seconds(start.seconds - ticks);
        return QString::fromStdString(DurationExt::getWithLabel(remaining));
    }
    // The elapsed time stays blank until one tick has passed since the first read.
    if (ticks <= 0) return {};
    // Measured from the clock rather than by counting ticks, so a late tick does not make it
    // drift. The cast drops the fraction: 61.9 seconds counts as 61.
    const auto elapsed = std::chrono::microseconds(Clock::now().toEpochMicros() - start.start.toEpochMicros());
    return formatDuration(std::chrono::duration_cast<std::chrono::seconds>(elapsed));
}

void AppTableModel::onTick() {
    for (int section = 0; section < columnCount(); ++section) {
        // Without rows the last index would be row -1, which is not a valid range to report.
        if (!HIS_LOCAL::isTimer(column(section).type) || rowCount() == 0) continue;
        emit dataChanged(index(0, section), index(rowCount() - 1, section), {Qt::DisplayRole});
    }
}

// The first match wins: a row both selected and checked gets the selection tint, and conditions
// colour only rows that are neither. Conditions are tested on the record, so values still in an
// edit copy do not affect them.
QVariant AppTableModel::background(int row) const {
    const Entry& entry = entries_[std::size_t(row)];
    const theme::Tokens& t = theme::current();
    if (entry.kind == EntryKind::group) return t.tileFill;
    if (entry.kind == EntryKind::create || entry.kind == EntryKind::expanded) return {};
    if (holder_->selectedRow() == entry.row) return theme::withAlpha(t.primary, 51);
    if (holder_->isChecked(entry.row)) return theme::withAlpha(t.primary, 26);
    if (const auto& conditions = holder_->meta().conditions)
        if (auto color = rowConditionColor(*conditions, entry.row, holder_->meta().columns)) return toColor(*color);
    return {};
}

// The order of the checks matters: the entry kind and background are answered for every kind of
// entry, before bands and expanded views return early and before any column is consulted.
QVariant AppTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Entry& entry = entries_[std::size_t(index.row())];
    if (role == EntryRole) return int(entry.kind);
    if (role == Qt::BackgroundRole) return background(index.row());
    if (entry.kind == EntryKind::expanded) return {};
    if (entry.kind == EntryKind::group) return role == Qt::DisplayRole && index.column() == 0 ? entry.band : QVariant();
    const AppTableColumnMeta& c = column(index.column());
    if (role == KindRole) return int(c.type);
    if (role == IdentifierRole) return c.identifiers;
    // Create rows pass this point, so their cells show the plain value even in a column with a
    // builder.
    if (c.cellBuilder && entry.kind == EntryKind::row) return {};  // the built cell shows the value
    if (role == Qt::DisplayRole || role == ColorRole || role == Qt::ToolTipRole) {
        if (HIS_LOCAL::isTimer(c.type)) {
            if (role == Qt::DisplayRole) return timerText(index.row(), index.column());
            if (role == ColorRole && isOverdue(index.row(), index.column())) return theme::current().danger;
            return {};
        }
        if (c.cellText) return role == Qt::DisplayRole ? QVariant(c.cellText(entry.row)) : QVariant();
        const Json value = valueAt(index.row(), index.column());
        const CellLook look = cellLook(c, value.is_null() ? nullptr : &value, rowNumber(entry));
        if (role == Qt::DisplayRole) return look.text;
        if (role == ColorRole) return look.color ? QVariant(*look.color) : QVariant();
        // Only barcode cells have a tooltip, which gives their text.
        return c.type == EnumTableColumnType::barcode ? QVariant(look.text) : QVariant();
    }
    return {};
}

QVariant AppTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The range check comes first because column() throws for a section outside the list.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return translate(QString::fromStdString(column(section).label));
    return {};
}

// Cells are not marked selectable; the selected tint comes from the holder's selected row.
// Editability follows showsEditor(), so it changes as a row enters or leaves editing.
Qt::ItemFlags AppTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (showsEditor(index.row(), index.column())) flags |= Qt::ItemIsEditable;
    return flags;
}

} // namespace his

#include "moc_app_table_model.cpp"
