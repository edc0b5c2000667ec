/*
 * Measures and paints a grid's header: column descriptions come from the model by section index,
 * the fill and the check-all state from the holder. Width calculation, tooltip and painting share
 * one font and the same paddings, so a label that was given its full width is also drawn whole; a
 * change to one of the three must reach the others. Part rectangles are worked out on demand from
 * the section's current position and size, and no geometry is stored here.
 */
#include "ui/common/table/table_header_view.h"

#include <algorithm>
#include <limits>

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

#include "core/app/table/app_table_provider.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/table/app_table_model.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kPad = 10;
constexpr int kChildWidth = 150;
constexpr int kSortButton = 40;
constexpr int kSortArrow = 20;
constexpr int kCheckBox = 20;

QFont labelFont(const theme::Tokens& t) {
    theme::TextStyle style = t.bodySmall;
    style.weight = 800;
    return theme::fontFor(t, style);
}

// A label may break into lines at "\n": its width is its widest line's.
int labelAdvance(const QFontMetrics& metrics, const QString& label) {
    int widest = 0;
    for (const QString& line : label.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace HIS_LOCAL
} // namespace

TableHeaderView::TableHeaderView(AppTableModel* model, AppTableProvider* holder,
                                 std::function<bool(int)> sortsAscending, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), model_(model), holder_(holder), sortsAscending_(std::move(sortsAscending)) {
    setObjectName(QStringLiteral("appTableHeader"));
    // The sections are painted on the viewport, so that is the widget to update. This repaints
    // only; section widths are not worked out again here.
    connect(holder_, &AppTableProvider::changed, viewport(), qOverload<>(&QWidget::update));
}

// Without sub-columns the sum is 0. Each width is turned into whole pixels by itself, as in
// childRects, so the sum matches the painted cells: widths of 80, none and 60 give 80 + 150 + 60 =
// 290.
int TableHeaderView::childrenWidth(const AppTableColumnMeta& column) {
    int width = 0;
    if (column.children)
        for (const auto& child : *column.children) width += child.width ? int(*child.width) : HIS_LOCAL::kChildWidth;
    return width;
}

namespace {
namespace HIS_LOCAL {
// The width of a column showing up to `most` pixels of its label.
int labelRoom(const AppTableColumnMeta& column, int most) {
    // 0 means that the label does not decide this column's width.
    if (column.type == EnumTableColumnType::checkbox || TableHeaderView::hasChildren(column)) return 0;
    const QFontMetrics metrics(labelFont(theme::current()));
    const int label = labelAdvance(metrics, translate(QString::fromStdString(column.label)));
    // A sortable column has its button's slot in place of the right padding: an 80 px label needs
    // 10 + 80 + 40 + 1 = 131 px, and 10 + 80 + 10 + 1 = 101 px without sorting. With `most` at
    // 120, a 300 px label counts as 120, which gives 171 px when sortable.
    const int room = column.sortable ? kSortButton : kPad;
    // One pixel of slack: the painter's text rectangle rounds.
    return kPad + std::min(label, most) + room + 1;
}
} // namespace HIS_LOCAL
} // namespace

int TableHeaderView::minimumWidth(const AppTableColumnMeta& column) { return HIS_LOCAL::labelRoom(column, kLabelFloor); }

int TableHeaderView::labelWidth(const AppTableColumnMeta& column) {
    return HIS_LOCAL::labelRoom(column, std::numeric_limits<int>::max());
}

// A section is as wide as its label painted whole (with its sort button), as the columns count it.
QSize TableHeaderView::sectionSizeFromContents(int logicalIndex) const {
    // The base size supplies the height, and also the width for check-box columns and for indexes
    // outside the model's columns.
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (logicalIndex < 0 || logicalIndex >= model_->columnCount()) return size;
    const AppTableColumnMeta& column = model_->column(logicalIndex);
    if (hasChildren(column)) size.setWidth(childrenWidth(column));
    else if (column.type != EnumTableColumnType::checkbox) size.setWidth(labelWidth(column));
    return size;
}

QRect TableHeaderView::labelRect(int section) const {
    QRect text = sectionRect(section);
    // The padding is taken off both sides later, so only 40 - 10 = 30 px go here and the text ends
    // where the button's slot begins. A 131 px section leaves 101 px, less 20 px of padding: 81 px
    // for an 80 px label and its pixel of slack.
    if (model_->column(section).sortable) text.setRight(text.right() - HIS_LOCAL::kSortButton + HIS_LOCAL::kPad);
    return text;
}

QString TableHeaderView::sectionToolTip(int section) const {
    if (section < 0 || section >= model_->columnCount()) return {};
    const AppTableColumnMeta& column = model_->column(section);
    if (column.type == EnumTableColumnType::checkbox) return {};
    const QString label = translate(QString::fromStdString(column.label));
    const QFontMetrics metrics(HIS_LOCAL::labelFont(theme::current()));
    if (hasChildren(column)) {
        // A label over sub-columns is centred across the whole section, so just the two paddings
        // are taken off.
        const int band = sectionSize(section) - 2 * HIS_LOCAL::kPad;
        return HIS_LOCAL::labelAdvance(metrics, label) > band ? label : QString();
    }
    const int room = labelRect(section).width() - 2 * HIS_LOCAL::kPad;
    return HIS_LOCAL::labelAdvance(metrics, label) > room ? label : QString();
}

bool TableHeaderView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // logicalIndexAt gives -1 where there is no section; sectionToolTip answers that with an
        // empty text, which hides the tip.
        const QString tip = sectionToolTip(logicalIndexAt(help->pos()));
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, viewport());
        }
        // The event ends here in both cases, since the base class would otherwise look for a
        // tooltip in the model.
        return true;
    }
    return QHeaderView::viewportEvent(event);
}

QRect TableHeaderView::sectionRect(int section) const {
    // The position is relative to the viewport, so the rectangles built on this one follow
    // horizontal scrolling.
    return QRect(sectionViewportPosition(section), 0, sectionSize(section), height());
}

QRect TableHeaderView::sortArrowRect(int section) const {
    const QRect cell = sectionRect(section);
    // QRect::right() is the last pixel inside, hence the + 1: in a 100 px section at 0 the slot
    // covers 60 to 99, and the arrow centred in it covers 69 to 88.
    const QRect button(cell.right() - HIS_LOCAL::kSortButton + 1, cell.center().y() - HIS_LOCAL::kSortButton / 2,
                       HIS_LOCAL::kSortButton, HIS_LOCAL::kSortButton);
    return QRect(button.center() - QPoint(HIS_LOCAL::kSortArrow / 2, HIS_LOCAL::kSortArrow / 2),
                 QSize(HIS_LOCAL::kSortArrow, HIS_LOCAL::kSortArrow));
}

QRect TableHeaderView::checkBoxRect(int section) const {
    const QRect cell = sectionRect(section);
    return QRect(cell.left() + HIS_LOCAL::kPad, cell.center().y() - HIS_LOCAL::kCheckBox / 2, HIS_LOCAL::kCheckBox,
                 HIS_LOCAL::kCheckBox);
}

std::vector<QRect> TableHeaderView::childRects(int section) const {
    std::vector<QRect> rects;
    if (section < 0 || section >= model_->columnCount()) return rects;
    const AppTableColumnMeta& column = model_->column(section);
    if (!hasChildren(column)) return rects;
    const QRect cell = sectionRect(section);
    // The cells take the bottom 35 px. At a height of 57 they start at 57 - 35 = 22, which is the
    // band height paintSection leaves for the label above them.
    const int top = cell.bottom() + 1 - kHeight;
    int x = cell.left();
    for (const auto& child : *column.children) {
        const int width = child.width ? int(*child.width) : HIS_LOCAL::kChildWidth;
        rects.emplace_back(x, top, width, kHeight);
        x += width;
    }
    return rects;
}

void TableHeaderView::paintLabel(QPainter& p, const QRect& cell, const QString& text, const QFont& font,
                                 Qt::Alignment align) const {
    const QRect inner = cell.adjusted(HIS_LOCAL::kPad, 0, -HIS_LOCAL::kPad, 0);
    if (inner.width() <= 0) return;
    p.setFont(font);
    const QFontMetrics metrics(font);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Each line is cut by itself, so a first line that is too long does not cost the second its
    // text.
    for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, inner.width());
    p.drawText(inner, int(align), lines.join(QLatin1Char('\n')));
}

void TableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (logicalIndex < 0 || logicalIndex >= model_->columnCount()) return;
    const theme::Tokens& t = theme::current();
    QPainter& p = *painter;
    // The header paints its sections with a shared painter, so the pen, font and render hint
    // changed here must be put back by the restore at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const std::optional<Argb> fill = holder_->sharedMeta()->headerFill;
    // A fill given as data keeps its labels readable in the dark theme too.
    const QColor ink = fill ? theme::readableInk(t, t.onPrimary, QColor::fromRgba(*fill)) : t.onSurfaceText;
    // The fill is worked out against the ink, so the ink has to be settled first.
    p.fillRect(rect, fill ? theme::readableFill(t, QColor::fromRgba(*fill), ink) : t.surface);
    p.setPen(t.border);
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    const AppTableColumnMeta& column = model_->column(logicalIndex);
    const QFont font = HIS_LOCAL::labelFont(t);
    const QString label = translate(QString::fromStdString(column.label));
    p.setPen(ink);
    if (column.type == EnumTableColumnType::checkbox) {
        const bool all = holder_->isAllChecked();
        Glyph::paint(p, checkBoxRect(logicalIndex), all ? Glyph::checkBox : Glyph::checkBoxBlank,
                     all ? t.primary : t.mutedText);
    } else if (hasChildren(column)) {
        const int bandHeight = rect.height() - kHeight;
        paintLabel(p, QRect(rect.left(), rect.top(), rect.width(), bandHeight), label, font, Qt::AlignCenter);
        p.setPen(t.border);
        p.drawLine(QPoint(rect.left(), rect.top() + bandHeight), QPoint(rect.right(), rect.top() + bandHeight));
        const std::vector<QRect> cells = childRects(logicalIndex);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // The divider left the border colour in the pen, and paintLabel sets the font but no
            // pen.
            p.setPen(ink);
            paintLabel(p, cells[i], translate(QString::fromStdString((*column.children)[i].label)), font,
                       Qt::AlignLeft | Qt::AlignVCenter);
        }
    } else {
        QRect text = rect;
        // This must stay the same cut as in labelRect, by which the tooltip decides whether the
        // label was shortened.
        if (column.sortable) text.setRight(rect.right() - HIS_LOCAL::kSortButton + HIS_LOCAL::kPad);
        paintLabel(p, text, label, font, Qt::AlignLeft | Qt::AlignVCenter);
        if (column.sortable) {
            // Without a callback the arrow points down.
            const bool down = !sortsAscending_ || sortsAscending_(logicalIndex);
            Glyph::paint(p, sortArrowRect(logicalIndex),
                         down ? Glyph::arrowDownward : Glyph::arrowUpward, t.primary);
        }
    }
    p.restore();
}

} // namespace his

#include "moc_table_header_view.cpp"
