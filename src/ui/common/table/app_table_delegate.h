#pragma once

// Paints every cell kind of a data table (no widget per cell) and makes the editors of the
// editable kinds while a row is edited or added.

#include <vector>

#include <QRect>
#include <QStyledItemDelegate>

#include "core/app/table/table_meta.h"

namespace his {

class AppTableModel;
class AppTableProvider;
class TablePictures;

class AppTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    AppTableDelegate(AppTableModel* model, AppTableProvider* holder, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    // Where the buttons of an action cell sit inside its rectangle, in the actions' order.
    static std::vector<QRect> actionRects(const QRect& cell, const std::vector<AppTableCellActionMeta>& actions);
    // The width a cell's content takes whole as it is painted: its text (or chip, box, circle or
    // buttons) and the padding; nothing for a barcode, which is as wide as it is given.
    static int contentWidth(const AppTableColumnMeta& column, const QString& text);
    // The chip of a status or category cell.
    static QRect chipRect(const QRect& cell, const QString& text, const QFont& font, int maxHeight, int margin);
    // The pictures of the avatar cells; `loaded` asks for a repaint.
    TablePictures* pictures() const { return pictures_; }

private:
    AppTableModel* model_;
    AppTableProvider* holder_;
    TablePictures* pictures_;
};

} // namespace his
