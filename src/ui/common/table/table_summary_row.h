#pragma once

// The summary row under a table's rows: for each column with a summary function its figure over
// the rows the table shows, behind a button that opens the function menu; other columns stay
// empty.

#include <functional>
#include <string>

#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "ui/common/table/table_aligned_row.h"

class QHeaderView;
class QLabel;
class QMenu;
class QToolButton;

namespace his {

class AppTableProvider;

// The rows the figures are computed over (the holder's, or those handed to the table).
using TableSummaryRows = std::function<const TableRows&()>;

class TableSummaryCell : public QWidget {
    Q_OBJECT
public:
    TableSummaryCell(AppTableProvider* holder, TableSummaryRows rows, AppTableColumnMeta column,
                     QWidget* parent = nullptr);

    const AppTableColumnMeta& column() const { return column_; }
    void setColumn(AppTableColumnMeta column);
    const std::string& function() const { return function_; }
    // The figure shown ("" when none); the function button (null without a summary).
    QString valueText() const;
    QToolButton* functionButton() const { return button_; }
    void openFunctionMenu();
    QMenu* functionMenu() const;
    // Makes `function` current and shows its figure.
    void chooseFunction(const std::string& function);
    // Computes the figure again from the rows.
    void render();

private:
    AppTableProvider* holder_;
    TableSummaryRows rows_;
    AppTableColumnMeta column_;
    std::string function_;
    QToolButton* button_ = nullptr;
    QLabel* value_ = nullptr;
    QMenu* menu_ = nullptr;
};

class TableSummaryRow : public TableAlignedRow {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;
    TableSummaryRow(AppTableProvider* holder, TableSummaryRows rows, QHeaderView* header, QWidget* parent = nullptr);

    // The summary cell of a section (null where the column has no summary).
    TableSummaryCell* cell(int section) const;
    // Computes every figure again (the rows changed without the holder noticing).
    void refresh();

private:
    void sync();

    AppTableProvider* holder_;
    TableSummaryRows rows_;
};

} // namespace his
