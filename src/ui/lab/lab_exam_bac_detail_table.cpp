#include "ui/lab/lab_exam_bac_detail_table.h"

#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/pop_ups.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/common/text_controller.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using Read = QString (LabBacteriaEntryState::*)(const LabBacteria&) const;
using Write = void (LabBacteriaEntryState::*)(const LabBacteria&, const QString&);

// A line's entry field: it edits that line's own entry; a chosen suggestion puts its label there.
AppTableColumnMeta entryColumn(const char* key, const char* label, QPointer<LabBacteriaEntryState> state, Read read,
                               Write write, const char* name) {
    AppTableColumnMeta column = readOnlyColumn(key, label);
    column.cellBuilder = [state, read, write, name](const TableRow& row) -> QObject* {
        const LabBacteria* line = row.as<LabBacteria>();
        if (!line || !state) return nullptr;
        auto* controller = new TextController(((*state).*read)(*line));
        AppAutoCompleteAsync::Options o;
        o.controller = controller;
        o.search = [](QString text) { return AutoCompleteFunctions::searchLabResult(std::move(text)); };
        const LabBacteria copy = *line;
        o.onSelected = [state, write, copy, controller](const AutocompleteItem& item) {
            controller->setText(item.label);
            if (state) ((*state).*write)(copy, item.label);
        };
        auto* field = new AppAutoCompleteAsync(std::move(o));
        field->setObjectName(QString::fromLatin1(name));
        controller->setParent(field);
        QObject::connect(controller, &TextController::changed, field, [state, write, copy](const QString& text) {
            if (state) ((*state).*write)(copy, text);
        });
        return field;
    };
    return column;
}

} // namespace HIS_LOCAL
} // namespace

LabExamBacDetailTable::LabExamBacDetailTable(std::string specimenId, OnChange onChange, QWidget* parent)
    : QWidget(parent), state_(new LabBacteriaEntryState(std::move(specimenId), this)), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("labExamBacDetailTable"));
    stack_ = new QStackedLayout(this);
    loader_ = new AppLoading(EnumLoading::text, {}, nullptr, this);
    loader_->setObjectName(QStringLiteral("labBacteriaLoader"));
    loader_->setFixedSize(200, 200);
    auto* loaderPage = new QWidget(this);
    auto* center = new QVBoxLayout(loaderPage);
    center->addWidget(loader_, 0, Qt::AlignCenter);
    stack_->addWidget(loaderPage);
    host_ = new RebuildHost([this](QWidget* host) { return buildGrid(host); }, 0, this);
    stack_->addWidget(host_);
    connect(state_, &LabBacteriaEntryState::changed, this, &LabExamBacDetailTable::render);
    state_->start();
    render();
}

AppTable* LabExamBacDetailTable::table() const { return qobject_cast<AppTable*>(host_->child()); }

void LabExamBacDetailTable::notify(bool changed) {
    if (onChange_) onChange_(changed);
}

QWidget* LabExamBacDetailTable::buildGrid(QWidget* parent) {
    using L = LabBacteria;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 34;
    meta->itemCount = 15;
    meta->tableKey = "lab_exam_bacteria_detail_table";
    meta->showSearch = true;
    meta->showPagination = false;
    meta->showSummary = true;
    meta->onDoubleTap = [](const TableRow&) {};
    QPointer<LabExamBacDetailTable> self(this);
    QPointer<LabBacteriaEntryState> state(state_);
    const auto action = [](const char* label, std::function<void()> run) {
        AppTableCellActionMeta a;
        a.width = 48;
        a.height = 48;
        a.iconSize = 24;
        if (label) a.label = label;
        else a.icon = Glyph::clear;
        a.onTap = [run = std::move(run)](const TableRow&) { run(); };
        return a;
    };
    meta->actions = {
        action("Цомог сонгох", [self] { if (self) self->onChange(); }),
        action("Цомог устгах", [self] {
            if (self) (void)self->state_->emptyBacteria();
        }),
        action("Хариу оруулах", [self] {
            if (self) (void)self->state_->inputResult();
        }),
        action(nullptr, [self] { if (self) self->notify(false); }),
    };
    meta->columns = {
        {1, recordColumn<L>("antibioticName", "Antibiotic_name", &L::antibioticName)},
        {2, HIS_LOCAL::entryColumn("resultSIR", "ResultSIR", state, &LabBacteriaEntryState::interpretation,
                                   &LabBacteriaEntryState::setInterpretation, "labBacteriaSir")},
        {7, HIS_LOCAL::entryColumn("resultAmount", "Result_amount", state, &LabBacteriaEntryState::amount,
                                   &LabBacteriaEntryState::setAmount, "labBacteriaAmount")},
        {3, recordColumn<L>("reference", "Reference_result", &L::reference)},
    };
    AppTable::Options options;
    if (state_->lines())
        for (const LabBacteria& line : *state_->lines()) options.rows.push_back(TableRow::of(line));
    auto* grid = new AppTable(std::move(meta), std::move(options), parent);
    grid->setObjectName(QStringLiteral("labBacteriaGrid"));
    return grid;
}

void LabExamBacDetailTable::render() {
    // Built anew when the lines arrive and when the reload counter rises.
    const bool withLines = state_->lines().has_value();
    if (withLines != builtWithLines_ || state_->reloadCount() != builtReload_) {
        builtWithLines_ = withLines;
        builtReload_ = state_->reloadCount();
        host_->setRevision(host_->revision() + 1);
    }
    stack_->setCurrentIndex(state_->isLoading() ? 0 : 1);
}

CustomSmallPopUp* LabExamBacDetailTable::onChange() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    AppDropdown::Options look;
    look.selectedValue = state_->chosenPanel();
    look.width = 300;
    QPointer<LabBacteriaEntryState> state(state_);
    auto* panels = new AppDropdown(state_->panels(), [state](const std::optional<QString>& value) {
        if (state) state->choosePanel(value);
    }, look, nullptr, content);
    panels->setObjectName(QStringLiteral("labBacteriaPanels"));
    column->addWidget(panels);
    CustomSmallPopUp::Options o;
    o.title = QStringLiteral("Цомогийн жагсаалт");
    o.content = content;
    o.buttonLayout = 2;
    o.firstText = translate("Cancel");
    o.secondText = translate("Continue");
    o.onCancel = [](ModalSurface& popup) { popup.leave(); };
    o.onConfirm = [state](ModalSurface& popup) {
        popup.leave();
        if (state) (void)state->setAstBacteria();
    };
    auto* popup = new CustomSmallPopUp(this, std::move(o));
    popup->setObjectName(QStringLiteral("labBacteriaPanelPopup"));
    (void)showModal(popup);
    return popup;
}

} // namespace his

#include "moc_lab_exam_bac_detail_table.cpp"
