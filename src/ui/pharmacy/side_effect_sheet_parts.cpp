/*
 * Builds the visual pieces of the sheet from plain Qt frames and layouts, marking them with object
 * names and dynamic properties for styling. RadioGroupRow creates one GroupItem per option and
 * puts their radio buttons into one button group, using the option's index as the button id. A
 * click travels from the item to its radio button, then through the group to the callback as the
 * option's text. Stored values go the other way through setGroupValue, which does not trigger the
 * callback.
 */
#include "ui/pharmacy/side_effect_sheet_parts.h"

#include <utility>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/common/flow_layout.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kBoxPadding = 12;
constexpr int kCellHeight = 40;
constexpr int kCellPadding = 6;
constexpr int kOptionPadding = 4;

} // namespace HIS_LOCAL
} // namespace

YellowBox::YellowBox(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("yellowBox"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(HIS_LOCAL::kBoxPadding, HIS_LOCAL::kBoxPadding, HIS_LOCAL::kBoxPadding,
                               HIS_LOCAL::kBoxPadding);
    layout->setSpacing(theme::current().space.xs);
}

// Appends to the layout made in the constructor, so a second call stacks another widget below the
// first and does not replace it.
void YellowBox::setChild(QWidget* child) { layout()->addWidget(child); }

YellowBox* sectionTitle(const QString& title, QWidget* parent) {
    auto* box = new YellowBox(parent);
    box->setChild(sheetText(title, box, true));
    return box;
}

QLabel* sheetText(const QString& text, QWidget* parent, bool bold) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (bold) {
        const theme::Tokens& t = theme::current();
        label->setFont(theme::fontFor(t, t.titleSmall));
    }
    return label;
}

SheetRow::SheetRow(QWidget* parent) : QFrame(parent) {
    setProperty("sheetRow", true);
    layout_ = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the cells off the pixel row where the line under the row is
    // drawn.
    layout_->setContentsMargins(0, 0, 0, 1);
    layout_->setSpacing(0);
}

QFrame* SheetRow::addCell(const QString& label, QWidget* input, int stretch, bool fill) {
    auto* cell = new QFrame(this);
    cell->setProperty("sheetCell", true);
    auto* row = new QHBoxLayout(cell);
    // The extra 1 on the right leaves room for the cell's vertical line, so the visible padding is
    // 6 on both sides.
    row->setContentsMargins(HIS_LOCAL::kCellPadding, HIS_LOCAL::kCellPadding, HIS_LOCAL::kCellPadding + 1,
                            HIS_LOCAL::kCellPadding);
    row->setSpacing(HIS_LOCAL::kCellPadding);
    QLabel* text = sheetText(label, cell);
    text->setWordWrap(false);
    row->addWidget(text, 0, Qt::AlignVCenter);
    // A filling input gets all the stretch. Otherwise the trailing stretch takes the spare width
    // and holds label and input at the left; a cell without an input also goes this way, even when
    // fill is set.
    if (input && fill) {
        row->addWidget(input, 1);
    } else {
        if (input) row->addWidget(input, 0, Qt::AlignVCenter);
        row->addStretch(1);
    }
    layout_->addWidget(cell, stretch);
    return cell;
}

// QStringList::value returns an empty string for an index outside the list, so such an item is
// blank and does not assert.
GroupItem::GroupItem(int index, const QStringList& options, int width, bool bordered, QWidget* parent)
    : QFrame(parent), index_(index), option_(options.value(index)) {
    setObjectName(QStringLiteral("groupItem"));
    if (bordered) setProperty("groupItem", QStringLiteral("bordered"));
    setFixedSize(width, HIS_LOCAL::kCellHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(HIS_LOCAL::kOptionPadding, 0, HIS_LOCAL::kOptionPadding, bordered ? 1 : 0);
    row->setSpacing(HIS_LOCAL::kOptionPadding);
    radio_ = new QRadioButton(this);
    radio_->setObjectName(QStringLiteral("radioButton"));
    radio_->setAccessibleName(option_);
    row->addWidget(radio_, 0, Qt::AlignVCenter);
    QLabel* text = sheetText(option_, this);
    text->setObjectName(QStringLiteral("groupItemText"));
    text->setFont(theme::fontFor(theme::current(), theme::TextStyle{11, 500, 0}));
    // Must follow setFont, since the limit is measured from the label's current font. A line
    // spacing of 14 gives 2 * 14 + 2 = 30, which fits the cell height of 40.
    text->setMaximumHeight(2 * text->fontMetrics().lineSpacing() + 2);
    row->addWidget(text, 1, Qt::AlignVCenter);
}

// Uses click() because it makes the group emit idClicked; setChecked would change the button
// without reporting the choice.
void GroupItem::mousePressEvent(QMouseEvent* event) {
    // The option's text chooses as its radio button does.
    if (event->button() == Qt::LeftButton && radio_->isEnabled()) radio_->click();
    QFrame::mousePressEvent(event);
}

RadioGroupRow::RadioGroupRow(const QStringList& options, int cellWidth, bool bordered,
                             std::function<void(const QString& option)> onChanged, QWidget* parent)
    : QFrame(parent), group_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("radioGroupRow"));
    if (bordered) setProperty("sheetCell", QStringLiteral("left"));
    group_->setExclusive(true);
    auto* flow = new FlowLayout(this, 0, 0);
    flow->setContentsMargins(bordered ? 1 : 0, 0, 0, 0);
    for (int i = 0; i < options.size(); ++i) {
        auto* item = new GroupItem(i, options, cellWidth, bordered, this);
        flow->addWidget(item);
        group_->addButton(item->radio(), i);
        items_.push_back(item);
    }
    // idClicked comes from clicks and not from setChecked, so showing a stored value cannot call
    // back into the code that stored it. The id is the index given to addButton and so finds the
    // item directly.
    connect(group_, &QButtonGroup::idClicked, this, [this, onChanged = std::move(onChanged)](int id) {
        if (onChanged && id >= 0 && static_cast<std::size_t>(id) < items_.size()) onChanged(items_[id]->option());
    });
}

// An empty value, or one equal to no option, clears the row. Buttons already in the right state
// are skipped.
void RadioGroupRow::setGroupValue(const std::optional<QString>& value) {
    for (GroupItem* item : items_) {
        const bool chosen = value && *value == item->option();
        if (item->radio()->isChecked() == chosen) continue;
        // An exclusive group keeps one button checked: let go of it to clear.
        group_->setExclusive(false);
        // With exclusivity off, no other button changes here. Going from the second option to the
        // first checks the first while the second stays checked until its own turn in the loop.
        item->radio()->setChecked(chosen);
        group_->setExclusive(true);
    }
}

} // namespace his

#include "moc_side_effect_sheet_parts.cpp"
