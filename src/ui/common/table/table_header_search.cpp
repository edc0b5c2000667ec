/*
 * Puts a search control above each table column and turns what the user enters into filter calls
 * on the table's provider. TableHeaderSearch matches its cells to the provider's columns whenever
 * the provider changes. Each cell builds a text editor with an operator button, a picker, or
 * nothing, depending on the column's control kind. All input ends in handOn(), which stores the
 * value, redraws the operator sign and calls the callback that reaches onChangeFilter(). Typed
 * text gets there through a delay timer, pickers go directly. A null operatorButton_ is what tells
 * a picker cell from a text cell.
 */
#include "ui/common/table/table_header_search.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "core/app/table/app_table_provider.h"
#include "core/base/delay_timer.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kOperatorSize = 20;
constexpr int kCellGap = 6;

// A cleared picker gives an empty text, which is handed on like any other value.
QString isoText(const std::optional<DateTime>& value) {
    return value ? QString::fromStdString(value->toIsoString()) : QString();
}

} // namespace HIS_LOCAL
} // namespace

// `column` is moved from, so the control kind is worked out from column_; this needs column_ to be
// declared before control_ in the class.
TableSearchCell::TableSearchCell(AppTableColumnMeta column, const BaseFilter& filter, Changed onChanged, QWidget* parent)
    : QWidget(parent),
      column_(std::move(column)),
      control_(TableSearch::controlFor(column_)),
      onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("tableSearchCell"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (control_ == TableSearch::Control::text) buildText(filter);
    else if (control_ != TableSearch::Control::none) buildPicker();
}

void TableSearchCell::buildText(const BaseFilter& filter) {
    const auto& t = theme::current();
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("tableSearchField"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(t.space.xs, 0, t.space.xs, 0);
    row->setSpacing(t.space.xs);
    operatorButton_ = new QToolButton(frame);
    operatorButton_->setObjectName(QStringLiteral("tableSearchOperator"));
    operatorButton_->setFixedSize(HIS_LOCAL::kOperatorSize, HIS_LOCAL::kOperatorSize);
    operatorButton_->setAutoRaise(true);
    operatorButton_->setFont(theme::fontFor(t, t.labelSmall));
    connect(operatorButton_, &QToolButton::clicked, this, &TableSearchCell::openOperatorMenu);
    row->addWidget(operatorButton_);
    controller_ = new TextController(TableSearch::initialText(filter, column_), this);
    // The term the table starts with is this cell's value, so an operator change keeps it.
    value_ = controller_->text();
    editor_ = new FieldEditor(1, frame);
    editor_->setObjectName(QStringLiteral("tableSearchEditor"));
    editor_->bind(controller_);
    row->addWidget(editor_, 1);
    layout()->addWidget(frame);

    delay_ = new DelayTimer(this);
    // Edits and cursor moves only start the timer; the filter is called when it runs out, not at
    // the keystroke itself.
    delay_->setSingleShot(true);
    delay_->setInterval(std::chrono::milliseconds(kTextDelayMs));
    // The text is read when the timer runs out, so it is the editor's latest content and not the
    // content that started the timer.
    connect(delay_, &DelayTimer::timeout, this, [this] { handOn(controller_->text()); });
    // Listening starts after the initial text: only the user's edits and cursor moves count.
    connect(controller_, &TextController::changed, delay_, [this] { delay_->start(); });
    // Moving the cursor without editing also starts the timer, so the same term is handed on
    // again. The editor may have no line edit, in which case only text changes count.
    if (QLineEdit* line = editor_->lineEdit())
        connect(line, &QLineEdit::cursorPositionChanged, delay_, [this] { delay_->start(); });
    render();
}

void TableSearchCell::buildPicker() {
    // Shared by the date, time and date-time pickers: each hands on the ISO text of a whole
    // DateTime, even where the control shows only a part of it.
    const auto onDate = [this](std::optional<DateTime> value) { handOn(HIS_LOCAL::isoText(value)); };
    switch (control_) {
    case TableSearch::Control::date: {
        AppDatePicker::Options options;
        options.onChange = onDate;
        picker_ = new AppDatePicker(std::move(options), nullptr, this);
        break;
    }
    case TableSearch::Control::time: {
        AppTimePicker::Options options;
        options.label = QString();
        options.labelGap = 0;
        options.onChange = onDate;
        picker_ = new AppTimePicker(std::move(options), nullptr, this);
        break;
    }
    case TableSearch::Control::dateTime: {
        AppFullDatePicker::Options options;
        options.onChange = onDate;
        picker_ = new AppFullDatePicker(std::move(options), nullptr, this);
        break;
    }
    case TableSearch::Control::dropdown:
    case TableSearch::Control::status: {
        AppDropdown::Options options;
        options.hideLabel = true;
        options.labelGap = 0;
        options.padding = QMargins(theme::current().space.sm, theme::current().space.xs, theme::current().space.sm,
                                   theme::current().space.xs);
        // No choice is handed on as an empty text, the same as a cleared date.
        picker_ = new AppDropdown(TableSearch::choicesFor(column_), [this](const std::optional<QString>& value) {
            handOn(value.value_or(QString()));
        }, options, nullptr, this);
        break;
    }
    // No picker was made, so this leaves before the lines below use picker_.
    default: return;
    }
    picker_->setObjectName(QStringLiteral("tableSearchPicker"));
    layout()->addWidget(picker_);
}

void TableSearchCell::handOn(const QString& value) {
    // Stored first because a later operator change sends it again: after "12" has been handed on,
    // choosing another operator sends "12" with the new one.
    value_ = value;
    render();
    // Pickers and dropdowns have no operator button: they always send the initial operator.
    if (onChanged_) onChanged_(column_, operatorButton_ ? operation_ : std::string(TableSearch::kInitialOperator), value_);
}

void TableSearchCell::openOperatorMenu() {
    // Picker cells have no operator button, and the menu is placed relative to it.
    if (!operatorButton_) return;
    // Hiding a menu does not delete it, so the previous one is removed before its replacement is
    // made.
    delete menu_;
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("tableSearchOperatorMenu"));
    menu_->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    convertToPopupMenuItem(TableSearch::operators(), menu_);
    // popup() returns at once; the choice arrives later through this signal, with the operator's
    // name in the action's data.
    connect(menu_, &QMenu::triggered, this, [this](QAction* action) {
        chooseOperator(action->data().toString().toStdString());
    });
    menu_->popup(operatorButton_->mapToGlobal(QPoint(0, 35)));
}

QMenu* TableSearchCell::operatorMenu() const { return menu_ && menu_->isVisible() ? menu_ : nullptr; }

void TableSearchCell::chooseOperator(const std::string& operation) {
    operation_ = operation;
    if (menu_) menu_->hide();
    // Applies the new operator at once, without the typing delay, to the value handed on last.
    handOn(value_);
}

void TableSearchCell::render() {
    if (operatorButton_) operatorButton_->setText(TableSearch::operatorSign(operation_));
}

void TableSearchCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The dropdown is given its box width explicitly, so it has to follow each resize. The cast
    // gives null for the other pickers and for a cell without one, which are left to the layout.
    if (auto* dropdown = qobject_cast<AppDropdown*>(picker_)) dropdown->setBoxWidth(width());
}

TableHeaderSearch::TableHeaderSearch(AppTableProvider* holder, QHeaderView* header, QWidget* parent)
    : TableAlignedRow(header, HIS_LOCAL::kCellGap, parent), holder_(holder) {
    setObjectName(QStringLiteral("tableHeaderSearch"));
    setContentsMargins(0, 1, 0, 1);
    setBottomLine(true);
    connect(holder_, &AppTableProvider::changed, this, &TableHeaderSearch::sync);
    sync();
}

// Null when the section has no cell or holds a widget of another kind; sync() relies on this to
// know where a cell must be made.
TableSearchCell* TableHeaderSearch::cell(int section) const { return qobject_cast<TableSearchCell*>(cellAt(section)); }

// Brings the cells in line with the provider's columns, by position. It runs on every change of
// the provider, including those a search itself causes, so it must not rebuild cells needlessly.
void TableHeaderSearch::sync() {
    const TableColumns& columns = holder_->meta().columns;
    for (int section = 0; section < int(columns.size()); ++section) {
        const AppTableColumnMeta& column = columns[std::size_t(section)].column;
        TableSearchCell* kept = cell(section);
        // A cell with the right kind of control is kept and only given the new column, so the
        // typed text and the cursor survive. A section that turns from text to date gets a new
        // cell.
        if (kept && kept->control() == TableSearch::controlFor(column)) {
            kept->setColumn(column);
            continue;
        }
        AppTableProvider* holder = holder_;
        // The callback uses the column the cell passes in, not the one from this loop: setColumn()
        // may have replaced it since the cell was made.
        auto* made = new TableSearchCell(column, holder_->filter(), [holder](const AppTableColumnMeta& searched,
                                                                           const std::string& operation,
                                                                           const QString& value) {
            holder->onChangeFilter(searched.key, value, operation, searched.searchObj, searched.searchKey);
        }, this);
        setCell(section, made);
    }
    // Runs after the loop, when every current column has its cell, to cut the row to the number of
    // columns; place() then works on the final set.
    truncate(int(columns.size()));
    place();
}

} // namespace his

#include "moc_table_header_search.cpp"
