/*
 * Shows an order-collection draft as a square of quantities, one row and one column per
 * prescription line, without owning or changing the draft. The model asks the draft for texts
 * whenever a cell is painted but remembers the line count, so whoever changes the draft must call
 * the grid's refresh() afterwards. That call resets the model, then sets the column widths and the
 * grid's height from the new count. The delegate and the header paint the cells and titles
 * straight from the model.
 */
#include "ui/pharmacy/order_preview_grid.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include "core/pharmacy/order_collection_draft.h"
#include "core/store/translator.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Room for a few rows; a longer preview scrolls inside the grid.
constexpr int kMaxShownRows = 8;

// The border colour at 102 of 255, which is 40 percent opaque, so the background shows through.
QColor disabledFieldFill(const theme::Tokens& t) {
    QColor fill = t.border;
    fill.setAlpha(102);
    return fill;
}

} // namespace HIS_LOCAL
} // namespace

// The draft is held by reference and must outlive the model.
OrderPreviewModel::OrderPreviewModel(const OrderCollectionDraft& draft, QObject* parent)
    : QAbstractTableModel(parent), draft_(draft), lines_(static_cast<int>(draft.lines().size())) {}

// A table has no child rows, so a valid parent gives 0; the column count follows the same rule.
int OrderPreviewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : lines_; }

// Two fixed columns, one per line and the total: 3 lines give 6 columns, with the lines at 2 to 4
// and the total at 5. An empty draft still has 3 columns.
int OrderPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFirstLineColumn + lines_ + 1;
}

bool OrderPreviewModel::isLineColumn(int column) const {
    return column >= kFirstLineColumn && column < kFirstLineColumn + lines_;
}

int OrderPreviewModel::totalColumn() const { return kFirstLineColumn + lines_; }

QVariant OrderPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        if (column == kDrugColumn) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignCenter);
    }
    if (role != Qt::DisplayRole) return {};
    if (column == kNumberColumn) return QString::number(index.row() + 1) + QStringLiteral(").");
    if (column == kDrugColumn) return draft_.drugName(row);
    if (isLineColumn(column)) return draft_.quantityText(row, static_cast<std::size_t>(column - kFirstLineColumn));
    if (column == totalColumn()) return draft_.rowTotalText(row);
    return {};
}

QVariant OrderPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == kNumberColumn) return translate("№");
    if (section == kDrugColumn) return translate("Drug_name");
    if (isLineColumn(section)) return draft_.patientName(static_cast<std::size_t>(section - kFirstLineColumn));
    if (section == totalColumn()) return translate("Total_quantity");
    return {};
}

// Enabled but neither selectable nor editable, which keeps the preview read-only.
Qt::ItemFlags OrderPreviewModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// Lines are both rows and columns here, so a full reset replaces separate insert and remove
// notices. The count must change between the two reset calls, or the view would see the new shape
// before it has dropped the old one.
void OrderPreviewModel::refresh() {
    beginResetModel();
    lines_ = static_cast<int>(draft_.lines().size());
    endResetModel();
}

// Draws the whole cell without the base class, so no style background, selection or focus mark
// appears. The painter is shared between cells: each way out must restore it.
void DisabledFieldDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const theme::Tokens& t = theme::current();
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.column() == OrderPreviewModel::kNumberColumn) {
        painter->setPen(t.text);
        painter->setFont(theme::fontFor(t, t.bodySmall));
        painter->drawText(option.rect, Qt::AlignCenter, text);
        painter->restore();
        return;
    }
    // Half the gap is taken off each side, so a cell of 38 holds a box of 30 and neighbouring
    // boxes stand 8 apart.
    const int gap = OrderPreviewGrid::kGap / 2;
    const QRectF box = QRectF(option.rect).adjusted(gap, gap, -gap, -gap);
    QPainterPath path;
    path.addRoundedRect(box, t.inputRadius, t.inputRadius);
    painter->fillPath(path, HIS_LOCAL::disabledFieldFill(t));
    painter->setPen(QPen(t.inputOutline, 1));
    painter->drawPath(path);
    painter->setPen(t.text);
    painter->setFont(theme::fontFor(t, t.bodySmall));
    const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    // The narrow quantity boxes get just 1 of padding, which leaves 28 of their 30 for the digits.
    const int pad = index.column() == OrderPreviewModel::kDrugColumn ? 6 : 1;
    const QRect textBox = box.toRect().adjusted(pad, 0, -pad, 0);
    // The font is set before this point because the text is cut by the painter's current metrics.
    painter->drawText(textBox, int(alignment), painter->fontMetrics().elidedText(text, Qt::ElideRight, textBox.width()));
    painter->restore();
}

PatientNameHeader::PatientNameHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("orderPreviewHeader"));
    setFixedHeight(kHeight);
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize PatientNameHeader::sizeHint() const { return {QHeaderView::sizeHint().width(), kHeight}; }

void PatientNameHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const theme::Tokens& t = theme::current();
    // Null for another kind of model; the sections are then drawn as upright labels.
    const auto* preview = qobject_cast<const OrderPreviewModel*>(model());
    const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    painter->save();
    painter->fillRect(rect, t.dialog);
    painter->setPen(t.heading);
    painter->setFont(theme::fontFor(t, t.titleSmall));
    const QFontMetrics metrics = painter->fontMetrics();
    if (preview && preview->isLineColumn(logicalIndex)) {
        // Read from top to bottom: the name turned a quarter clockwise about the section's middle.
        const int length = rect.height() - OrderPreviewGrid::kGap;
        // After the quarter turn the painter's x runs down the section and its y runs to the left.
        // The origin therefore starts a little right of the middle and the text box grows
        // leftwards over it. At a height of 120 the name gets 112, with 4 left free at both ends.
        painter->translate(rect.center().x() + metrics.ascent() / 2 - metrics.descent() / 2, rect.top() + OrderPreviewGrid::kGap / 2);
        painter->rotate(90);
        painter->drawText(QRect(0, 0, length, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, length));
    } else {
        const QRect label = rect.adjusted(OrderPreviewGrid::kGap / 2, 0, -OrderPreviewGrid::kGap / 2, -OrderPreviewGrid::kGap / 2);
        const Qt::Alignment align = logicalIndex == OrderPreviewModel::kDrugColumn ? Qt::AlignLeft : Qt::AlignHCenter;
        painter->drawText(label, int(align | Qt::AlignBottom), metrics.elidedText(text, Qt::ElideRight, label.width()));
        // The drug column carries a second label at its right edge, beside the line columns, whose
        // own headers are taken up by patient names.
        if (logicalIndex == OrderPreviewModel::kDrugColumn)
            painter->drawText(label, int(Qt::AlignRight | Qt::AlignBottom), translate("Quantity"));
    }
    painter->restore();
}

// The custom header goes in before the header settings below, since those apply to whichever
// header is installed at that moment. The model, header and delegate are children of the grid and
// are deleted with it.
OrderPreviewGrid::OrderPreviewGrid(const OrderCollectionDraft& draft, QWidget* parent)
    : QTableView(parent), model_(new OrderPreviewModel(draft, this)) {
    setObjectName(QStringLiteral("orderPreviewGrid"));
    setModel(model_);
    setHorizontalHeader(new PatientNameHeader(this));
    setItemDelegate(new DisabledFieldDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kCell + kGap);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The last column, the total, takes the width left over, which is why applyWidths() sets none
    // for it.
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(kCell + kGap);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    refresh();
}

// The model comes first: the widths and the height are both worked out from its new line count.
void OrderPreviewGrid::refresh() {
    model_->refresh();
    applyWidths();
    // An empty draft keeps the height of one row, and more than 8 lines scroll. With 3 lines the
    // height is 120 + 3 * 38 + 8 = 242 plus the frame.
    const int rows = std::clamp(model_->rowCount(), 1, HIS_LOCAL::kMaxShownRows);
    setFixedHeight(PatientNameHeader::kHeight + rows * (kCell + kGap) + 2 * frameWidth() + kGap);
}

// The drug column is a share of the viewport, so its width is worked out again after each resize.
void OrderPreviewGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    applyWidths();
}

void OrderPreviewGrid::applyWidths() {
    QHeaderView* header = horizontalHeader();
    header->resizeSection(OrderPreviewModel::kNumberColumn, kNumberWidth);
    // 40 percent of the viewport but at least 160: a viewport of 1000 gives 400, one of 300 gives
    // 160 instead of 120.
    header->resizeSection(OrderPreviewModel::kDrugColumn, std::max(160, viewport()->width() * 40 / 100));
    for (int column = OrderPreviewModel::kFirstLineColumn; column < model_->totalColumn(); ++column)
        header->resizeSection(column, kCell + kGap);
}

} // namespace his

#include "moc_order_preview_grid.cpp"
