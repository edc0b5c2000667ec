/*
 * Paints the label side of the review-of-systems grid from plain widgets, with each cell drawing
 * its own one-pixel lines. The column constructor gives each root item a cell and hands the root's
 * children to buildItems, which recurses to the right and collects the leaf cells in leaves_.
 * Neighbouring cells share lines: a nested cell draws just its right and bottom, leaving left and
 * top to the cell before or above it. Heights are row counts times one row height, so labels line
 * up with a checklist built on the same row height.
 */
#include "ui/templates/oe_monitoring_label_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kRootStrip = 20;
constexpr int kRootBox = 160;

QLabel* labelIn(OeMonitoringCell* cell, const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(text, cell);
    label->setObjectName(QStringLiteral("oeMonitoringLabel"));
    label->setWordWrap(true);
    label->setAlignment(align);
    // The tooltip repeats the whole text because a cell of fixed height can cut a long wrapped
    // label.
    label->setToolTip(text);
    label->setFont(theme::fontFor(theme::current(), theme::current().labelSmall));
    label->setContentsMargins(4, 0, 4, 0);
    cell->content()->addWidget(label);
    return label;
}

QVBoxLayout* tight(QVBoxLayout* layout) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace HIS_LOCAL
} // namespace

// C++ keeps the sign in %, so the turns are brought into 0 to 3 in two steps: -1 gives (-1 + 4) %
// 4 = 3, and 5 gives 1.
RotatedLabel::RotatedLabel(const QString& text, int quarterTurns, QWidget* parent)
    : QWidget(parent), text_(text), turns_(((quarterTurns % 4) + 4) % 4) {
    setToolTip(text);
}

void RotatedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setToolTip(text);
    update();
}

void RotatedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(theme::current().text);
    p.setFont(font());
    // An odd number of turns swaps the sides of the text box, so that wrapping uses the widget's
    // height. A 20 by 120 widget with 3 turns lays its text out in 120 by 20 around the centre,
    // rotated by 270 degrees.
    const bool sideways = turns_ % 2 == 1;
    const QSizeF box = sideways ? QSizeF(height(), width()) : QSizeF(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(90.0 * turns_);
    p.drawText(QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()),
               Qt::AlignCenter | Qt::TextWordWrap, text_);
}

OeMonitoringCell::OeMonitoringCell(int height, int sides, QWidget* parent)
    : QWidget(parent), sides_(sides), content_(HIS_LOCAL::tight(new QVBoxLayout(this))) {
    setObjectName(QStringLiteral("oeMonitoringCell"));
    if (height > 0) setFixedHeight(height);
    // One pixel is kept free on each painted side, since child widgets are drawn over this one and
    // would hide the line.
    content_->setContentsMargins(sides & left ? 1 : 0, sides & top ? 1 : 0, sides & right ? 1 : 0, sides & bottom ? 1 : 0);
}

void OeMonitoringCell::setShaded(bool shaded) {
    shaded_ = shaded;
    update();
}

void OeMonitoringCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const theme::Tokens& t = theme::current();
    // The fill comes first, or it would cover the border lines.
    if (shaded_) p.fillRect(rect(), t.tileFill);
    p.setPen(QPen(t.ink, 1));
    const int r = width() - 1, b = height() - 1;
    if (sides_ & left) p.drawLine(0, 0, 0, b);
    if (sides_ & top) p.drawLine(0, 0, r, 0);
    if (sides_ & right) p.drawLine(r, 0, r, b);
    if (sides_ & bottom) p.drawLine(0, b, r, b);
}

OeMonitoringLabelColumn::OeMonitoringLabelColumn(const OeItems& items, std::optional<int> headHeight, int rowHeight,
                                                 QWidget* parent)
    : QWidget(parent), rowHeight_(rowHeight) {
    setObjectName(QStringLiteral("oeMonitoringLabelColumn"));
    setFixedWidth(kWidth);
    auto* column = HIS_LOCAL::tight(new QVBoxLayout(this));
    using S = OeMonitoringCell::Side;
    if (headHeight) {
        auto* head = new OeMonitoringCell(*headHeight, S::left | S::top | S::right | S::bottom, this);
        head->setObjectName(QStringLiteral("oeMonitoringLabelHead"));
        auto* date = HIS_LOCAL::labelIn(head, QStringLiteral("Огноо /цаг/"), Qt::AlignCenter);
        date->setFixedHeight(30);
        auto* divider = new OeMonitoringCell(1, S::top, head);
        head->content()->addWidget(divider);
        HIS_LOCAL::labelIn(head, QStringLiteral("Үнэлгээ"), Qt::AlignCenter);
        column->addWidget(head);
    }
    const int rootWidth = headHeight ? HIS_LOCAL::kRootStrip : HIS_LOCAL::kRootBox;
    const int rest = headHeight ? kWidth - HIS_LOCAL::kRootStrip : 800;
    // With a head the strip and the rest make 20 + 440 = 460, which is kWidth; without one they
    // make 160 + 800 = 960, so the width set above is replaced.
    if (!headHeight) setFixedWidth(rootWidth + rest);
    // With a head, its bottom line already closes the first root at the top.
    bool first = !headHeight;
    for (const OeVSMT& root : items) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        const int sides = S::left | S::right | S::bottom | (first ? S::top : 0);
        auto* rootCell = new OeMonitoringCell(root.totalRows() * rowHeight, sides, row);
        rootCell->setObjectName(QStringLiteral("oeMonitoringRootLabel"));
        rootCell->setFixedWidth(rootWidth);
        const QString text = QString::fromStdString(root.shownLabel());
        if (headHeight) {
            auto* turned = new RotatedLabel(text, 3, rootCell);
            turned->setFont(theme::fontFor(theme::current(), theme::current().labelSmall));
            rootCell->content()->addWidget(turned);
        } else {
            HIS_LOCAL::labelIn(rootCell, text);
        }
        line->addWidget(rootCell);
        auto* nested = new QWidget(row);
        nested->setFixedWidth(rest);
        // The root itself is not added to leaves_, so a root with no children adds no leaf cell.
        buildItems(nested, HIS_LOCAL::tight(new QVBoxLayout(nested)), root.children, &root, rest);
        line->addWidget(nested, 0, Qt::AlignTop);
        column->addWidget(row);
        first = false;
    }
    column->addStretch(1);
}

// Builds one level of the tree into the given column and calls itself for each node with children.
// Finishing a node's children before its next sibling puts leaves_ in tree order.
void OeMonitoringLabelColumn::buildItems(QWidget* box, QVBoxLayout* into, const OeItems& nodes, const OeVSMT* parent,
                                         int width) {
    using S = OeMonitoringCell::Side;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const OeVSMT& node = nodes[i];
        const bool shaded = (i == 0 && parent && parent->firstIsNormal) || node.grey;
        const QString text = QString::fromStdString(node.shownLabel());
        if (node.children.empty()) {
            auto* cell = new OeMonitoringCell(node.rows * rowHeight_, S::right | S::bottom, box);
            cell->setFixedWidth(width);
            cell->setShaded(shaded);
            HIS_LOCAL::labelIn(cell, text);
            leaves_.push_back(cell);
            into->addWidget(cell);
            continue;
        }
        auto* row = new QWidget(box);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        // A third goes to the node and the remainder, with what the division drops, to its
        // children: 440 splits into 146 and 294, then 294 into 98 and 196.
        const int own = width / 3;
        // This height and the leaves' heights are both rows times rowHeight_; the cell spans its
        // nested column only while totalRows() agrees with the rows below it.
        auto* cell = new OeMonitoringCell(node.totalRows() * rowHeight_, S::right | S::bottom, row);
        cell->setFixedWidth(own);
        cell->setShaded(shaded);
        HIS_LOCAL::labelIn(cell, text);
        line->addWidget(cell);
        auto* nested = new QWidget(row);
        nested->setFixedWidth(width - own);
        buildItems(nested, HIS_LOCAL::tight(new QVBoxLayout(nested)), node.children, &node, width - own);
        line->addWidget(nested, 0, Qt::AlignTop);
        into->addWidget(row);
    }
}

} // namespace his

#include "moc_oe_monitoring_label_column.cpp"
