/*
 * Supplies the building blocks from which a dialog assembles a grouped table: text cells,
 * dividers, rows, group bands and status chips. Nothing here keeps track of ticks; the caller
 * creates the boxes, connects them and passes them in, and the row or band becomes their parent.
 */
#include "ui/lab/lab_grouped_table.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/table/status_card.h"
#include "ui/theme/lab_collection_palette.h"
#include "ui/theme/theme.h"

namespace his::labGroupedTable {

// Empty text skips the translation lookup. Plain text format keeps markup in a note or name from
// being interpreted.
QLabel* cell(const QString& text, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text.isEmpty() ? QString() : translate(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // At normal weight no font is set, so the label goes on inheriting its parent's.
    if (weight != QFont::Normal) {
        QFont font = label->font();
        font.setWeight(weight);
        label->setFont(font);
    }
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The box gets no stretch and each cell a stretch of 1, so columns line up between rows only when
// the rows have the same number of cells.
TappableRow* row(QCheckBox* box, const QList<QWidget*>& cells, QWidget* parent, std::function<void()> onTap) {
    auto* frame = new TappableRow(std::move(onTap), parent);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    box->setParent(frame);
    layout->addWidget(box);
    for (QWidget* c : cells) {
        c->setParent(frame);
        layout->addWidget(c, 1);
    }
    return frame;
}

QFrame* band(QCheckBox* box, const QString& name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setAutoFillBackground(true);
    // The colour is set inside the callback, so the band follows a theme switch.
    theme::follow(frame, [frame] {
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::labCollection::band));
        frame->setPalette(palette);
    });
    auto* layout = new QHBoxLayout(frame);
    box->setParent(frame);
    layout->addWidget(box);
    // The cell is made empty and filled afterwards, so the group's name is shown title-cased
    // without going through the translation.
    QLabel* title = cell(QString(), QFont::Bold, frame);
    title->setObjectName(QStringLiteral("labGroupName"));
    title->setText(capitalizeCode(name));
    layout->addWidget(title, 1);
    return frame;
}

QWidget* statusChip(const QString& nameMn, QWidget* parent) {
    // The colour is looked up by the name as given, before title-casing; a name not in the table
    // gets the neutral one.
    const Argb colour = colorOfLowered(labOrderStatusColor(), nameMn).value_or(theme::labCollection::otherStatus);
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* chip = new StatusCard(capitalizeCode(nameMn), QColor::fromRgba(colour), {QMargins(8, 4, 8, 4), std::nullopt}, holder);
    chip->setObjectName(QStringLiteral("labOrderStatus"));
    layout->addWidget(chip);
    // The holder fills the column's share while the stretch keeps the chip at its own width.
    layout->addStretch(1);
    return holder;
}

TappableRow::TappableRow(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap)) {}

// Without a handler, or for another button, the press goes to the base class and can travel on to
// the parent. A press the tick box takes for itself does not arrive here.
void TappableRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onTap_) {
        event->accept();
        onTap_();
        return;
    }
    QFrame::mousePressEvent(event);
}

} // namespace his::labGroupedTable

#include "moc_lab_grouped_table.cpp"
