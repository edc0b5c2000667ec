/*
 * Shows and edits one specimen's bacteria lines in a grid whose data lives in
 * LabBacteriaEntryState; the widget itself holds no line data. The state's signals drive the view:
 * changed goes to render, which swaps loader and grid and passes on the reload counter, while
 * linesChanged goes to showLines, which refills the grid that is already there. Edits travel the
 * other way, from the entry fields and the toolbar into the state. Callbacks hold guarded
 * pointers, because cells, popups and host may call them after the table or its state is gone.
 */
#include "ui/lab/lab_exam_bac_detail_table.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/app_enums.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/pop_ups.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/common/text_controller.h"

namespace his {
namespace lab_exam_bac_detail_table_detail {

using B = LabBacteria;
enum class Entry { interpretation, amount };

// One entry field of a line: it edits the line's entry in the state and suggests stored values;
// a chosen suggestion puts its label into the entry.
QObject* entryField(QPointer<LabBacteriaEntryState> state, const TableRow& row, Entry entry) {
    // A row that holds no bacteria line, or a state that has been destroyed, gives no field, so
    // the caller must accept null.
    const B* found = row.as<B>();
    if (!found || !state) return nullptr;
    // The line is copied because the callbacks below outlive the row reference passed in.
    const B line = *found;
    const auto store = [state, line, entry](const QString& text) {
        if (!state) return;
        if (entry == Entry::interpretation) state->setInterpretation(line, text);
        else state->setAmount(line, text);
    };
    // The controller starts with the entry already held in the state, so a rebuilt grid shows
    // earlier edits again.
    auto* controller =
        new TextController(entry == Entry::interpretation ? state->interpretationOf(line) : state->amountOf(line));
    AppAutoCompleteAsync::Options o;
    o.controller = controller;
    o.search = [](QString text) { return AutoCompleteFunctions::searchLabResult(std::move(text)); };
    // Picking a suggestion stores its label directly, in the same way as typed text, so both paths
    // end in the same setter.
    o.onSelected = [store](const AutocompleteItem& item) { store(item.label); };
    o.enabled = true;
    auto* field = new AppAutoCompleteAsync(std::move(o));
    // The controller is created without a parent; handing it to the field makes it die with the
    // field.
    controller->setParent(field);
    field->setObjectName(entry == Entry::interpretation ? QStringLiteral("labBacteriaSir") : QStringLiteral("labBacteriaAmount"));
    // Connected only after the field is built, so text set during construction is not written back
    // to the state as an edit.
    QObject::connect(controller, &TextController::changed, field, store);
    return field;
}

// A toolbar button showing its text as written.
QWidget* textAction(const char* text, std::function<void()> onTap, QWidget* parent) {
    // The toolbar constants are narrow strings with Cyrillic letters, so they must be read as
    // UTF-8.
    auto* button = new AppTextButton(QString::fromUtf8(text), std::move(onTap), parent);
    button->setObjectName(QStringLiteral("labBacteriaAction"));
    return button;
}

} // namespace lab_exam_bac_detail_table_detail
using namespace lab_exam_bac_detail_table_detail;

LabExamBacDetailTable::LabExamBacDetailTable(std::string specimenId, ChangeNotice onChange, QWidget* parent)
    : QWidget(parent), state_(new LabBacteriaEntryState(std::move(specimenId), this)), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("labExamBacDetailTable"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget(this);
    stack_ = new QStackedLayout(box);
    loader_ = new QWidget(box);
    loader_->setObjectName(QStringLiteral("labBacteriaLoader"));
    auto* center = new QVBoxLayout(loader_);
    auto* loading = new AppLoading(EnumLoading::text, {}, nullptr, loader_);
    loading->setFixedSize(200, 200);
    center->addWidget(loading, 0, Qt::AlignCenter);
    stack_->addWidget(loader_);
    QPointer<LabExamBacDetailTable> self(this);
    // The host calls this builder for its child; if the table is already gone it still gets a
    // widget, an empty one, never null.
    host_ = new RebuildHost([self](QWidget* parent) -> QWidget* { return self ? self->buildGrid(parent) : new QWidget(parent); },
                            state_->reloadCounter(), box);
    host_->setObjectName(QStringLiteral("labBacteriaHost"));
    stack_->addWidget(host_);
    outer->addWidget(box);
    // All three connections are made before start, so a signal sent while start is still running
    // is not lost.
    connect(state_, &LabBacteriaEntryState::changed, this, &LabExamBacDetailTable::render);
    connect(state_, &LabBacteriaEntryState::linesChanged, this, &LabExamBacDetailTable::showLines);
    connect(state_, &LabBacteriaEntryState::changeNotice, this, [self](bool changed) {
        if (self && self->onChange_) self->onChange_(changed);
    });
    state_->start();
    // Sets the visible page from the state as it stands now, without waiting for its next signal.
    render();
}

// Null before the host exists or when its child is not a grid; the pointer should be fetched anew
// after a rebuild, not kept.
AppTable* LabExamBacDetailTable::table() const { return host_ ? qobject_cast<AppTable*>(host_->child()) : nullptr; }

// Makes a fresh description for each grid build. The two entry columns start as read-only columns
// and then get a cell builder that puts an editing field in each cell; the other two show fields
// of the line directly.
std::shared_ptr<AppTableMeta> LabExamBacDetailTable::tableMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 34;
    meta->itemCount = 15;
    meta->tableKey = "lab_exam_bacteria_detail_table";
    meta->showSearch = true;
    meta->showPagination = false;
    meta->showSummary = true;
    meta->onDoubleTap = [](const TableRow&) {};
    QPointer<LabBacteriaEntryState> state(state_);
    AppTableColumnMeta interpretation = readOnlyColumn("resultSIR", "ResultSIR");
    interpretation.cellBuilder = [state](const TableRow& row) { return entryField(state, row, Entry::interpretation); };
    AppTableColumnMeta amount = readOnlyColumn("resultAmount", "Result_amount");
    amount.cellBuilder = [state](const TableRow& row) { return entryField(state, row, Entry::amount); };
    meta->columns = {
        {1, recordColumn<B>("antibioticName", "Antibiotic_name", &B::antibioticName)},
        {2, std::move(interpretation)},
        {7, std::move(amount)},
        {3, recordColumn<B>("reference", "Reference_result", &B::reference)},
    };
    return meta;
}

QWidget* LabExamBacDetailTable::buildToolbar(QWidget* parent) {
    QPointer<LabExamBacDetailTable> self(this);
    QPointer<LabBacteriaEntryState> state(state_);
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("labBacteriaToolbar"));
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The leading stretch takes the free width and pushes the buttons to the right edge.
    row->addStretch(1);
    row->addWidget(textAction(kChoosePanel, [self] {
        if (self) (void)self->onChange();
    }, bar));
    // This button and the next act on the state alone, so they guard the state and not the table.
    row->addWidget(textAction(kRemovePanel, [state] {
        if (state) (void)state->emptyBacteria();
    }, bar));
    row->addWidget(textAction(kSendResults, [state] {
        if (state) (void)state->inputResult();
    }, bar));
    AppIconButton::Options look;
    look.width = 48;
    look.height = 48;
    look.iconSize = 24;
    // Reports false through the same owner callback that carries the state's change notices, so
    // the owner can't tell the two sources apart.
    auto* cancel = new AppIconButton(Glyph::remove, [self] {
        if (self && self->onChange_) self->onChange_(false);
    }, look, bar);
    cancel->setObjectName(QStringLiteral("labBacteriaCancel"));
    row->addWidget(cancel);
    return bar;
}

// Called by the host, not directly. It reads the state's current lines, and a state without lines
// gives a grid with its toolbar and no rows.
QWidget* LabExamBacDetailTable::buildGrid(QWidget* parent) {
    AppTable::Options options;
    options.toolbar = buildToolbar(parent);
    if (const auto& lines = state_->lines())
        for (const LabBacteria& line : *lines) options.rows.push_back(TableRow::of(line));
    auto* grid = new AppTable(tableMeta(), std::move(options), parent);
    grid->setObjectName(QStringLiteral("labBacteriaGrid"));
    return grid;
}

// Runs on every changed signal and always hands over the counter; the host decides by its value
// whether the grid is built again.
void LabExamBacDetailTable::render() {
    stack_->setCurrentWidget(state_->isLoading() ? loader_ : static_cast<QWidget*>(host_));
    host_->setRevision(state_->reloadCounter());
}

// Replaces the rows of the present grid without rebuilding its toolbar or columns. With no grid
// yet there is nothing to do, since buildGrid reads the same lines when it runs.
void LabExamBacDetailTable::showLines() {
    AppTable* grid = table();
    if (!grid) return;
    TableRows rows;
    if (const auto& lines = state_->lines())
        for (const LabBacteria& line : *lines) rows.push_back(TableRow::of(line));
    grid->setRows(std::move(rows));
}

// Opens the panel chooser; despite the similar name it does not call onChange_, the owner's
// callback. A panel chosen earlier is preselected, otherwise the dropdown starts without a
// selection.
CustomSmallPopUp* LabExamBacDetailTable::onChange() {
    QPointer<LabBacteriaEntryState> state(state_);
    AppDropdown::Options look;
    look.width = 300;
    if (state_->chosenPanel()) look.selectedValue = *state_->chosenPanel();
    auto* dropdown = new AppDropdown(
        state_->panelChoices(),
        [state](const std::optional<QString>& value) {
            // The pick reaches the state at once, before Continue is pressed; the cancel handler
            // only closes the popup.
            if (state) state->choosePanel(value);
        },
        look);
    dropdown->setObjectName(QStringLiteral("labBacteriaPanels"));
    CustomSmallPopUp::Options o;
    o.title = QString::fromUtf8(kPanelList);
    o.content = dropdown;
    o.buttonLayout = 2;
    o.firstText = translate("Cancel");
    o.secondText = translate("Continue");
    o.onCancel = [](ModalSurface& popup) { popup.leave(); };
    // Continue closes the popup first and then lets the state apply the panel it already holds, so
    // no value is passed here.
    o.onConfirm = [state](ModalSurface& popup) {
        popup.leave(true);
        if (state) (void)state->setAstBacteria();
    };
    // Parented to the top-level window and not to this table, which is why its callbacks check the
    // state before using it.
    auto* popup = new CustomSmallPopUp(window(), std::move(o));
    popup->setObjectName(QStringLiteral("labBacteriaPanelPopup"));
    (void)showModal(popup);
    return popup;
}

} // namespace his

#include "moc_lab_exam_bac_detail_table.cpp"
