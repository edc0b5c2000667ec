/*
 * Shows the analysis lines of one specimen as hand-built rows in which results are typed, ticked
 * and sent. LabResultEntryState owns the data: its linesChanged signal rebuilds the rows, while
 * changed only refreshes the visible page and the ticks. Two lookups tie widgets to data and are
 * refilled on each rebuild: lineBoxes_ follows the order of the state's lines, and slots_ maps a
 * line id to the widget that takes focus for it. Loading starts at the first show, not in the
 * constructor. Leaving by Esc, by the cancel button or after a rejection hands 0 to the owner.
 */
#include "ui/lab/lab_exam_detail_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/lab/lab_result_value_list_dialog.h"
#include "ui/lab/shortcut_badge_button.h"
#include "ui/lab/specimen_reject_dialog.h"
#include "ui/theme/lab_result_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A missing value becomes empty text, so cells need no check of their own.
QString q(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// A row that hears a press outside its field.
class LineFrame : public QFrame {
public:
    LineFrame(std::function<void()> onPress, QWidget* parent) : QFrame(parent), onPress_(std::move(onPress)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Plain labels let a press through to this frame, while the tick box and the result field
        // handle their own, so one click on the tick doesn't toggle the line twice.
        if (event->button() == Qt::LeftButton && onPress_) onPress_();
        QFrame::mousePressEvent(event);
    }

private:
    std::function<void()> onPress_;
};

// One cell: the text in the small body style (weight 800 for a header), fixed width when given.
QLabel* cell(const QString& text, bool isHeader, std::optional<int> width, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps a value such as "<5" from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    theme::follow(label, [label, isHeader] {
        theme::TextStyle style = theme::current().bodySmall;
        if (isHeader) style.weight = 800;
        label->setFont(theme::fontFor(theme::current(), style));
    });
    if (width) label->setFixedWidth(*width);
    return label;
}

void addCell(QHBoxLayout* row, QWidget* widget, std::optional<int> width) {
    // A cell with a fixed width gets stretch 0 and an open one stretch 1. In the header the four
    // open titles thus share what the tick box and the three 70-pixel columns leave over. Rows
    // must use the same widths as the header to stay in line with it.
    row->addWidget(widget, width ? 0 : 1, Qt::AlignTop);
}

QWidget* fill(QWidget* widget, std::uint32_t colour) {
    // A child widget doesn't paint its Window colour unless auto-fill is on, so the palette change
    // alone would show nothing.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(colour));
    widget->setPalette(palette);
    return widget;
}

// The status name title-cased on its colour at a tenth.
QWidget* statusChip(const SpecimenDetail& line, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(16, 4, 16, 4);
    // A line without a status still returns the empty holder, which keeps the column's place in
    // the row.
    if (!line.status) return holder;
    const QString name = q(line.status->nameMn);
    // The colour is looked up by the status name; a name the table doesn't know falls back to the
    // theme's primary tone.
    const std::optional<Argb> known = colorOfLowered(labOrderStatusColor(), name);
    const QColor colour = known ? QColor::fromRgba(*known) : theme::current().primaryTone;
    // Only this copy is made translucent; the text keeps the full colour.
    QColor background = colour;
    background.setAlphaF(0.1);
    auto* chip = new ColorCard(capitalizeCode(name), background, colour, std::nullopt, holder);
    chip->setObjectName(QStringLiteral("labResultStatus"));
    chip->setAlignment(Qt::AlignCenter);
    layout->addWidget(chip, 1);
    return holder;
}

} // namespace HIS_LOCAL
} // namespace

// Builds both pages first and connects the state last. The order matters: the toolbar and header
// are parented to content_, and render uses all_, which buildHeader creates.
LabExamDetailTable::LabExamDetailTable(Specimen specimen, OwnerCallback owner, QWidget* parent)
    : QWidget(parent), state_(new LabResultEntryState(std::move(specimen), this)), owner_(std::move(owner)) {
    setObjectName(QStringLiteral("labExamDetailTable"));
    stack_ = new QStackedLayout(this);
    loader_ = new QWidget(this);
    loader_->setObjectName(QStringLiteral("labResultLoading"));
    auto* loaderLayout = new QVBoxLayout(loader_);
    auto* loading = new AppLoading(EnumLoading::text, {}, nullptr, loader_);
    loading->setFixedSize(200, 200);
    loaderLayout->addWidget(loading, 0, Qt::AlignCenter);
    stack_->addWidget(loader_);

    // The focus wrapper: the table's own focus node and the keys.
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("labResultContent"));
    // The content must be able to take focus itself, because the shortcuts below work only while
    // focus is on it or inside it.
    content_->setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    column->addSpacing(12);
    column->addWidget(buildHeader());
    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);
    rowsBox_ = new QWidget(content_);
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    column->addWidget(rowsBox_);
    column->addStretch(1);
    stack_->addWidget(content_);

    const auto bind = [this](const QKeySequence& keys, std::function<void()> run) {
        auto* shortcut = new QShortcut(keys, content_);
        // Limits the keys to this table, so Esc or an arrow pressed elsewhere in the window is not
        // caught here.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(run));
    };
    bind(QKeySequence(Qt::Key_Down), [this] { arrowListener(true); });
    bind(QKeySequence(Qt::Key_Up), [this] { arrowListener(false); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { (void)inputResult(); });
    bind(QKeySequence(Qt::Key_Escape), [this] {
        if (owner_) owner_(0);
    });

    // The light signal only refreshes ticks and page; the heavier one replaces every row, and with
    // them the field being typed in.
    connect(state_, &LabResultEntryState::changed, this, &LabExamDetailTable::render);
    connect(state_, &LabResultEntryState::linesChanged, this, &LabExamDetailTable::rebuildRows);
    render();
}

// Builds the action bar once; it is not touched by row rebuilds. Each callback checks that the
// table still exists before using it.
QWidget* LabExamDetailTable::buildToolbar() {
    QPointer<LabExamDetailTable> self(this);
    auto* bar = new QWidget(content_);
    bar->setObjectName(QStringLiteral("labResultToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    AppIconButton::Options look;
    look.color = QColor::fromRgba(theme::labResult::cancel);
    look.iconSize = 24;
    look.width = 48;
    look.height = 48;
    auto* cancel = new AppIconButton(Glyph::clear, [self] {
        if (self && self->owner_) self->owner_(0);
    }, look, bar);
    cancel->setObjectName(QStringLiteral("labResultCancel"));
    row->addWidget(cancel);
    // Names the key bound in the constructor; the two must be changed together, as must the text
    // on the send button below.
    row->addWidget(HIS_LOCAL::cell(QStringLiteral("(Esc)"), false, std::nullopt, bar), 0, Qt::AlignVCenter);
    auto* receive = new AppTextButton(translate("Receive"), [self] {
        if (self) (void)self->receiveSpecimen();
    }, bar);
    receive->setObjectName(QStringLiteral("labResultReceive"));
    auto* reject = new AppTextButton(translate("Reject"), [self] {
        if (self) (void)self->rejectSpecimen();
    }, bar);
    reject->setObjectName(QStringLiteral("labResultReject"));
    AppSolidButton* send = shortcutBadgeButton(QStringLiteral("Хариу оруулах"), QStringLiteral("(Ctrl + Shift + S)"),
                                               [self]() -> QCoro::Task<void> {
                                                   if (self) co_await self->inputResult();
                                               },
                                               bar);
    send->setObjectName(QStringLiteral("labResultSend"));
    row->addWidget(receive);
    row->addWidget(reject);
    row->addWidget(send);
    // No server call confirms or sends back from here: shown, but not offered.
    for (const auto& [key, name] : {std::pair{"Confirm", "labResultConfirm"}, std::pair{"Retest", "labResultRetest"}}) {
        // Given an empty callback as well as being disabled, with the tooltip telling the user
        // why.
        auto* button = new AppTextButton(translate(key), {}, bar);
        button->setObjectName(QString::fromLatin1(name));
        button->setEnabled(false);
        button->setToolTip(translate("Not_available"));
        row->addWidget(button);
    }
    row->addStretch(1);
    return bar;
}

QWidget* LabExamDetailTable::buildHeader() {
    using HIS_LOCAL::cell;
    auto* header = new QWidget(content_);
    header->setObjectName(QStringLiteral("labResultHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    all_ = new QCheckBox(header);
    all_->setObjectName(QStringLiteral("labResultAll"));
    all_->setFixedWidth(50);
    // Uses clicked because it comes from the user and not from setChecked, so the refresh in
    // render can't call toggleAll.
    connect(all_, &QCheckBox::clicked, this, [this](bool ticked) { state_->toggleAll(ticked); });
    row->addWidget(all_, 0, Qt::AlignTop);
    const std::pair<QString, std::optional<int>> titles[] = {
        {translate("Analyze_name"), std::nullopt}, {translate("Results"), std::nullopt}, {translate("Units"), 70},
        {translate("Reference_result"), std::nullopt}, {translate("*"), 70}, {translate("**"), 70},
        {translate("Status"), std::nullopt}};
    for (const auto& [text, width] : titles) HIS_LOCAL::addCell(row, cell(text, true, width, header), width);
    return header;
}

// Builds the row for the line at this position. It must be called in ascending order from an
// emptied lineBoxes_, since it appends its tick there, and it leaves the tick unchecked for render
// to set.
QWidget* LabExamDetailTable::buildRow(std::size_t index) {
    using HIS_LOCAL::addCell;
    using HIS_LOCAL::cell;
    using HIS_LOCAL::q;
    const SpecimenDetail& line = state_->lines()[index];
    // Copied by value because the callbacks outlive the reference to the line; a line without an
    // id uses the empty string.
    const std::string id = line.id.value_or("");
    auto* box = new QWidget(rowsBox_);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    auto* frame = new HIS_LOCAL::LineFrame([this, id] { state_->toggle(id); }, box);
    frame->setObjectName(QStringLiteral("labResultLine"));
    // The flag is read once here, so the tint, the property and the flag cell change only when the
    // row is built again. Only "H" tints the row.
    const std::string flag = line.localFlag();
    frame->setProperty("flag", QString::fromStdString(flag));
    if (flag == "H") HIS_LOCAL::fill(frame, theme::labResult::highRow);
    frame->setMinimumHeight(34);
    frame->setMaximumHeight(41);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);

    QCheckBox* tick = nullptr;
    auto* tickBox = new QWidget(frame);
    tickBox->setFixedWidth(35);
    // Only analysed lines get a tick box; for others the fixed-width holder stays empty so the
    // following cells keep their place.
    if (LabResultEntryState::isAnalysed(line)) {
        auto* tickLayout = new QHBoxLayout(tickBox);
        tickLayout->setContentsMargins(0, 0, 0, 0);
        tick = new QCheckBox(tickBox);
        tick->setObjectName(QStringLiteral("labResultLineTick"));
        connect(tick, &QCheckBox::clicked, this, [this, id] { state_->toggle(id); });
        tickLayout->addWidget(tick);
    }
    // Pushed even when null, so that entry i always belongs to line i. With three lines of which
    // the second is not analysed, the list holds box, null, box.
    lineBoxes_.push_back(tick);
    row->addWidget(tickBox, 0, Qt::AlignTop);
    addCell(row, cell(q(line.nameEn), false, std::nullopt, frame), std::nullopt);

    QWidget* slot = nullptr;
    if (line.canInputResult()) {
        auto* result = new QWidget(frame);
        auto* resultRow = new QHBoxLayout(result);
        resultRow->setContentsMargins(0, 0, 0, 0);
        resultRow->setSpacing(4);
        QPointer<LabResultEntryState> state(state_);
        // The field writes by position, not by id, so it depends on the rows being rebuilt
        // whenever the list of lines changes.
        auto* field = new AppFormField({.initialValue = q(line.result), .maxLines = 1,
                                        .onChanged = [state, index](const QString& text) {
                                            if (state) state->setResult(index, text);
                                        }},
                                       nullptr, result);
        field->setObjectName(QStringLiteral("labResultField"));
        resultRow->addWidget(field, 1);
        AppIconButton::Options look;
        look.color = QColor::fromRgba(theme::labResult::valueList);
        QPointer<LabExamDetailTable> self(this);
        auto* list = new AppIconButton(Glyph::patientList, [self, id] {
            if (self) (void)self->onShowModal(id);
        }, look, result);
        list->setObjectName(QStringLiteral("labResultValueList"));
        resultRow->addWidget(list);
        addCell(row, result, std::nullopt);
        // The slot is the inner line edit, so focus from an arrow key lands where typing goes.
        slot = field->editor()->lineEdit();
    } else {
        QLabel* shown = cell(q(line.result), false, std::nullopt, frame);
        shown->setObjectName(QStringLiteral("labResultText"));
        addCell(row, shown, std::nullopt);
        // A step onto this line leaves the fields.
        slot = new QWidget(frame);
        slot->setObjectName(QStringLiteral("labResultSlot"));
        slot->setFocusPolicy(Qt::StrongFocus);
        // Takes no room but can hold focus, so the arrow keys can step over a read-only line
        // instead of stopping at it.
        slot->setFixedSize(0, 0);
        row->addWidget(slot);
    }
    // When two lines share an id, or both lack one, the first row keeps the slot and arrow steps
    // go there.
    if (!slots_.count(id)) slots_[id] = slot;

    addCell(row, cell(q(line.unit), false, 70, frame), 70);
    QLabel* reference = cell(state_->referenceOf(line), false, std::nullopt, frame);
    reference->setObjectName(QStringLiteral("labResultReference"));
    addCell(row, reference, std::nullopt);
    QLabel* flagCell = cell(QString::fromStdString(flag), false, 70, frame);
    flagCell->setObjectName(QStringLiteral("labResultFlag"));
    addCell(row, flagCell, 70);
    addCell(row, cell(q(line.danger), false, 70, frame), 70);
    addCell(row, HIS_LOCAL::statusChip(line, frame), std::nullopt);

    boxLayout->addWidget(frame);
    auto* separator = HIS_LOCAL::fill(new QWidget(box), theme::labResult::separator);
    separator->setFixedHeight(1);
    boxLayout->addWidget(separator);
    return box;
}

// Null for an unknown id, and also for a slot widget that has since been destroyed.
QWidget* LabExamDetailTable::slotOf(const std::string& lineId) const {
    const auto found = slots_.find(lineId);
    return found == slots_.end() ? nullptr : found->second.data();
}

// Replaces all rows after the list of lines has changed, then restores the ticks and the focus.
void LabExamDetailTable::rebuildRows() {
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        // Deleted later because the signal may have started inside one of these rows, for example
        // in a field's own handler. The layout item belongs to the caller after takeAt and is
        // freed directly.
        if (QWidget* old = item->widget()) old->deleteLater();
        delete item;
    }
    // Both lookups are emptied before building: old boxes would shift the positions, and old slots
    // would block the new ones, as buildRow keeps an existing entry.
    lineBoxes_.clear();
    slots_.clear();
    for (std::size_t i = 0; i < state_->lines().size(); ++i) rowsLayout_->addWidget(buildRow(i));
    // New tick boxes start unchecked, so the state's selection has to be applied again.
    render();
    // The loader covers the rows while loading, so there is nothing to focus yet.
    if (state_->isLoading()) return;
    QPointer<LabExamDetailTable> self(this);
    // Qt shows widgets added to a visible layout through a queued call, so focus is set on the
    // next turn of the event loop, when the new rows can take it.
    QTimer::singleShot(0, this, [self] {
        if (self) self->focusFirst();
    });
}

void LabExamDetailTable::focusFirst() {
    const auto& ids = state_->lineIds();
    QWidget* first = ids.empty() ? nullptr : slotOf(ids.front());
    // With no lines, focus goes to the content itself so that the shortcuts keep working.
    if (first) first->setFocus(Qt::OtherFocusReason);
    else content_->setFocus(Qt::OtherFocusReason);
}

void LabExamDetailTable::render() {
    stack_->setCurrentWidget(state_->isLoading() ? loader_ : content_);
    // Signals are blocked here and below so that copying the state into the boxes isn't taken for
    // a change.
    const QSignalBlocker blockAll(all_);
    all_->setChecked(state_->isAllTicked());
    const auto& lines = state_->lines();
    // Bounded by both sizes, because changed may arrive while the rows on screen still belong to
    // an earlier list of a different length.
    for (std::size_t i = 0; i < lineBoxes_.size() && i < lines.size(); ++i) {
        if (!lineBoxes_[i]) continue;
        const QSignalBlocker block(lineBoxes_[i]);
        lineBoxes_[i]->setChecked(state_->isSelected(lines[i].id.value_or("")));
    }
}

// Finds the line that holds the focus and asks the state for its neighbour below or above. There
// is no result when nothing is focused or the focus is outside the slots, as on the content or a
// toolbar button, and the arrow key then does nothing.
std::optional<std::string> LabExamDetailTable::findNoteId(bool down) const {
    QWidget* focused = QApplication::focusWidget();
    if (!focused) return std::nullopt;
    for (const std::string& id : state_->lineIds()) {
        QWidget* slot = slotOf(id);
        // Focus may sit on a child of the slot, so ancestors count as well as the slot itself.
        if (slot && (slot == focused || slot->isAncestorOf(focused))) return state_->neighbourOf(id, down);
    }
    return std::nullopt;
}

void LabExamDetailTable::moveFocusToNext(const std::string& lineId) {
    // With the Tab reason a line edit selects its whole text, so typing after an arrow step
    // replaces the old result.
    if (QWidget* slot = slotOf(lineId)) slot->setFocus(Qt::TabFocusReason);
}

void LabExamDetailTable::arrowListener(bool down) {
    if (const std::optional<std::string> next = findNoteId(down)) moveFocusToNext(*next);
}

// Shared by the send button and Ctrl+Shift+S. Nothing of the table is used after the wait, so it
// may be closed meanwhile.
QCoro::Task<void> LabExamDetailTable::inputResult() {
    QPointer<LabResultEntryState> state(state_);
    co_await state->inputResult();
}

QCoro::Task<void> LabExamDetailTable::receiveSpecimen() {
    QPointer<LabResultEntryState> state(state_);
    co_await state->receiveSpecimen();
}

QCoro::Task<void> LabExamDetailTable::rejectSpecimen() {
    QPointer<LabExamDetailTable> self(this);
    const std::optional<bool> rejected = co_await SpecimenRejectDialog::open(this, state_->specimen().id.value_or(""));
    // The table may be destroyed while the dialog is open, so it is checked again after the wait.
    // Only an answer of true leaves the table; false and no answer both keep it open.
    if (self && rejected.value_or(false) && self->owner_) self->owner_(0);
}

// The id is taken by value so that the coroutine owns it, independent of the row whose button
// started it.
QCoro::Task<void> LabExamDetailTable::onShowModal(std::string analyzeId) {
    co_await LabResultValueListDialog::open(this, std::move(analyzeId));
}

void LabExamDetailTable::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the widget reappears; the flag keeps a return to this table
    // from loading again over results already typed.
    if (started_) return;
    started_ = true;
    QPointer<LabExamDetailTable> self(this);
    // Deferred so that loading and the signals it raises begin after the show event has finished.
    QTimer::singleShot(0, this, [self] {
        if (self) (void)self->state().getDetails();
    });
}

} // namespace his

#include "moc_lab_exam_detail_table.cpp"
