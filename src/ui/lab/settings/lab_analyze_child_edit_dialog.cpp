/*
 * Edits the parameters of one analysis as a list of rows. LabAnalyzeInputParams is the fields of
 * one row and keeps no edited record: each change leaves through its callback as a field name and
 * a text. LabAnalyzeChildEditDialog builds these rows and passes the changes to the shared row
 * state under the row's key. While editing, a row can be removed; otherwise its button opens the
 * parameter's detail dialog, after which the rows are loaded again.
 */
#include "ui/lab/settings/lab_analyze_child_edit_dialog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPointer>

#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/text_controller.h"
#include "ui/lab/settings/lab_analyze_detail_dialog.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The id of a chosen unit (its record's JSON text); "" when it has none.
QString unitIdOf(const QString& value) {
    // Text that does not parse to an object gives "", as does an object whose id is missing or
    // null, for example {"id": null}.
    const Json unit = parseJsonOrDiscarded(value.toStdString());
    if (!unit.is_object()) return {};
    const auto id = unit.find("id");
    if (id == unit.end() || id->is_null()) return {};
    return QString::fromStdString(textForm(*id));
}

} // namespace HIS_LOCAL
} // namespace

// Creates one text field that starts with the row's value and reports edits under the same key.
// The key also files the field in texts_, where textField() and showReferenceText() look it up, so
// it must be unique within the row.
AppFormField* LabAnalyzeInputParams::addText(const std::string& key, const QString& label, const Json& values, bool enabled) {
    AppFormField::Options options;
    options.label = label;
    options.enabled = enabled;
    options.controller = new TextController(LabRowEditorState::textOf(values, key), this);
    QPointer<LabAnalyzeInputParams> self(this);
    options.onChanged = [self, key](const QString& text) {
        if (self && self->onChange_) self->onChange_(key, text);
    };
    auto* field = new AppFormField(std::move(options), nullptr, this);
    field->setObjectName(QStringLiteral("paramField:") + QString::fromStdString(key));
    texts_[key] = field;
    return field;
}

// The order of the calls is the order of the fields from left to right. The reference text field
// must be created before showReferenceText() runs at the end, since that looks it up without a
// fallback.
LabAnalyzeInputParams::LabAnalyzeInputParams(const Json& values, bool showLabels, bool enabled, OnChange onChange,
                                             QWidget* parent)
    : QWidget(parent), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("labAnalyzeInputParams"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Without labels the fields get an empty text; the dialog asks for labels on its first row
    // only, which then serves as the heading of the list.
    const auto label = [showLabels](const char* key) { return showLabels ? translate(key) : QString(); };
    QPointer<LabAnalyzeInputParams> self(this);

    AppFormField* number = addText("displayNum", label("№"), values, enabled);
    number->setFixedWidth(50);
    row->addWidget(number, 0, Qt::AlignBottom);
    row->addWidget(addText("nameMn", label("Mongolian_name"), values, enabled), 2, Qt::AlignBottom);
    row->addWidget(addText("nameEn", label("English_name"), values, enabled), 2, Qt::AlignBottom);

    AppDropdown::Options typeOptions;
    const QString type = LabRowEditorState::textOf(values, "referenceType");
    // An empty type leaves the dropdown without a selection instead of selecting a value it has no
    // entry for.
    if (!type.isEmpty()) typeOptions.selectedValue = type;
    typeOptions.label = label("Reference_type");
    typeOptions.enabled = enabled;
    typeOptions.width = 130;
    referenceType_ = new AppDropdown({{translate("Reference_type_text"), QStringLiteral("TEXT")},
                                      {translate("Reference_type_Detail"), QStringLiteral("DETAIL")}},
                                     [self](const std::optional<QString>& value) {
                                         if (!self) return;
                                         // A cleared choice is reported as "", which also hides
                                         // the reference text.
                                         if (self->onChange_) self->onChange_("referenceType", value.value_or(QString()));
                                         self->showReferenceText(value.value_or(QString()));
                                     },
                                     typeOptions, nullptr, this);
    referenceType_->setObjectName(QStringLiteral("paramField:referenceType"));
    row->addWidget(referenceType_, 0, Qt::AlignBottom);
    row->addWidget(addText("referenceText", label("Reference_text"), values, enabled), 2, Qt::AlignBottom);
    row->addWidget(addText("loincCode", label("Lis_code"), values, enabled), 1, Qt::AlignBottom);
    row->addWidget(addText("loincCode2", label("LOINC"), values, enabled), 1, Qt::AlignBottom);
    row->addWidget(addText("examCode", label("examCode"), values, enabled), 1, Qt::AlignBottom);

    AppAutoCompleteAsync::Options unitOptions;
    unitOptions.label = label("Lab_unit");
    // The unit's name is preferred; a row that has only the unit's id shows the id rather than a
    // blank field.
    QString unitText = LabRowEditorState::textOf(values, "unitName");
    if (unitText.isEmpty()) unitText = LabRowEditorState::textOf(values, "unitId");
    unitOptions.controller = new TextController(unitText, this);
    unitOptions.search = [](QString text) { return AutoCompleteFunctions::searchUnit(std::move(text)); };
    // The item's value is the unit's record as JSON text, so the id is taken out of it and only
    // that id is reported. Typing alone reports nothing here; an item has to be selected.
    unitOptions.onSelected = [self](const AutocompleteItem& item) {
        if (self && self->onChange_) self->onChange_("unitId", HIS_LOCAL::unitIdOf(item.value));
    };
    unitOptions.enabled = enabled;
    unit_ = new AppAutoCompleteAsync(std::move(unitOptions), nullptr, this);
    unit_->setObjectName(QStringLiteral("paramField:unitId"));
    row->addWidget(unit_, 2, Qt::AlignBottom);
    showReferenceText(type);
}

// Shown for "TEXT" only, so "DETAIL" and an empty type both hide it. The at() lookup throws if the
// field has not been created yet.
void LabAnalyzeInputParams::showReferenceText(const QString& type) {
    // Hidden, the field keeps its value.
    texts_.at("referenceText")->setVisible(type == QStringLiteral("TEXT"));
}

// Covers the plain text fields only: "referenceType" and "unitId" are other widgets and give null
// here, as an unknown key does.
AppFormField* LabAnalyzeInputParams::textField(const std::string& key) const {
    const auto it = texts_.find(key);
    return it == texts_.end() ? nullptr : it->second;
}

LabAnalyzeChildEditDialog::LabAnalyzeChildEditDialog(std::string analyzeId, QWidget* parent)
    : LabRowEditorView(LabRowEditorState::Kind::params, std::move(analyzeId), "labAnalyzeChildEditDialog", parent) {
    // The rows are drawn once before the load starts; the load is not awaited, since a constructor
    // cannot wait.
    render();
    (void)state_.load();
}

// The position is the row's present place in the list, so it shifts when an earlier row is
// removed. A negative position or one past the end gives null.
LabAnalyzeInputParams* LabAnalyzeChildEditDialog::input(int position) const {
    if (position < 0 || std::size_t(position) >= rowWidgets().size()) return nullptr;
    return rowWidgets()[std::size_t(position)]->findChild<LabAnalyzeInputParams*>();
}

// Finds the button by the object name that buildRow() sets, so the two must change together. Which
// button it is depends on the mode: remove while editing, open otherwise.
QAbstractButton* LabAnalyzeChildEditDialog::rowButton(int position) const {
    if (position < 0 || std::size_t(position) >= rowWidgets().size()) return nullptr;
    return rowWidgets()[std::size_t(position)]->findChild<QAbstractButton*>(QStringLiteral("paramRowButton"));
}

QWidget* LabAnalyzeChildEditDialog::buildRow(const LabEditorRow& row, int position, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("paramRow"));
    box->setProperty("rowKey", QString::fromStdString(row.key));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QPointer<LabAnalyzeChildEditDialog> self(this);
    // The callbacks hold a copy of the key, not the row or its position: the row reference is only
    // good during this call, and positions change as rows are removed.
    const std::string key = row.key;
    line->addWidget(new LabAnalyzeInputParams(row.values, position == 0, state_.isEditing(),
                                              [self, key](const std::string& field, const QString& text) {
                                                  if (self) self->state_.change(key, field, text);
                                              },
                                              box),
                    1);
    AppIconButton* button = nullptr;
    // The mode is read when the row is built, both here and for the enabled state of the fields,
    // so a change of mode shows only after the rows are built again.
    if (state_.isEditing()) {
        button = new AppIconButton(Glyph::bin, [self, key] {
            if (self) self->state_.removeRow(key);
        }, box);
    } else {
        button = new AppIconButton(Glyph::openInNew, [self, key] {
            if (self) (void)self->openDetail(key);
        }, box);
        // A row not saved yet has no parameter to open.
        button->setEnabled(state_.fetchedParameter(key) != nullptr);
    }
    button->setObjectName(QStringLiteral("paramRowButton"));
    // The first row also carries the labels, so its button sits at the bottom beside the inputs;
    // in the other rows it is centred.
    line->addWidget(button, 0, position == 0 ? Qt::AlignBottom : Qt::AlignVCenter);
    return box;
}

// The key is taken by value because the coroutine goes on after its caller has returned. A key
// with no fetched parameter ends it at once.
QCoro::Task<void> LabAnalyzeChildEditDialog::openDetail(std::string key) {
    const LabAnalyze* parameter = state_.fetchedParameter(key);
    if (!parameter) co_return;
    QPointer<LabAnalyzeChildEditDialog> self(this);
    co_await LabAnalyzeDetailDialog::open(this, *parameter, true);
    // This dialog may have been closed during the wait. If it is still there, the rows are loaded
    // again whether or not the detail was changed, and the parameter pointer from before the wait
    // is not used any more.
    if (!self) co_return;
    co_await self->state_.load();
}

} // namespace his

#include "moc_lab_analyze_child_edit_dialog.cpp"
