/*
 * Hosts a table that depends on a range of days and builds it as late as possible. A new range or
 * a reload rebuilds the table at once if the tab is visible; otherwise a flag is set and showEvent
 * does the work later. A rebuild replaces the whole card and asks the stored callback for a fresh
 * description. The helpers in WorkListColumns adjust columns and supply common table settings for
 * such tabs.
 */
#include "ui/emr/day_range_table_tab.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

DayRangeTableTab::DayRangeTableTab(std::string dateRange, MetaFor metaFor, QWidget* parent)
    : QWidget(parent), dateRange_(std::move(dateRange)), metaFor_(std::move(metaFor)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Built at its first showing, when the session's practitioner is known.
    stale_ = true;
}

void DayRangeTableTab::setDateRange(std::string dateRange) {
    // The same range again costs no rebuild; reload is the way to force one.
    if (dateRange == dateRange_) return;
    dateRange_ = std::move(dateRange);
    if (isVisible()) buildTable();
    else stale_ = true;
}

void DayRangeTableTab::reload() {
    // Counts requests, not builds: three reloads of a hidden tab add three here but lead to a
    // single build when it is shown.
    ++reloadCount_;
    if (isVisible()) buildTable();
    else stale_ = true;
}

void DayRangeTableTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_ || afresh_) buildTable();
}

void DayRangeTableTab::buildTable() {
    // Cleared first, so the next showing does not build again unless something has changed or the
    // tab is set to build afresh.
    stale_ = false;
    ++builds_;
    if (card_) {
        // Hidden at once so that two cards are not seen together, but deleted later from the event
        // loop, because the rebuild may have been started by code still running inside the old
        // table.
        card_->hide();
        card_->deleteLater();
    }
    card_ = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    AppTable::Options options;
    // Optional: without this callback the table starts with no rows supplied here.
    if (rowsFor_) options.rows = rowsFor_();
    table_ = new AppTable(metaFor_(dateRange_), std::move(options), card_);
    // Without a name of its own the table takes the tab's, so appointmentRequestsTab gives
    // "appointmentRequestsTabTable".
    table_->setObjectName(tableName_.isEmpty() ? objectName() + QStringLiteral("Table") : tableName_);
    card_->setChild(table_);
    layout()->addWidget(card_);
}

namespace WorkListColumns {

// Takes the numbers as given, without sorting them or checking for duplicates.
TableColumns numbered(std::vector<std::pair<int, AppTableColumnMeta>> columns) {
    TableColumns out;
    out.reserve(columns.size());
    for (auto& [number, column] : columns) out.push_back({number, std::move(column)});
    return out;
}

AppTableColumnMeta rowNumber(std::string label) {
    AppTableColumnMeta column = readOnlyColumn("", std::move(label), EnumTableColumnType::rowIndex, 40);
    column.disableSearch = true;
    return column;
}

AppTableColumnMeta sized(AppTableColumnMeta column, double width) {
    column.width = width;
    return column;
}

AppTableColumnMeta status(AppTableColumnMeta column, const ColorTable* colors) {
    column.type = EnumTableColumnType::status;
    // A null table leaves the column's own colours in place.
    if (colors) column.colors = *colors;
    return column;
}

AppTableColumnMeta unsearched(AppTableColumnMeta column) {
    column.disableSearch = true;
    return column;
}

AppTableColumnMeta labelled(AppTableColumnMeta column, const TextCodeTable& labels) {
    column.labels = labels;
    return column;
}

AppTableCellActionMeta consultationAction(std::string label, TableRowCallback onTap) {
    AppTableCellActionMeta action;
    action.label = std::move(label);
    action.icon = Glyph::consultation;
    action.onTap = std::move(onTap);
    return action;
}

// Settings shared by the work list tables; a caller may still change the result, as it gets a new
// object on each call.
std::shared_ptr<AppTableMeta> tableMeta(EnumTableType type, TableColumns columns) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = type;
    meta->rowHeight = 34;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->columns = std::move(columns);
    return meta;
}

} // namespace WorkListColumns

} // namespace his

#include "moc_day_range_table_tab.cpp"
