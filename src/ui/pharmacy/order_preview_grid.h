#pragma once

// The preview grid of the order-collection dialog: one row per prescription line with its
// number, its drug's name, one narrow quantity column per line (headed by that line's patient,
// the name turned a quarter clockwise) and the drug's summed quantity. A read-only model and a
// painted look, so a preview of hundreds of lines makes no widget per cell.

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace his {

class OrderCollectionDraft;

class OrderPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kNumberColumn = 0;
    static constexpr int kDrugColumn = 1;
    static constexpr int kFirstLineColumn = 2;

    explicit OrderPreviewModel(const OrderCollectionDraft& draft, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isLineColumn(int column) const;
    int totalColumn() const;
    // The draft changed: the rows, columns and names are read again.
    void refresh();

private:
    const OrderCollectionDraft& draft_;
    int lines_ = 0;
};

// The cells drawn as disabled fields: a quiet box with the value.
class DisabledFieldDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The grid's header: the patient names turned a quarter clockwise over the line columns, cut
// with an ellipsis; the other columns' labels at the bottom.
class PatientNameHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kHeight = 120;
    explicit PatientNameHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class OrderPreviewGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kCell = 30;  // a quantity box, with kGap between boxes
    static constexpr int kGap = 8;
    static constexpr int kNumberWidth = 48;

    explicit OrderPreviewGrid(const OrderCollectionDraft& draft, QWidget* parent = nullptr);
    OrderPreviewModel* previewModel() const { return model_; }
    // Follows the draft: rows, columns, names and the grid's height.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidths();

    OrderPreviewModel* model_;
};

} // namespace his
