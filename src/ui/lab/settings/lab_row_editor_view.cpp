/*
 * Builds a frame of rows above a bar of buttons and redraws both from one state object. A button
 * changes the state or starts a coroutine on it; the state's changed signal then runs render(),
 * which replaces the row widgets and switches the buttons. An import passes through a dialog, then
 * a question, and only then reaches the state. Callbacks and coroutines hold the view through a
 * QPointer, since it can be destroyed while they wait.
 */
#include "ui/lab/settings/lab_row_editor_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/dialogs/import_records_dialog.h"

namespace his {

// Does not call render(): buildRow() is pure virtual, and the derived part does not exist yet
// while this constructor runs. Rows appear with the first changed signal or when a derived class
// calls render().
LabRowEditorView::LabRowEditorView(LabRowEditorState::Kind kind, std::string analyzeId, const char* objectName,
                                   QWidget* parent)
    : QWidget(parent), state_(kind, std::move(analyzeId)) {
    setObjectName(QString::fromLatin1(objectName));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    rowsBox_ = new QWidget(this);
    rowsBox_->setObjectName(QStringLiteral("rowEditorRows"));
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(10);
    column->addWidget(rowsBox_);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("rowEditorButtons"));
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    QPointer<LabRowEditorView> self(this);
    spinner_ = new AppLoadingAnimation(20, 20, bar);
    spinner_->setObjectName(QStringLiteral("rowEditorSaving"));
    buttons->addWidget(spinner_);
    import_ = new AppTextButton(translate("Import"), [self] {
        if (self) (void)self->importRows();
    }, bar);
    import_->setObjectName(QStringLiteral("rowEditorImport"));
    buttons->addWidget(import_);
    addRow_ = new AppTextButton(translate("Add_new_row"), [self] {
        if (self) self->state_.addRow();
    }, bar);
    addRow_->setObjectName(QStringLiteral("rowEditorAddRow"));
    buttons->addWidget(addRow_);
    cancel_ = new AppOutlinedButton(translate("Cancel"), [self] {
        if (self) self->state_.cancel();
    }, bar);
    cancel_->setObjectName(QStringLiteral("rowEditorCancel"));
    buttons->addWidget(cancel_);
    save_ = new AppSolidButton(translate("Save"), [self]() -> QCoro::Task<void> {
        if (self) (void)co_await self->state_.save();
    }, bar);
    save_->setObjectName(QStringLiteral("rowEditorSave"));
    buttons->addWidget(save_);
    // The button is given a coroutine, so the co_return turns this plain call into one that
    // finishes without waiting.
    edit_ = new AppSolidButton(translate("Edit"), [self]() -> QCoro::Task<void> {
        if (self) self->state_.startEditing();
        co_return;
    }, bar);
    edit_->setObjectName(QStringLiteral("rowEditorEdit"));
    buttons->addWidget(edit_);
    column->addWidget(bar);
    column->addStretch(1);
    connect(&state_, &LabRowEditorState::changed, this, &LabRowEditorView::render);
}

void LabRowEditorView::render() {
    // Old rows go after the current event: a row's own button may have asked for this.
    for (QWidget* w : rowWidgets_) {
        rowsLayout_->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    rowWidgets_.clear();
    // Counted from 0 again at each render, so a position matches the row's index in the state as
    // drawn.
    int position = 0;
    for (const LabEditorRow& row : state_.rows()) {
        QWidget* w = buildRow(row, position++, rowsBox_);
        rowsLayout_->addWidget(w);
        rowWidgets_.push_back(w);
    }
    const bool editing = state_.isEditing();
    spinner_->setVisible(state_.isSaving());
    import_->setVisible(editing);
    addRow_->setVisible(editing);
    cancel_->setVisible(editing);
    save_->setVisible(editing);
    edit_->setVisible(!editing);
}

QCoro::Task<void> LabRowEditorView::importRows() {
    QPointer<LabRowEditorView> self(this);
    // Shared with the callback, which fills it while this coroutine waits. It stays nullopt when
    // the dialog ends without an import, which differs from an import of zero rows.
    auto records = std::make_shared<std::optional<std::vector<Json>>>();
    // Named, not temporaries of the awaited call: g++ 12 destroys such a temporary twice.
    ImportFields fields = LabRowEditorState::importFields(state_.kind());
    ImportRecordsDialog::OnImport onImport = [records](std::vector<Json> rows) { *records = std::move(rows); };
    co_await showImportRecords(window(), std::move(fields), std::move(onImport));
    if (!self || !*records) co_return;
    co_await self->takeImported(std::move(**records));
}

QCoro::Task<void> LabRowEditorView::takeImported(std::vector<Json> records) {
    QPointer<LabRowEditorView> self(this);
    // Converted before the question, while the view still exists; the result lives in the
    // coroutine and survives the wait.
    std::vector<LabEditorRow> imported = state_.importedRows(records);
    const std::optional<bool> drop =
        co_await Ports::popup().confirmation(QStringLiteral("Confirmation"), QStringLiteral("Өмнөх өгөгдлийг устгах уу?"));
    if (!self) co_return;
    // Only a clear yes drops the earlier rows: both false and nullopt compare unequal to true and
    // keep them.
    self->state_.addImported(std::move(imported), drop == true);
}

} // namespace his

#include "moc_lab_row_editor_view.cpp"
