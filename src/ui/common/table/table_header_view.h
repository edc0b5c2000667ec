#pragma once

// The column header of the data grid, painted: a column's label (weight 800, cut with an
// ellipsis), the sort arrow of a sortable column (down until its first press, then turning with
// every press), the check-all box of a check-box column, and for a column with sub-columns its
// label centred over one cell per sub-column.

#include <functional>

#include <QHeaderView>

#include "core/app/table/table_meta.h"

namespace his {

class AppTableModel;
class AppTableProvider;

class TableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    // `sortsAscending(section)`: whether the section's next press sorts ascending.
    TableHeaderView(AppTableModel* model, AppTableProvider* holder, std::function<bool(int)> sortsAscending,
                    QWidget* parent = nullptr);

    static constexpr int kHeight = 35;
    static constexpr int kTwoLevelHeight = 57;
    // The width a column with sub-columns takes: the sum of theirs (150 for one without).
    static int childrenWidth(const AppTableColumnMeta& column);
    static bool hasChildren(const AppTableColumnMeta& column) { return column.children && !column.children->empty(); }

    // Labels get at least this much room before they are cut (less when they need less).
    static constexpr int kLabelFloor = 120;
    // The narrowest width of a column that shows its label whole, up to kLabelFloor of label.
    static int minimumWidth(const AppTableColumnMeta& column);
    // The width of a column that shows its whole label, however long.
    static int labelWidth(const AppTableColumnMeta& column);
    // The label's full text when the section shows it cut, else empty (the header's tooltip).
    QString sectionToolTip(int section) const;

    // Where a section's parts sit, in the header's viewport.
    QRect sortArrowRect(int section) const;
    QRect checkBoxRect(int section) const;
    // The sub-column labels' rectangles of a section with sub-columns, in their order.
    std::vector<QRect> childRects(int section) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool viewportEvent(QEvent* event) override;

private:
    QRect sectionRect(int section) const;
    // The rectangle the label of a plain section is drawn in, padding included.
    QRect labelRect(int section) const;
    void paintLabel(QPainter& p, const QRect& cell, const QString& text, const QFont& font, Qt::Alignment align) const;

    AppTableModel* model_;
    AppTableProvider* holder_;
    std::function<bool(int)> sortsAscending_;
};

} // namespace his
