/*
 * Shows and sends a surgery request on top of an OTAddSurgeryProvider, which holds the values, the
 * surgeons and a form key. Edits go to the provider, and its `changed` signal comes back to
 * onProviderChanged, which redraws the surgeon rows each time but builds the form anew only when
 * the form key differs from the one it was built with. Sending first copies the form's values into
 * the provider, then asks it what is missing, and only then awaits the request. The dialog closes
 * itself only after a created or updated result.
 */
#include "ui/theatre/ot_add_surgery_dialog.h"

#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/form/form_values.h"
#include "core/base/notifier.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/form/app_form.h"
#include "ui/common/form_scope.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/text_controller.h"
#include "ui/theatre/layout_rows.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

AppFormColumn field(AppFormColumnType type, const char* label, const char* key, bool enabled) {
    // `label` is translated here, so callers pass the translation key and not the shown text.
    return AppFormColumn{.type = type, .label = translate(label), .key = key, .enabled = enabled};
}

AppFormColumn searchField(const char* label, const char* key, bool enabled,
                          QCoro::Task<std::vector<AutocompleteItem>> (*search)(QString)) {
    AppFormColumn column = field(AppFormColumnType::autoComplete, label, key, enabled);
    // A column's search also receives the form's values; these searches depend on the typed text
    // alone, so the wrapper drops them.
    column.search = [search](QString text, const FormValues&) { return search(std::move(text)); };
    return column;
}

QWidget* icdTile(const QString& value, const QString& typed) { return new AsyncIcdListTile(value, typed); }

AppFormColumn spacer(const char* key) { return AppFormColumn{.type = AppFormColumnType::spacer, .key = key}; }

} // namespace HIS_LOCAL
} // namespace

// Reads nothing from the provider but its two editable flags. The patient has a flag of its own,
// so it can be locked while the other fields stay open; the birthdate and the requested date are
// disabled in every mode.
AppFormModel OtAddSurgeryDialog::formModel(const OTAddSurgeryProvider& provider) {
    using namespace HIS_LOCAL;
    const bool editable = provider.isEditable();

    AppFormColumn patient = searchField("Patient", "patientId", provider.isPatientEditable(),
                                        &AutoCompleteFunctions::searchPatient);
    patient.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncPatientListTile(value, typed);
    };
    AppFormColumn priority = field(AppFormColumnType::dropdown, "Priority", "priority", editable);
    // Only the labels are translated; the stored values stay the same in every language.
    priority.options = {DropdownItem(translate("Routine"), QStringLiteral("ROUTINE")),
                        DropdownItem(translate("Emergency"), QStringLiteral("EMERGENCY"))};
    AppFormColumn icd10 = searchField("ICD 10", "diagnosisIcd10Id", editable, &AutoCompleteFunctions::searchICD10);
    icd10.itemBuilder = icdTile;
    AppFormColumn icd9 = searchField("ICD 9", "diagnosisIcd9Id", editable, &AutoCompleteFunctions::searchICD9);
    icd9.itemBuilder = icdTile;
    AppFormColumn date = field(AppFormColumnType::date, "Date", "plannedStartDate", editable);
    date.required = true;
    AppFormColumn time = field(AppFormColumnType::time, "Start_time", "plannedStartTime", editable);
    time.required = true;
    AppFormColumn duration = field(AppFormColumnType::text, "Duration", "durationMin", editable);
    duration.hintText = translate("minute");
    duration.inputFormatters = {digitsOnlyFormatter()};
    AppFormColumn notes = field(AppFormColumnType::text, "Doctors_notes15", "doctorsNotes", editable);
    notes.hintText = translate("Notes");

    AppFormModel model;
    // The two spacers bring the duration's row to three columns, like the rows above it, while the
    // notes have a row to themselves.
    model.rows = {
        AppFormRow{{std::move(patient), field(AppFormColumnType::text, "Birthdate", "birthDate", false),
                    field(AppFormColumnType::text, "Requested_date", "requestedDate", false)}},
        AppFormRow{{std::move(priority), std::move(icd10), std::move(icd9)}},
        AppFormRow{{searchField("OT Room", "operationTheatreId", editable, &AutoCompleteFunctions::searchOperationTheatre),
                    std::move(date), std::move(time)}},
        AppFormRow{{std::move(duration), spacer("space1"), spacer("space2")}},
        AppFormRow{{std::move(notes)}},
    };
    return model;
}

// The provider is created in the initializer list because the form, the rows and the choice of
// buttons below all read it. The dialog is its parent, so it lives as long as the callbacks that
// capture `this`.
OtAddSurgeryDialog::OtAddSurgeryDialog(QWidget* parent, DialogType mode, std::shared_ptr<Surgery> surgery,
                                       std::optional<Patient> patient, std::optional<std::string> fromLocationId)
    : DivavEduvAlertDialog(parent, translate("Add_surgery_request")),
      provider_(new OTAddSurgeryProvider(std::move(patient), mode, std::move(surgery), std::move(fromLocationId), this)) {
    setObjectName(QStringLiteral("otAddSurgeryDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(kWidthFactor);
    const auto& t = theme::current();

    // The host keeps the form's place above the surgeon header, so buildForm can put in a new form
    // without touching the order of the body.
    formHost_ = new QWidget(body());
    auto* formLayout = new QVBoxLayout(formHost_);
    formLayout->setContentsMargins(0, 0, 0, 0);
    addChild(formHost_);

    auto* header = new QWidget(body());
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, t.space.sm, 0, 0);
    auto* title = new QLabel(translate("Surgeons"), header);
    QFont titleFont = theme::fontFor(t, t.titleMedium);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    headerRow->addWidget(title);
    headerRow->addStretch();
    addSurgeon_ = new AppIconButton(Glyph::plus, [this] { provider_->addSurgeon(); }, header);
    addSurgeon_->setObjectName(QStringLiteral("otAddSurgeonButton"));
    headerRow->addWidget(addSurgeon_);
    addChild(header);
    addChild(new AppDivider(1, body()));

    rowsHost_ = new QWidget(body());
    rows_ = new QVBoxLayout(rowsHost_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(t.space.sm);
    addChild(rowsHost_);

    // When the provider is not editable, clear_ and send_ stay null, and so do clearButton() and
    // sendButton().
    if (provider_->isEditable()) {
        clear_ = new AppOutlinedButton(translate("Clear"), [this] { provider_->clear(); }, this);
        clear_->setObjectName(QStringLiteral("otAddSurgeryClear"));
        const char* sendText = mode == DialogType::edit ? "Save" : "Request";
        // The handler returns send()'s task, so the button is handed the running request and not
        // just a finished click.
        send_ = new AppSolidButton(translate(sendText), [this] { return send(); }, this);
        send_->setObjectName(QStringLiteral("otAddSurgerySend"));
        setActions({clear_, send_});
    }

    buildForm();
    buildSurgeonRows();
    // Connected after the first build, so a change told while the form or the rows are being built
    // cannot start a second build inside the first.
    connect(provider_, &OTAddSurgeryProvider::changed, this, &OtAddSurgeryDialog::onProviderChanged);
    // Runs from the event loop, after the constructor has returned and the new widgets are in
    // their layouts.
    QTimer::singleShot(0, this, &DivavEduvAlertDialog::fitBodyToContent);
}

void OtAddSurgeryDialog::onProviderChanged() {
    // Rebuilding on every change would replace the fields, and with them the cursor and focus,
    // while someone types. The key limits it to changes for which the provider gives a new one.
    if (provider_->formKey() != builtFormKey_) buildForm();
    buildSurgeonRows();
    // The body grows with its rows, as far as the window allows.
    QTimer::singleShot(0, this, &DivavEduvAlertDialog::fitBodyToContent);
}

void OtAddSurgeryDialog::buildForm() {
    // A rebuild may start from a callback of the old form; deleteLater keeps that form alive until
    // control is back in the event loop.
    if (form_) form_->deleteLater();
    // The key is stored together with the values read below, so the next change with the same key
    // leaves this form in place.
    builtFormKey_ = provider_->formKey();
    AppForm::Options options;
    options.initialValues = provider_->values();
    options.onChanged = [this](const FormValues& values) { provider_->setUpdatedValues(values); };
    form_ = new AppForm(formModel(*provider_), std::move(options), formHost_);
    form_->setObjectName(QStringLiteral("otAddSurgeryForm"));
    formHost_->layout()->addWidget(form_);
}

// Draws all rows again from the provider's list, so a row holds no state that must outlive a
// redraw.
void OtAddSurgeryDialog::buildSurgeonRows() {
    theatre::dropRows(rows_);
    const auto& surgeons = provider_->surgeons();
    for (int index = 0; index < static_cast<int>(surgeons.size()); ++index) {
        auto* row = new QWidget(rowsHost_);
        row->setObjectName(QStringLiteral("otSurgeonRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        AppAutoCompleteAsync::Options o;
        // Only the first row has a label, which then stands as the heading of the whole column.
        if (index == 0) o.label = translate("Surgeon");
        // The row is the controller's parent, so both go away together when the row is dropped.
        o.controller = new TextController(QString::fromStdString(surgeons[static_cast<size_t>(index)].name), row);
        o.search = [](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); };
        // The index is captured by value: it fits the list as it was when the row was drawn. Any
        // change to the order or number of surgeons must therefore be told through `changed`,
        // which draws the rows with new indexes.
        o.onSelected = [this, index](const AutocompleteItem& item) { provider_->onChangeSurgeon(index, item.value); };
        auto* field = new AppAutoCompleteAsync(std::move(o), nullptr, row);
        field->setObjectName(QStringLiteral("otSurgeonField"));
        line->addWidget(field, 1);
        auto* remove = new AppIconButton(Glyph::removeCircle, [this, index] { provider_->removeSurgeon(index); }, row);
        remove->setObjectName(QStringLiteral("otRemoveSurgeon"));
        // The label makes the first field taller, so its button sits at the bottom, beside the
        // input; in the rows without a label the centre does the same.
        line->addWidget(remove, 0, index == 0 ? Qt::AlignBottom : Qt::AlignVCenter);
        rows_->addWidget(row);
    }
}

// Walks the layout and not the children of rowsHost_: dropped rows leave the layout at once but
// remain children until they are deleted, and would be counted here.
std::vector<AppAutoCompleteAsync*> OtAddSurgeryDialog::surgeonFields() const {
    std::vector<AppAutoCompleteAsync*> fields;
    for (int i = 0; i < rows_->count(); ++i)
        if (QWidget* row = rows_->itemAt(i)->widget())
            if (auto* field = row->findChild<AppAutoCompleteAsync*>(QStringLiteral("otSurgeonField"))) fields.push_back(field);
    return fields;
}

// Runs as a coroutine: everything up to the co_await happens within the click, the rest once the
// request has been answered.
QCoro::Task<void> OtAddSurgeryDialog::send() {
    // What the form holds now counts, whatever it reported last.
    provider_->setUpdatedValues(form_->values());
    const OTAddSurgeryProvider::Missing missing = provider_->missing();
    if (missing.any()) {
        // Date and time are fields of the form and show their own messages through validate(). The
        // surgeon rows stand outside the form, so an empty one is told by a warning instead; one
        // warning covers all empty rows.
        if (FormScope* scope = form_->formScope()) scope->validate();
        if (!missing.emptySurgeonRows.empty())
            Notifier::warning(translate("Surgeon") + QLatin1Char(' ') + translate("isRequired"));
        co_return;
    }
    // The dialog can be closed and destroyed while the request is under way. After the co_await no
    // member may be touched before `self` is checked.
    QPointer<OtAddSurgeryDialog> self(this);
    const OTAddSurgeryProvider::SendResult result = co_await provider_->createSurgeryRequest();
    if (!self) co_return;
    // Any other result leaves the dialog open with its entries, so the request can be sent again.
    // The true passed to leave() marks success.
    if (result == OTAddSurgeryProvider::SendResult::created || result == OTAddSurgeryProvider::SendResult::updated)
        leave(QVariant(true));
}

} // namespace his

#include "moc_ot_add_surgery_dialog.cpp"
