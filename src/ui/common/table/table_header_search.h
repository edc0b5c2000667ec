#pragma once

// The header search of a data table: under each column header the search control of the
// column's kind (a text field with its operator button, a date, time or date-time picker, a
// dropdown). Each change goes to the table's holder as a filter change of that column: a text
// 400 ms after its last change with the chosen operator, a picked value at once with "li".

#include <functional>
#include <string>

#include <QString>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_search.h"
#include "ui/common/table/table_aligned_row.h"

class QHeaderView;
class QMenu;
class QToolButton;

namespace his {

class AppTableProvider;
class DelayTimer;
class FieldEditor;
class TextController;

class TableSearchCell : public QWidget {
    Q_OBJECT
public:
    // The cell's column as it is now, the operator and the value.
    using Changed = std::function<void(const AppTableColumnMeta& column, const std::string& operation,
                                       const QString& value)>;
    static constexpr int kTextDelayMs = 400;

    // The text control starts with the column's term of `filter` (see TableSearch::initialText).
    TableSearchCell(AppTableColumnMeta column, const BaseFilter& filter, Changed onChanged, QWidget* parent = nullptr);

    const AppTableColumnMeta& column() const { return column_; }
    // A new description of the same kind at this place: the operator and value stay.
    void setColumn(AppTableColumnMeta column) { column_ = std::move(column); }
    TableSearch::Control control() const { return control_; }
    const std::string& operation() const { return operation_; }
    // The last value handed on (or the one the text control started with).
    const QString& value() const { return value_; }

    // The text control's parts (null for other kinds).
    FieldEditor* editor() const { return editor_; }
    QToolButton* operatorButton() const { return operatorButton_; }
    // The control of other kinds (a picker or a dropdown).
    QWidget* picker() const { return picker_; }
    // Opens the operator menu under its button; the open menu, or null.
    void openOperatorMenu();
    QMenu* operatorMenu() const;
    // Makes `operation` current and hands it on at once with the stored value.
    void chooseOperator(const std::string& operation);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildText(const BaseFilter& filter);
    void buildPicker();
    void handOn(const QString& value);
    void render();

    AppTableColumnMeta column_;
    TableSearch::Control control_;
    Changed onChanged_;
    std::string operation_ = TableSearch::kInitialOperator;
    QString value_;
    TextController* controller_ = nullptr;
    FieldEditor* editor_ = nullptr;
    QToolButton* operatorButton_ = nullptr;
    QWidget* picker_ = nullptr;
    DelayTimer* delay_ = nullptr;
    QMenu* menu_ = nullptr;
};

// The row of search cells under the header; a hidden column takes no room, a column without a
// control keeps its room empty.
class TableHeaderSearch : public TableAlignedRow {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;  // a 1 px gap above the 35 px row
    TableHeaderSearch(AppTableProvider* holder, QHeaderView* header, QWidget* parent = nullptr);

    // The search cell of a section (null for an empty place).
    TableSearchCell* cell(int section) const;

private:
    // Cells for the description's columns; a cell of the same kind at its place is kept.
    void sync();

    AppTableProvider* holder_;
};

} // namespace his
