/*
 * Builds two generated forms and a changing list of item rows over one provider that holds the
 * entered values, then passes the stay on to a second dialog. Edits flow from the forms' onChanged
 * callbacks into the provider, and the provider's changed signal flows back to the item rows.
 * Saving flushes both forms, validates, and picks the next dialog by the provider's target. While
 * that dialog is open, opening_ blocks a second save. The widget may be gone when the answer
 * arrives, so a QPointer is checked before members are touched again.
 */
#include "ui/inpatient/icu_transfer_dialog.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/dialogs/theatre_dialogs.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Translates one provider field into the form's description. Optional keys are written only when
// they differ from the plain case: a required one-line field without options carries just type,
// id, value and its label, which doubles as the hint.
FormDescriptionPtr describe(const ICUFormField& f) {
    auto field = FormDescription::make({{"type", QString::fromLatin1(f.type)}, {"id", f.id}, {"value", f.value}});
    if (f.label) {
        field->set(QStringLiteral("label"), translate(f.label));
        field->set(QStringLiteral("hint"), translate(f.label));
    }
    if (!f.options.isEmpty()) {
        // Radio options are shown as given; the form translates dropdown options itself.
        QStringList options = f.options;
        if (QLatin1String(f.type) == QLatin1String("radio"))
            for (QString& option : options) option = translate(option);
        field->set(QStringLiteral("options"), options);
    }
    if (!f.required) field->set(QStringLiteral("required"), false);
    if (f.maxLines > 1) field->set(QStringLiteral("maxLines"), f.maxLines);
    return field;
}

// The extras below are attached by index, so the provider must return at least three fields, with
// the destination first and the doctor third. Reordering them there moves the search to the wrong
// input without a compile error.
FormDescriptions detailFields(const ICUTransferProvider& p) {
    FormDescriptions fields;
    for (const ICUFormField& f : p.detailFields()) fields.push_back(describe(f));
    // The destination is read by its position, the doctor is searched.
    fields[0]->set(QStringLiteral("reportPosition"), true);
    fields[2]->set(QStringLiteral("fetchSuggestions"), AutocompleteSearch([](QString t) {
                       return AutoCompleteFunctions::searchPractitioner(std::move(t));
                   }));
    fields[2]->set(QStringLiteral("asyncWidgetChild"), SuggestionLineBuilder([](const QString& value, const QString& typed) -> QWidget* {
                       return new AsyncPractitionerListTile(value, typed);
                   }));
    return fields;
}

// Index 1 must stay the mental health diagnosis in the provider's list, for the same reason as in
// detailFields.
FormDescriptions clinicalFields(const ICUTransferProvider& p) {
    FormDescriptions fields;
    for (const ICUFormField& f : p.clinicalFields()) fields.push_back(describe(f));
    // The mental health diagnosis also offers the ICD-10 index.
    fields[1]->set(QStringLiteral("fetchSuggestions"), AutocompleteSearch([](QString t) {
                       return AutoCompleteFunctions::searchICD10(std::move(t));
                   }));
    return fields;
}

// The id can be 1 in all item rows because syncItemRows gives each row a form of its own, so the
// values never meet in one map.
FormDescriptions personalItemField() {
    return {FormDescription::make({{"type", QStringLiteral("text")},
                                   {"id", 1},
                                   {"label", translate("Personal_items_send_with_patients")},
                                   {"hint", translate("Personal_items_send_with_patients")},
                                   {"required", false}})};
}

} // namespace HIS_LOCAL
} // namespace

// The provider is built from the admission before the body runs, because both forms read their
// fields from it. The callbacks capture this and write straight into provider_, so save needs no
// separate step to collect values.
ICUTransferDialog::ICUTransferDialog(QWidget* parent, DialogType, Admission admission, OnDone onDone)
    : DivavEduvAlertDialog(parent, translate("Transfer")), provider_(std::move(admission)), onDone_(std::move(onDone)) {
    setObjectName(QStringLiteral("icuTransferDialog"));
    addChild(heading("Details"));
    details_ = new AppFormGenerator(HIS_LOCAL::detailFields(provider_),
                                    {.columnCount = 3,
                                     .required = true,
                                     .onChanged = [this](const FormValueMap& values) { provider_.onChangeDetailsValues(values); }},
                                    body());
    details_->setObjectName(QStringLiteral("icuTransferDetails"));
    addChild(details_);
    addChild(heading("Clinical_details"));
    auto* notRecorded = new QLabel(translate("Handover_not_recorded"), body());
    notRecorded->setObjectName(QStringLiteral("icuTransferNotRecorded"));
    notRecorded->setWordWrap(true);
    notRecorded->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    addChild(notRecorded);
    clinical_ = new AppFormGenerator(HIS_LOCAL::clinicalFields(provider_),
                                     {.columnCount = 2,
                                      .required = false,
                                      .onChanged = [this](const FormValueMap& values) { provider_.onChangeClinicalValues(values); }},
                                     body());
    clinical_->setObjectName(QStringLiteral("icuTransferClinical"));
    addChild(clinical_);

    auto* itemsBox = new QWidget(body());
    items_ = new QVBoxLayout(itemsBox);
    items_->setContentsMargins(0, 0, 0, 0);
    items_->setSpacing(4);
    addChild(itemsBox);
    auto* addRow = new QWidget(body());
    auto* addLine = new QHBoxLayout(addRow);
    addLine->setContentsMargins(0, 0, 0, 0);
    auto* add = new AppTextButton(translate("Add_more"), [this] { provider_.addMorePersonalItem(); }, addRow);
    add->setObjectName(QStringLiteral("icuTransferAddItem"));
    addLine->addWidget(new AppIconButton(Glyph::plus, [this] { provider_.addMorePersonalItem(); },
                                         {.iconSize = 18, .width = 28, .height = 28, .colorRole = &theme::Tokens::primaryTone}, addRow));
    addLine->addWidget(add);
    addLine->addStretch(1);
    addChild(addRow);

    save_ = new AppSolidButton(translate("Save"), [this] { return save(); });
    save_->setObjectName(QStringLiteral("icuTransferSave"));
    setActions({save_});
    // The signal only reports later changes, so syncItemRows is also called once by hand for the
    // items the provider starts with. items_ has to exist by then.
    connect(&provider_, &ICUTransferProvider::changed, this, &ICUTransferDialog::syncItemRows);
    syncItemRows();
}

QLabel* ICUTransferDialog::heading(const char* key) {
    auto* label = new QLabel(translate(key), body());
    label->setObjectName(QStringLiteral("icuTransferHeading"));
    label->setFont(theme::fontFor(theme::current(), theme::current().titleSmall));
    return label;
}

// Counts through the map in ascending key order, so the index is a position and not the item's
// key: with keys 2 and 5, index 1 gives the row of key 5. A negative or too large index gives
// null.
QWidget* ICUTransferDialog::personalItemRow(int index) const {
    int i = 0;
    for (const auto& [key, row] : itemRows_)
        if (i++ == index) return row;
    return nullptr;
}

// Makes the rows match the provider's keys by difference: vanished keys lose their row first, then
// new keys get one. Surviving rows are left alone, since rebuilding them would lose the text typed
// into them. With rows 1, 2, 3 and keys 1, 3, 4, row 2 goes and row 4 is appended.
void ICUTransferDialog::syncItemRows() {
    const std::vector<int>& keys = provider_.personalItems();
    for (auto it = itemRows_.begin(); it != itemRows_.end();) {
        if (std::find(keys.begin(), keys.end(), it->first) == keys.end()) {
            // The removal can start from the bin button inside this very row, whose click is still
            // being handled, so deletion waits for the event loop.
            if (it->second) it->second->deleteLater();
            it = itemRows_.erase(it);
        } else {
            ++it;
        }
    }
    for (const int key : keys) {
        if (itemRows_.count(key)) continue;
        auto* row = new QWidget(items_->parentWidget());
        row->setObjectName(QStringLiteral("icuTransferItem"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // What is typed here stays on screen only.
        auto* form = new AppFormGenerator(HIS_LOCAL::personalItemField(), {.columnCount = 1, .required = false}, row);
        line->addWidget(form, 1);
        // The key is captured rather than the position, because positions shift when an earlier
        // row is removed.
        auto* remove = new AppIconButton(Glyph::bin, [this, key] { provider_.removePersonalItem(key); },
                                         {.iconSize = 18, .width = 32, .height = 32, .colorRole = &theme::Tokens::danger}, row);
        remove->setObjectName(QStringLiteral("icuTransferRemoveItem"));
        line->addWidget(remove, 0, Qt::AlignBottom);
        items_->addWidget(row);
        itemRows_[key] = row;
    }
}

// Flushing comes before validate so that the provider is judged on the forms' latest values. The
// target is checked separately since it is dereferenced below. A refused save shows the warning
// and leaves the dialog open with its input.
QCoro::Task<void> ICUTransferDialog::save() {
    if (opening_) co_return;
    details_->flush();
    clinical_->flush();
    if (!provider_.validate() || !provider_.target()) {
        co_await PopupFactory::formFillWarning(this);
        co_return;
    }
    if (*provider_.target() == ICUTransferTarget::ot) co_await showSurgeryRequest();
    else co_await showIPDQueueRequest();
}

// Opens the theatre's request with arguments taken from the provider and waits for its answer.
// opening_ is cleared before the answer is judged, so a request closed without saving leaves this
// dialog ready for another try.
QCoro::Task<void> ICUTransferDialog::showSurgeryRequest() {
    const QPointer<ICUTransferDialog> self(this);
    opening_ = true;
    const std::optional<Json> answer = co_await openDialogFrom(this, theatre_dialogs::kAddSurgery, provider_.surgeryArguments());
    if (!self) co_return;
    opening_ = false;
    // Only a stored surgery request moves the patient on.
    if (!answer || *answer != Json(true)) co_return;
    // The callback runs the caller's code, which may destroy this dialog, so self is tested again
    // before leaving.
    if (onDone_) onDone_(provider_.admission());
    if (self) leave(QVariant(true));
}

// Same guards as the surgery path, but the answer is a plain bool and onDone_ is not called. A
// dismissed request gives no value, counts as not saved, and keeps the transfer open.
QCoro::Task<void> ICUTransferDialog::showIPDQueueRequest() {
    const QPointer<ICUTransferDialog> self(this);
    opening_ = true;
    const std::optional<bool> saved =
        co_await openDialogFrom(this, inpatient_dialogs::kAdmissionRequest, provider_.admissionRequestArguments());
    if (!self) co_return;
    opening_ = false;
    if (saved.value_or(false)) leave(QVariant(true));
}

QCoro::Task<std::optional<bool>> ICUTransferDialog::open(QWidget* parent, Admission admission, OnDone onDone) {
    return showModalBool(new ICUTransferDialog(parent, DialogType::create, std::move(admission), std::move(onDone)));
}

} // namespace his

#include "moc_icu_transfer_dialog.cpp"
