/*
 * Builds the request dialog out of three generated forms that share one details provider. An edit
 * goes from a form's onChanged into the provider, and the provider's `changed` signal comes back
 * through render(), which writes the current values into field descriptions kept as members and
 * rebuilds the patient and order forms from them. The hospital form is built once and left alone
 * after that. Saving checks the provider first, then waits for its save() and reports to the
 * opener only when that returns true.
 */
#include "ui/blood_bank/blood_request_dialog.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStringList>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/directory/practitioner.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_fields.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"

namespace his {
namespace blood_request_dialog_detail {

using Request = BloodRequestDetailsProvider;

// Gives the provider the practitioner who is logged in, as JSON. The result is empty both when
// there is no AppProviders yet and when nobody is logged in, and the dialog is built in either
// case.
std::optional<Json> loggedPractitioner() {
    AppProviders* providers = AppProviders::current();
    if (!providers || !providers->app().loggedPractitioner()) return std::nullopt;
    return providers->app().loggedPractitioner()->toJson();
}

// The search is attached in both modes, but a read-only field is made as plain "text", so it just
// displays `shown`. That text is the display name of the chosen record, not its id.
FormDescriptionPtr picker(int id, const char* labelKey, const QString& shown, AutocompleteSearch search, bool enabled) {
    FormDescriptionPtr field = bloodBankField(enabled ? "autoCompleteSync" : "text", id, labelKey, shown, enabled);
    field->set(QStringLiteral("fetchSuggestions"), std::move(search));
    return field;
}

// The tick is held in "buttonValue" while the field's ordinary value stays empty. Code that
// refreshes a checkbox must therefore write "buttonValue", as render() does.
FormDescriptionPtr checkbox(int id, const char* labelKey, bool on, bool enabled) {
    FormDescriptionPtr field = bloodBankField("checkbox", id, labelKey, std::monostate{}, enabled);
    field->set(QStringLiteral("text"), translate(labelKey));
    field->set(QStringLiteral("buttonValue"), on);
    return field;
}

} // namespace blood_request_dialog_detail
using namespace blood_request_dialog_detail;

// The initializers depend on the order of the members in the class: provider_ is declared before
// shownReserve_, so forReserve() can already be asked when shownReserve_ takes its first value.
// That value must match the layout reserveFields() builds below, because render() compares against
// it.
BloodRequestDialog::BloodRequestDialog(QWidget* parent, DialogType mode, std::optional<BloodRequest> request,
                                       std::function<void()> onDone)
    : BloodBankFormDialog(parent, translate("Create_blood_request")),
      provider_(mode, std::move(request), loggedPractitioner()), enabled_(mode != DialogType::view),
      shownReserve_(provider_.forReserve()) {
    setObjectName(QStringLiteral("bloodRequestDialog"));
    auto* switchRow = new QWidget(body());
    auto* switchLayout = new QHBoxLayout(switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    auto* switchLabel = new QLabel(translate("For_reserve"), switchRow);
    reserveSwitch_ = new AppSwitch(switchRow);
    reserveSwitch_->setObjectName(QStringLiteral("bloodRequestForReserve"));
    // Set before the signal is connected, so showing the initial state is not taken for a change
    // by the user.
    reserveSwitch_->setChecked(provider_.forReserve());
    reserveSwitch_->setEnabled(enabled_);
    switchLayout->addWidget(switchLabel);
    switchLayout->addWidget(reserveSwitch_);
    switchLayout->addStretch(1);
    addChild(switchRow);
    // The connection is made while reserveForm_ is still null, hence the test inside the slot.
    connect(reserveSwitch_, &AppSwitch::toggled, this, [this](bool on) {
        // What waits for its pause is delivered before the order's fields are laid out again.
        if (reserveForm_) reserveForm_->flush();
        provider_.onChangeOrderForReserve(on);
    });

    // Each form goes through the same steps: it is built, placed in the body, registered with the
    // base dialog, and its descriptions are handed to keepTypedTexts(). The order of the calls
    // below is the order of the forms on screen. The form as a whole is marked not required, and
    // the single fields that must be filled set their own "required".
    const auto form = [this](const FormDescriptions& fields, const char* name, auto onChanged) {
        auto* f = new AppFormGenerator(fields, {.columnCount = 2, .required = false, .onChanged = onChanged}, body());
        f->setObjectName(QString::fromLatin1(name));
        addChild(f);
        addForm(f);
        keepTypedTexts(fields);
        return f;
    };
    patientForm_ = form(patientFields(), "bloodRequestPatientForm",
                        [this](const FormValueMap& v) { provider_.onChangePatientValues(v); });
    // This form exists with the switch on or off; only its set of fields differs.
    reserveForm_ = form(reserveFields(), "bloodRequestReserveForm",
                        [this](const FormValueMap& v) { provider_.onChangeReserveValues(v); });
    requestForm_ = form(requestFields(), "bloodRequestHospitalsForm",
                        [this](const FormValueMap& v) { provider_.onChangeRequestValues(v); });
    // The patient form is built even when it starts hidden, so turning the switch off later only
    // has to show it.
    patientForm_->setVisible(!provider_.forReserve());
    // The choices the request cannot carry yet are named under the forms (a label has no room).
    auto* notStored = new QLabel(translate("Not_stored_request_fields"), body());
    notStored->setObjectName(QStringLiteral("bloodRequestNotStored"));
    notStored->setWordWrap(true);
    addChild(notStored);

    // In view mode no action row is set and save_ stays null, so callers of saveButton() must
    // allow for that.
    if (enabled_) {
        // The actions hold the dialog weakly, since they can be called or resumed after it has
        // been destroyed.
        const QPointer<BloodRequestDialog> self(this);
        const Check ready = [self]() -> std::optional<QString> {
            if (!self) return std::nullopt;
            return problemText(self->provider_.validate());
        };
        // `self` is not used after the await, because the dialog may be gone by then. `onDone`
        // runs before the result is returned, and a false result skips it.
        save_ = solidAction("Save", ready, [self, onDone]() -> QCoro::Task<bool> {
            if (!self) co_return false;
            const bool stored = co_await self->provider_.save();
            if (stored && onDone) onDone();
            co_return stored;
        });
        save_->setObjectName(QStringLiteral("bloodRequestSave"));
        setActionRow({save_});
    }
    auto* gap = new QWidget(body());
    gap->setFixedHeight(30);
    addChild(gap);
    // Connected only after the forms and their descriptions exist, because render() uses them
    // without null checks, and before getEnums() is started, so that a change it signals reaches
    // render().
    connect(&provider_, &BloodRequestDetailsProvider::changed, this, &BloodRequestDialog::render);
    setBodyWidthFactor(0.5);
    growBodyWithContent(0.85);
    (void)provider_.getEnums();
}

// Makes new descriptions from the provider's state and keeps as members those whose values
// render() rewrites. The others, such as the name and the EMR number, stay local because render()
// does not touch them.
FormDescriptions BloodRequestDialog::patientFields() {
    const BloodBankFormState& v = provider_.patientValues();
    const BloodRequestDetailsProvider::PatientInfo& info = provider_.patientInfo();
    FormDescriptionPtr name = picker(Request::patient, "Name", info.name,
                                     [](QString text) { return AutoCompleteFunctions::searchPatient(std::move(text)); },
                                     enabled_);
    name->set(QStringLiteral("required"), true);
    requiredOn_ = bloodBankField(enabled_ ? "dateTime" : "text", Request::requiredOn, "Required_on",
                                 v.value(Request::requiredOn), enabled_);
    // These five come from the patient record and not from typed form values, so they have no
    // entry in patientValues() here and are display only.
    gender_ = bloodBankShownText("Gender", info.gender);
    registerNumber_ = bloodBankShownText("Register_number", info.registerNumber);
    bloodGroup_ = bloodBankShownText("Blood_group", info.bloodGroup);
    birthDate_ = bloodBankShownText("Birth_of_date", info.birthDate);
    age_ = bloodBankShownText("Age", info.age);
    FormDescriptionPtr emr = bloodBankNumberField(Request::emrNo, "EMR №", v.value(Request::emrNo), enabled_);
    FormDescriptionPtr country = bloodBankField("dropdown", Request::country, "Country", std::monostate{}, enabled_);
    // There is a single choice, and "selected" is its index in the list, written as text.
    country->set(QStringLiteral("options"), QStringList{QStringLiteral("Mongolia")});
    country->set(QStringLiteral("selected"), QStringLiteral("0"));
    // Cleared first so that a repeated call cannot leave descriptions of an earlier form in the
    // list that render() walks.
    checkboxes_.clear();
    // The form state keeps a tick as text: "true" means ticked, and anything else, an absent value
    // included, means not ticked.
    for (const auto& [id, key] : {std::pair<int, const char*>{Request::bloodTransfusion, "Blood_transfusion"},
                                  {Request::reaction, "Reaction"},
                                  {Request::antiBody, "Positive_body"}})
        checkboxes_.emplace_back(id, checkbox(id, key, v.value(id) == QLatin1String("true"), enabled_));
    FormDescriptions fields{name, requiredOn_, gender_, registerNumber_, bloodGroup_, birthDate_, age_,
                            bloodBankField("text", Request::diagnosisCode, "Diagnosis_code",
                                           v.value(Request::diagnosisCode), enabled_),
                            emr, country};
    for (const auto& [id, box] : checkboxes_) fields.push_back(box);
    return fields;
}

// Lays out the order's fields for the current switch position. With the reserve on there are
// seven, the doctor and the blood group coming first; with it off there are five. When it is off
// reserveBloodGroup_ is not assigned, so it is null or belongs to an earlier layout and must not
// be used.
FormDescriptions BloodRequestDialog::reserveFields() {
    const BloodBankFormState& v = provider_.reserveValues();
    FormDescriptions fields;
    if (provider_.forReserve()) {
        FormDescriptionPtr doctor = picker(Request::orderedDoctor, "Ordered_doctor_name", provider_.orderedDoctorName(),
                                           [](QString text) {
                                               return AutoCompleteFunctions::searchPractitioner(std::move(text));
                                           },
                                           enabled_);
        doctor->set(QStringLiteral("required"), true);
        reserveBloodGroup_ = bloodBankField("dropdown", Request::reserveBloodGroup, "Blood_group", std::monostate{}, enabled_);
        // The option list may be filled again later: render() repeats this call on the same
        // description when the provider changes.
        setCodeOptions(*reserveBloodGroup_, provider_.codes(Request::reserveBloodGroup),
                       provider_.selected(Request::reserveBloodGroup));
        fields = {doctor, reserveBloodGroup_};
    }
    componentType_ = bloodBankField("dropdown", Request::componentType, "Component_type", std::monostate{}, enabled_);
    setCodeOptions(*componentType_, provider_.codes(Request::componentType), provider_.selected(Request::componentType));
    FormDescriptionPtr volume = bloodBankNumberField(Request::orderedVolume, "Ordered_volume",
                                                     v.value(Request::orderedVolume), enabled_);
    // The volume is compulsory only for a reserve order. The mark is fixed when the fields are
    // built, which is why a change of the switch needs a new set of fields and not just a rebuild.
    volume->set(QStringLiteral("required"), provider_.forReserve());
    FormDescriptionPtr unit = bloodBankField("text", Request::unit, "Unit", v.value(Request::unit), enabled_);
    unit->set(QStringLiteral("format"), QStringLiteral("letters"));
    FormDescriptionPtr undeliveredUnit = bloodBankField("text", Request::undeliveredVolumeUnit, "Undelivered_volume_unit",
                                                        v.value(Request::undeliveredVolumeUnit), enabled_);
    // A text field's label has room for two short lines: the mark goes into its hint.
    undeliveredUnit->set(QStringLiteral("hint"), notStoredLabel("Undelivered_volume_unit"));
    // The loop stores copies of the pointers, so componentType_ and the form share one description
    // and a later change through the member shows up after a rebuild.
    for (FormDescriptionPtr f : {componentType_, volume, unit,
                                 bloodBankNumberField(Request::undeliveredVolume, "Undelivered_volume",
                                                      v.value(Request::undeliveredVolume), enabled_),
                                 undeliveredUnit})
        fields.push_back(std::move(f));
    return fields;
}

// Both hospitals use the same organization search and both are required. No description is kept as
// a member, since render() does not refresh this form.
FormDescriptions BloodRequestDialog::requestFields() {
    const auto organizations = [](QString text) { return AutoCompleteFunctions::searchOrganization(std::move(text)); };
    FormDescriptionPtr from = picker(Request::requestFrom, "Request_from", provider_.requestFromName(), organizations, enabled_);
    FormDescriptionPtr to = picker(Request::requestTo, "Request_to", provider_.requestToName(), organizations, enabled_);
    from->set(QStringLiteral("required"), true);
    to->set(QStringLiteral("required"), true);
    return {from, to};
}

// Runs on each `changed` signal. Descriptions are updated first and the forms rebuilt afterwards,
// because a rebuild draws from what the descriptions hold at that moment.
void BloodRequestDialog::render() {
    const BloodRequestDetailsProvider::PatientInfo& info = provider_.patientInfo();
    // An empty text is stored as "no value" and not as an empty string.
    const auto show = [](const FormDescriptionPtr& field, const QString& text) {
        field->set(QStringLiteral("value"), text.isEmpty() ? DescValue(std::monostate{}) : DescValue(text));
    };
    show(gender_, info.gender);
    show(registerNumber_, info.registerNumber);
    show(bloodGroup_, info.bloodGroup);
    show(birthDate_, info.birthDate);
    show(age_, info.age);
    // The date and the ticks are copied back from the provider; without this the rebuild below
    // would draw the values from when the dialog was opened.
    requiredOn_->set(QStringLiteral("value"), provider_.patientValues().value(Request::requiredOn));
    for (const auto& [id, box] : checkboxes_)
        box->set(QStringLiteral("buttonValue"), provider_.patientValues().value(id) == QLatin1String("true"));
    patientForm_->rebuild();
    patientForm_->setVisible(!provider_.forReserve());
    // True only when the switch has moved since the order form was last laid out. For example,
    // shownReserve_ is false with five fields on screen and forReserve() now says true: the
    // seven-field layout is built and shownReserve_ becomes true, so the next change takes the
    // other branch.
    if (shownReserve_ != provider_.forReserve()) {
        shownReserve_ = provider_.forReserve();
        // reserveFields() replaces the member descriptions, so the form must be given the new
        // list, and keepTypedTexts() has to be called again for it.
        const FormDescriptions fields = reserveFields();
        reserveForm_->rebuild(fields);
        keepTypedTexts(fields);
    } else {
        // The layout is unchanged, so the same descriptions are kept and only their option lists
        // and selections are refreshed.
        setCodeOptions(*componentType_, provider_.codes(Request::componentType), provider_.selected(Request::componentType));
        if (shownReserve_)
            setCodeOptions(*reserveBloodGroup_, provider_.codes(Request::reserveBloodGroup),
                           provider_.selected(Request::reserveBloodGroup));
        reserveForm_->rebuild();
    }
    // The number of visible fields may have changed, so the height is worked out again with the
    // same limit as in the constructor.
    growBodyWithContent(0.85);
}

// A dialog that closes without an answer yields an empty optional, which counts as not stored.
QCoro::Task<bool> BloodRequestDialog::open(QWidget* parent, DialogType mode, std::optional<BloodRequest> request,
                                           std::function<void()> onDone) {
    const std::optional<bool> stored =
        co_await showModalBool(new BloodRequestDialog(parent, mode, std::move(request), std::move(onDone)));
    co_return stored.value_or(false);
}

} // namespace his

#include "moc_blood_request_dialog.cpp"
