/*
 * Edits or shows one adverse reaction through a provider that holds the values, while the form and
 * the grid only display and report them. Typed values go to provider_, and its changed signal
 * brings render(), which either refreshes the existing form through its field descriptions or,
 * after a clear, replaces the form. Save first runs the fill check, then hands the record built by
 * the provider to the callback given by the caller. The form and the grid must both exist before
 * the signal is connected, because render() uses them without a null check.
 */
#include "ui/blood_bank/adverse_reaction_register_dialog.h"

#include <utility>

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_fields.h"
#include "ui/blood_bank/observation_grid.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"

namespace his {

using Adverse = BloodAdverseDetailsProvider;

AdverseReactionRegisterDialog::AdverseReactionRegisterDialog(QWidget* parent, DialogType type,
                                                             std::optional<BloodAdverse> record, SaveBloodAdverse save)
    : BloodBankFormDialog(parent, translate("Adverse_reaction_form")), provider_(std::move(record), type) {
    setObjectName(QStringLiteral("adverseReactionDialog"));
    const bool view = type == DialogType::view;
    addHeading("Patient_details");
    form_ = makeForm();
    addChild(form_);
    addForm(form_);
    // Notes which form key the current form was built for; render() compares it with the
    // provider's to notice a clear.
    shownFormKey_ = provider_.formKey();
    addHeading("Adverse_reaction_observation");
    bodyLayout()->addSpacing(16);
    QStringList rowNames;
    for (const char* name : Adverse::rowNames()) rowNames << QString::fromLatin1(name);
    // The grid reports edits cell by cell with row and column, and is editable except in view
    // mode.
    grid_ = new ObservationGrid({QStringLiteral("Name"), translate("PRE"), translate("POST"), translate("DURING")}, rowNames,
                                tableValues(), !view,
                                [this](int row, int column, const QString& text) { provider_.onChangeTableCeil(row, column, text); },
                                body());
    addChild(grid_);
    bodyLayout()->addSpacing(14);

    if (!view) {
        // The button handlers hold a guarded pointer, not `this`, so that they can tell when the
        // dialog has been destroyed.
        const QPointer<AdverseReactionRegisterDialog> self(this);
        clear_ = new AppOutlinedButton(translate("Clear"), [self] {
            if (self) self->provider_.clear();
        }, body());
        clear_->setObjectName(QStringLiteral("adverseClear"));
        // With the dialog gone the check passes, but the action below then returns false before it
        // touches the provider.
        const Check complete = formFillCheck([self] { return !self || self->provider_.validate(); });
        save_ = solidAction("Save", complete, [self, save]() -> QCoro::Task<bool> {
            // Without a save callback nothing can be stored, so the action reports false.
            if (!self || !save) co_return false;
            co_return co_await save(self->provider_.build());
        });
        save_->setObjectName(QStringLiteral("adverseSave"));
        setActionRow({clear_, save_});
    }
    // Connected before getEnums() is started at the end, so that a change it brings about reaches
    // render().
    connect(&provider_, &BloodAdverseDetailsProvider::changed, this, &AdverseReactionRegisterDialog::render);
    setBodyWidthFactor(0.6);
    growBodyWithContent(0.85);
    (void)provider_.getEnums();
}

// Builds a form on fresh descriptions. fields() reassigns bloodGroup_, bed_ and the other
// description members, so from here on they belong to the new form and no longer to the one
// before. The caller still has to place the form in the layout and register it with addForm().
AppFormGenerator* AdverseReactionRegisterDialog::makeForm() {
    const FormDescriptions described = fields();
    auto* form = new AppFormGenerator(
        described,
        {.columnCount = 2, .required = true,
         .onChanged = [this](const FormValueMap& values) { provider_.onChangeValues(values); }},
        body());
    form->setObjectName(QStringLiteral("adverseReactionForm"));
    keepTypedTexts(described);
    return form;
}

FormDescriptions AdverseReactionRegisterDialog::fields() {
    const bool view = provider_.type() == DialogType::view;
    const BloodBankFormState& v = provider_.state();
    // A register look-up: in view mode a disabled text, otherwise an autocomplete field with its
    // search. `shown` is the display name taken from the provider, not an id.
    const auto pick = [view](int id, const char* labelKey, const QString& shown, AutocompleteSearch search) {
        FormDescriptionPtr f = bloodBankField(view ? "text" : "autoCompleteSync", id, labelKey, shown, !view);
        if (!view) f->set(QStringLiteral("fetchSuggestions"), std::move(search));
        return f;
    };
    FormDescriptionPtr patient =
        pick(Adverse::patient, "Patient_name", provider_.patientName(),
             AutocompleteSearch([](QString text) { return AutoCompleteFunctions::searchPatient(std::move(text)); }));
    FormDescriptionPtr doctor =
        pick(Adverse::doctor, "Doctor_name", provider_.doctorName(),
             AutocompleteSearch([](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); }));
    // What the look-ups fill is shown only: the values stay the holder's.
    bloodGroup_ = bloodBankShownText("Patient_blood_group", provider_.bloodGroup());
    department_ = bloodBankShownText("Department", provider_.departmentName());
    bed_ = bloodBankShownText("Bed", v.value(Adverse::bed));
    bed_->set(QStringLiteral("required"), true);
    FormDescriptionPtr procedure = bloodBankField("text", Adverse::procedure, "Procedure_name", v.value(Adverse::procedure), !view);
    procedure->set(QStringLiteral("required"), false);
    // View mode keeps the first 10 characters of the stored text, so a value of 16 characters
    // loses its last 6. In the other modes left(-1) returns the whole text for the date field.
    day_ = bloodBankField(view ? "text" : "date", Adverse::transfusionDay, "Date_of_transfusion",
                          v.value(Adverse::transfusionDay).left(view ? 10 : -1), !view);
    day_->set(QStringLiteral("required"), false);
    // View mode shows the translated severity as text; the dropdown keeps the untranslated value
    // and gets its options from the provider.
    severity_ = bloodBankField(view ? "text" : "dropdown", Adverse::severity, "Adverse",
                               view ? translate(v.value(Adverse::severity)) : v.value(Adverse::severity), !view);
    severity_->set(QStringLiteral("required"), false);
    if (!view) setCodeOptions(*severity_, provider_.severities(), provider_.selectedSeverity());
    return {patient, doctor, bloodGroup_, department_, bed_, procedure, day_, severity_};
}

// Copies the provider's table into one list of texts per row, used both to create the grid and to
// refresh it.
std::vector<QStringList> AdverseReactionRegisterDialog::tableValues() const {
    std::vector<QStringList> values;
    for (const Adverse::Row& row : provider_.table()) {
        QStringList cells;
        for (const QString& cell : row) cells << cell;
        values.push_back(cells);
    }
    return values;
}

// Runs on each change of the provider. A new form key means the form has to be replaced; otherwise
// just the fields that the provider itself can change are written and the form is rebuilt in
// place.
void AdverseReactionRegisterDialog::render() {
    if (shownFormKey_ != provider_.formKey()) {
        // Clear: the form starts afresh from the holder's opening values.
        shownFormKey_ = provider_.formKey();
        // The position is taken while the old form is still in the layout, so the new one lands in
        // the same place, between its heading and the observation heading.
        const int at = bodyLayout()->indexOf(form_);
        removeForm(form_);
        // Deletion waits for the event loop, so code of the old form that may still be running can
        // finish.
        form_->deleteLater();
        form_ = makeForm();
        bodyLayout()->insertWidget(at, form_);
        addForm(form_);
    } else {
        // An empty text is sent as null to clear the field. If a newly picked patient has no bed,
        // for instance, the former patient's bed must not stay on show.
        const auto show = [](const FormDescriptionPtr& field, const QString& text) {
            field->set(QStringLiteral("value"), text.isEmpty() ? DescValue(std::monostate{}) : DescValue(text));
        };
        show(bloodGroup_, provider_.bloodGroup());
        show(department_, provider_.departmentName());
        show(bed_, provider_.state().value(Adverse::bed));
        day_->set(QStringLiteral("value"), provider_.state().value(Adverse::transfusionDay));
        // Options are set again here because the provider may get its severities after the form
        // was built.
        if (provider_.type() != DialogType::view)
            setCodeOptions(*severity_, provider_.severities(), provider_.selectedSeverity());
        else
            show(severity_, translate(provider_.state().value(Adverse::severity)));
        form_->rebuild();
    }
    // Needed on both paths: a clear changes the cells too, and the grid is not replaced along with
    // the form.
    grid_->setValues(tableValues());
    growBodyWithContent(0.85);
}

// A dialog closed without a result counts as not stored, so callers get false for it just as for a
// failed save.
QCoro::Task<bool> AdverseReactionRegisterDialog::open(QWidget* parent, DialogType type, std::optional<BloodAdverse> record,
                                                      SaveBloodAdverse save) {
    const std::optional<bool> stored =
        co_await showModalBool(new AdverseReactionRegisterDialog(parent, type, std::move(record), std::move(save)));
    co_return stored.value_or(false);
}

void AdverseReactionRegisterDialog::showEvent(QShowEvent* event) {
    BloodBankFormDialog::showEvent(event);
    growBodyWithContent(0.85);
    // Focus is set through a zero timer, after the show event has been handled; by then the grid
    // may be gone, hence the guard.
    const QPointer<ObservationGrid> grid(grid_);
    QTimer::singleShot(0, this, [grid] {
        if (grid) grid->focusFirstCell();
    });
}

} // namespace his

#include "moc_adverse_reaction_register_dialog.cpp"
