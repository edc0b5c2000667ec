/*
 * Lets the user load a spreadsheet, map its columns to fields and hand the resulting records to a
 * callback. The data lives in state_: the index fields, the file choice and the dropdowns only
 * write to it, and its changed signal calls render(), which brings the widgets into line. render()
 * builds new mapping rows when headers or row count differ from those shown, and otherwise just
 * sets the dropdowns again. save() closes the dialog first and then passes on the records.
 */
#include "ui/common/dialogs/import_records_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/base/log.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/platform_choosers.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The label has no parent yet; the layout it is added to gives it one.
QLabel* styledLabel(const QString& text, const theme::TextStyle& style, bool italic = false) {
    auto* label = new QLabel(text);
    QFont font = theme::fontFor(theme::current(), style);
    font.setItalic(italic);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// Two equal halves.
QWidget* halves(QWidget* left, QWidget* right) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.sm);
    // The equal stretch factors share the width. The heading and the mapping rows both use this
    // function, which keeps their columns in line.
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
    return row;
}

AppFormField* indexField(const char* name, const QString& hint, std::function<void(const QString&)> onChanged) {
    AppFormField::Options o;
    o.hintText = hint;
    o.labelGap = 2;
    // Keeps signs and letters out, but the field can still be emptied, so onChanged has to cope
    // with an empty text.
    o.inputFormatters = {digitsOnlyFormatter()};
    o.onChanged = std::move(onChanged);
    auto* field = new AppFormField(std::move(o));
    field->setObjectName(QString::fromLatin1(name));
    field->setFixedWidth(100);
    return field;
}

} // namespace HIS_LOCAL
} // namespace

ImportRecordsDialog::ImportRecordsDialog(QWidget* parent, ImportFields fields, OnImport onImport)
    : DivavEduvAlertDialog(parent, translate("Import_records")),
      state_(std::move(fields)),
      onImport_(std::move(onImport)) {
    setObjectName(QStringLiteral("importRecordsDialog"));
    const auto& t = theme::current();
    addChild(HIS_LOCAL::halves(HIS_LOCAL::styledLabel(translate("File_column"), t.titleMedium),
                               HIS_LOCAL::styledLabel(translate("Import_field"), t.titleMedium)));
    addChild(new AppDivider(1, nullptr, &theme::Tokens::border));
    // The mapping rows get a box of their own, so buildMappingRows() can clear its layout without
    // touching the heading and the divider.
    mappingBox_ = new QWidget;
    mappingBox_->setObjectName(QStringLiteral("importMappingRows"));
    mappingLayout_ = new QVBoxLayout(mappingBox_);
    mappingLayout_->setContentsMargins(0, 0, 0, 0);
    mappingLayout_->setSpacing(0);
    addChild(mappingBox_);

    // The hints of the index fields are not translated.
    auto* start = HIS_LOCAL::indexField("importStartIndex", QStringLiteral("Start index"),
                                        [this](const QString& text) { state_.setStartIndexText(text); });
    auto* end = HIS_LOCAL::indexField("importEndIndex", QStringLiteral("End index"),
                                      [this](const QString& text) { state_.setEndIndexText(text); });
    loading_ = new AppLoadingAnimation(20, 20);
    loading_->setObjectName(QStringLiteral("importLoading"));
    auto* choose = new AppOutlinedButton(translate("Choose_file"), [this] { (void)chooseFile(); });
    choose->setObjectName(QStringLiteral("importChooseFile"));
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("importCancel"));
    // The button expects a coroutine, but save() runs straight through. Nothing of the dialog is
    // used after it, because save() closes the dialog.
    save_ = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        save();
        co_return;
    });
    save_->setObjectName(QStringLiteral("importSave"));
    // The list gives the order from left to right. As the last solid button, save_ is what
    // defaultButton() finds while it is shown and enabled, unless another button was chosen.
    setActions({start, end, loading_, choose, cancel, save_});

    connect(&state_, &ImportRecordsState::changed, this, &ImportRecordsDialog::render);
    // Sets the first visibility of the loading sign and the save button. It has to come after both
    // are created, since render() uses them unchecked.
    render();
}

AppDropdown* ImportRecordsDialog::mappingDropdown(int position) const {
    // The pointers last only until the rows are built again for other headers or another row
    // count, so callers should ask anew after a file is read.
    if (position < 0 || std::size_t(position) >= dropdowns_.size()) return nullptr;
    return dropdowns_[std::size_t(position)];
}

QCoro::Task<void> ImportRecordsDialog::chooseFile() {
    // The dialog may be closed while the file picker is open, so its existence is checked after
    // the wait and before any member is used.
    QPointer<ImportRecordsDialog> self(this);
    const FilePick pick = co_await filePicker().pickFiles(this, false);
    if (!self) co_return;
    // An error goes to the log only and does not end the function; what decides is whether there
    // are files.
    if (!pick.error.isEmpty()) diag::print("spreadsheet import: " + pick.error.toStdString());
    // Without a chosen file the earlier data and mapping stay as they are.
    if (pick.files.isEmpty()) co_return;
    (void)state_.read(pick.files.front().path);
}

void ImportRecordsDialog::save() {
    // This method is public, so hiding the save button alone would not keep it from running too
    // early.
    if (!state_.canSave()) return;
    std::vector<Json> records = state_.records();
    // Records and callback are held in locals before leave(), so the call below does not depend on
    // the dialog still existing.
    const OnImport onImport = onImport_;
    leave();
    if (onImport) onImport(std::move(records));
}

// Builds one row and also appends its dropdown to dropdowns_. Calls must therefore run in column
// order from 0, or the index no longer matches the header.
QWidget* ImportRecordsDialog::mappingRow(int position, const QString& header) {
    const auto& t = theme::current();
    auto* left = new QWidget;
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.xxs);
    column->addWidget(HIS_LOCAL::styledLabel(header, t.titleMedium));
    if (const auto sample = state_.sampleValue(header)) {
        auto* value = HIS_LOCAL::styledLabel(*sample, t.bodySmall, true);
        value->setObjectName(QStringLiteral("importSample"));
        column->addWidget(value);
    }
    std::vector<DropdownItem> items;
    // Each dropdown offers the full field list, including fields already mapped to another column.
    for (const ImportField& field : state_.fields()) {
        DropdownItem item;
        item.label = translate(field.labelKey.toUtf8().constData());
        item.value = QString::fromStdString(field.key);
        items.push_back(std::move(item));
    }
    AppDropdown::Options o;
    const auto mapped = state_.mappedField(header);
    if (mapped) o.selectedValue = QString::fromStdString(*mapped);
    o.hideLabel = true;
    o.hintText = translate("To_import,select_a_field");
    // The header is captured by value because the reference points into the state's header list,
    // which another file can replace. Clearing the choice passes nullopt, which removes the
    // mapping.
    auto* dropdown = new AppDropdown(std::move(items), [this, header](const std::optional<QString>& value) {
        state_.mapColumn(header, value ? std::optional<std::string>(value->toStdString()) : std::nullopt);
    }, o);
    dropdown->setObjectName(QStringLiteral("importMapping:%1").arg(position));
    dropdowns_.push_back(dropdown);
    auto* row = HIS_LOCAL::halves(left, dropdown);
    // Overrides the zero margins that halves() has set.
    row->layout()->setContentsMargins(0, t.space.sm, 0, t.space.sm);
    return row;
}

void ImportRecordsDialog::buildMappingRows() {
    while (QLayoutItem* item = mappingLayout_->takeAt(0)) {
        // deleteLater() lets a widget that is still handling an event finish first. Deleting the
        // item frees only the layout's entry, not the widget.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The old pointers must go before mappingRow() appends the new ones.
    dropdowns_.clear();
    for (std::size_t i = 0; i < state_.headers().size(); ++i)
        mappingLayout_->addWidget(mappingRow(int(i), state_.headers()[i]));
    // Remembers what is on screen; render() compares against it to decide whether to build again.
    shownHeaders_ = state_.headers();
    shownRows_ = state_.rows().size();
}

void ImportRecordsDialog::render() {
    // The rows are made again only for another file; a new mapping updates the dropdowns.
    if (shownHeaders_ != state_.headers() || shownRows_ != state_.rows().size()) {
        buildMappingRows();
    } else {
        // shownHeaders_ and dropdowns_ were filled from the same headers, so one index fits both.
        // Each dropdown is set, not just the one the user touched, so that a change state_ made to
        // another column shows too.
        for (std::size_t i = 0; i < dropdowns_.size(); ++i) {
            const auto mapped = state_.mappedField(shownHeaders_[i]);
            dropdowns_[i]->setSelectedValue(mapped ? std::optional<QString>(QString::fromStdString(*mapped))
                                                   : std::nullopt);
        }
    }
    loading_->setVisible(state_.isLoading());
    save_->setVisible(state_.canSave());
}

QCoro::Task<void> showImportRecords(QWidget* parent, ImportFields fields, ImportRecordsDialog::OnImport onImport) {
    // The arguments are taken by value, so the coroutine owns them whatever happens to the
    // caller's copies.
    co_await showModal(new ImportRecordsDialog(parent, std::move(fields), std::move(onImport)));
}

} // namespace his

#include "moc_import_records_dialog.cpp"
