/*
 * Shows one calculated figure per summarised column, lined up with the table's header sections.
 * The row's sync matches cells to columns whenever the holder signals changed, and each cell's
 * render fetches the rows through the shared callback and computes its figure. The function picked
 * in a cell's menu lives in that cell alone, so it lasts as long as sync keeps the cell.
 */
#include "ui/common/table/table_summary_row.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_summary.h"
#include "ui/common/app_dropdowns.h"
#include "ui/theme/theme.h"

namespace his {

// function_ is worked out from the member column_, since the parameter has been moved from; this
// relies on column_ being declared before function_. render() comes last because it writes to both
// child widgets.
TableSummaryCell::TableSummaryCell(AppTableProvider* holder, TableSummaryRows rows, AppTableColumnMeta column,
                                   QWidget* parent)
    : QWidget(parent),
      holder_(holder),
      rows_(std::move(rows)),
      column_(std::move(column)),
      function_(TableSummary::initialFunction(column_)) {
    setObjectName(QStringLiteral("tableSummaryCell"));
    const auto& t = theme::current();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(t.space.m, 0, t.space.xs, 0);
    layout->setSpacing(t.space.xs);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("tableSummaryFunction"));
    button_->setAutoRaise(true);
    button_->setFont(theme::fontFor(t, t.labelSmall));
    connect(button_, &QToolButton::clicked, this, &TableSummaryCell::openFunctionMenu);
    layout->addWidget(button_);
    value_ = new QLabel(this);
    value_->setObjectName(QStringLiteral("tableSummaryValue"));
    QFont bold = theme::fontFor(t, t.bodySmall);
    bold.setWeight(QFont::ExtraBold);
    value_->setFont(bold);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(value_, 1);
    render();
}

// function_ is left alone, so a function the user picked survives an update of the column's
// description.
void TableSummaryCell::setColumn(AppTableColumnMeta column) {
    column_ = std::move(column);
    render();
}

QString TableSummaryCell::valueText() const { return value_->text(); }

void TableSummaryCell::openFunctionMenu() {
    // A closed menu stays in menu_ until the next opening, so the old one goes here; on the first
    // opening this deletes null, which does nothing.
    delete menu_;
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("tableSummaryFunctionMenu"));
    menu_->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    convertToPopupMenuItem(TableSummary::functions(), menu_);
    connect(menu_, &QMenu::triggered, this, [this](QAction* action) {
        chooseFunction(action->data().toString().toStdString());
    });
    // popup() returns at once, so the choice arrives later through triggered. The menu opens 35
    // pixels below the button's top edge.
    menu_->popup(button_->mapToGlobal(QPoint(0, 35)));
}

QMenu* TableSummaryCell::functionMenu() const { return menu_ && menu_->isVisible() ? menu_ : nullptr; }

void TableSummaryCell::chooseFunction(const std::string& function) {
    function_ = function;
    if (menu_) menu_->hide();
    render();
}

void TableSummaryCell::render() {
    // The function by its label in the interface language ("(Sum) :").
    QString label = QString::fromStdString(function_);
    for (const DropdownItem& item : TableSummary::functions())
        if (item.value == label) label = item.label;
    button_->setText(QStringLiteral("(%1) :").arg(label));
    // Each row's value at the column's key, the integer 0 where there is none.
    std::vector<Json> values;
    // Asked for on each render instead of being kept, so the figure follows whatever rows the
    // callback returns now.
    const TableRows& rows = rows_();
    values.reserve(rows.size());
    for (const TableRow& row : rows) {
        // Every row adds one entry, so values 4, null and 6 are summarised as 4, 0 and 6 and the
        // number of entries equals the number of rows.
        Json value = tableCellValue(row, holder_->meta().columns, column_.key);
        values.push_back(value.is_null() ? Json(0) : std::move(value));
    }
    const std::string figure = TableSummary::value(values, function_, column_.type);
    value_->setText(QString::fromStdString(figure));
}

TableSummaryRow::TableSummaryRow(AppTableProvider* holder, TableSummaryRows rows, QHeaderView* header,
                                 QWidget* parent)
    : TableAlignedRow(header, 0, parent), holder_(holder), rows_(std::move(rows)) {
    setObjectName(QStringLiteral("tableSummaryRow"));
    setFixedHeight(kHeight);
    // The row is no scroll area: a figure never reaches past the table's edges.
    setKeptInside(true);
    connect(holder_, &AppTableProvider::changed, this, &TableSummaryRow::sync);
    sync();
}

TableSummaryCell* TableSummaryRow::cell(int section) const { return qobject_cast<TableSummaryCell*>(cellAt(section)); }

void TableSummaryRow::refresh() {
    for (int section = 0; section < int(holder_->meta().columns.size()); ++section)
        if (TableSummaryCell* summary = cell(section)) summary->render();
}

// A cell is kept only if its section still shows the same column key. When columns a and b swap
// places, both sections get new cells, which start again from their initial function.
void TableSummaryRow::sync() {
    const TableColumns& columns = holder_->meta().columns;
    for (int section = 0; section < int(columns.size()); ++section) {
        const AppTableColumnMeta& column = columns[std::size_t(section)].column;
        TableSummaryCell* kept = cell(section);
        if (!column.summary) {
            setCell(section, nullptr);
        } else if (kept && kept->column().key == column.key) {
            kept->setColumn(column);
        } else {
            setCell(section, new TableSummaryCell(holder_, rows_, column, this));
        }
    }
    // The loop visits only sections that have a column now: after going from five columns to
    // three, it does not reach 3 and 4.
    truncate(int(columns.size()));
    place();
}

} // namespace his

#include "moc_table_summary_row.cpp"
