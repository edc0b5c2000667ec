/*
 * Builds the form for one blood donor's examination: a read-only block about the patient above an
 * editable block whose field ids come from BloodDonorExaminationDetailsProvider. The constructor
 * takes the start values from the provider, and edits flow back to it through onChangeValues, so
 * the buttons build the record from the provider and not from the widgets. The visit type options
 * come later: the provider's `changed` signal runs optionsArrived, which alters the shared field
 * description and rebuilds the form. open() shows the dialog as a coroutine and tells the caller
 * whether a record was stored.
 */
#include "ui/blood_bank/donor_examination_dialog.h"

#include <utility>

#include <QStringList>

#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"

namespace his {
namespace donor_examination_dialog_detail {

using ExamForm = BloodDonorExaminationDetailsProvider;

// Has no id, unlike entry(): the value is for display and is not read back here.
FormDescriptionPtr readOnlyText(const char* labelKey, const std::string& value) {
    return FormDescription::make({{QStringLiteral("type"), QStringLiteral("text")},
                                  {QStringLiteral("label"), translate(labelKey)},
                                  {QStringLiteral("isEnabled"), false},
                                  {QStringLiteral("value"), QString::fromStdString(value)}});
}

// Five facts and one space make six items, two full rows of the three-column form. A donor without
// a patient still gets all of them, with empty texts; the contact number comes from the donor
// itself.
FormDescriptions patientFields(const BloodDonor& donor) {
    // Points into `donor`, so it must not outlive this call; the readers below run at once.
    const Patient* p = donor.patient ? &*donor.patient : nullptr;
    const auto text = [p](auto read) { return p ? read(*p) : std::string(); };
    return {
        readOnlyText("Name", text([](const Patient& q) { return q.fullName(); })),
        readOnlyText("Contact_number", donor.firstContactNumber()),
        readOnlyText("DOB", text([](const Patient& q) { return q.birthdate ? q.birthdate->toDateString() : std::string(); })),
        readOnlyText("GENDER", text([](const Patient& q) { return q.gender.value_or(""); })),
        readOnlyText("Age", text([](const Patient& q) {
                         // The age is a Json whose type has to be tested first: the number 34
                         // becomes "34", anything else an empty text.
                         const Json age = q.ageValue();
                         return age.is_number() ? std::to_string(age.get<long long>()) : std::string();
                     })),
        FormDescription::make({{QStringLiteral("type"), QStringLiteral("space")}}),
    };
}

// `format` is left unset when null. An optional field has to pass the format too, hence the
// `nullptr, false` pairs in the constructor.
FormDescriptionPtr entry(int id, const char* labelKey, const QString& value, const char* format = nullptr,
                         bool required = true) {
    auto field = FormDescription::make({{QStringLiteral("type"), QStringLiteral("text")},
                                        {QStringLiteral("label"), translate(labelKey)},
                                        {QStringLiteral("hint"), translate(labelKey)},
                                        {QStringLiteral("id"), id},
                                        {QStringLiteral("required"), required},
                                        {QStringLiteral("value"), value}});
    if (format) field->set(QStringLiteral("format"), QString::fromLatin1(format));
    return field;
}

// The value is the person's name as text; the suggestions are limited to `role`.
FormDescriptionPtr practitioner(int id, const char* labelKey, const QString& name, const char* role) {
    return FormDescription::make(
        {{QStringLiteral("type"), QStringLiteral("autoCompleteSync")},
         {QStringLiteral("label"), translate(labelKey)},
         {QStringLiteral("hint"), translate(labelKey)},
         {QStringLiteral("id"), id},
         {QStringLiteral("required"), false},
         {QStringLiteral("value"), name},
         {QStringLiteral("fetchSuggestions"), AutocompleteSearch([role = std::string(role)](QString text) {
              // The search runs long after this function has returned, so the lambda owns its role
              // as a std::string. The scope is built anew for each search because it is moved into
              // the call.
              AutoCompleteFunctions::PractitionerScope scope;
              scope.role = role;
              return AutoCompleteFunctions::searchPractitioner(std::move(text), std::move(scope));
          })}});
}

FormDescriptionPtr space() { return FormDescription::make({{QStringLiteral("type"), QStringLiteral("space")}}); }

QStringList optionTexts(const std::vector<std::string>& codes) {
    QStringList out;
    for (const std::string& c : codes) out << QString::fromStdString(c);
    return out;
}

} // namespace donor_examination_dialog_detail
using namespace donor_examination_dialog_detail;

DonorExaminationDialog::DonorExaminationDialog(QWidget* parent, BloodDonor donor,
                                               std::optional<BloodDonorExamination> examination, SaveExamination onSave,
                                               SaveExamination onCancel)
    : BloodBankFormDialog(parent, translate("Donor_examination_form")), provider_(donor, std::move(examination)) {
    setObjectName(QStringLiteral("donorExaminationDialog"));
    const BloodBankFormState& v = provider_.state();
    // Held in a member as well as in examinationFields_, so that optionsArrived can change the
    // very description the form was given. The options start empty until the provider has them.
    visitType_ = FormDescription::make({{QStringLiteral("type"), QStringLiteral("dropdown")},
                                        {QStringLiteral("label"), translate("Visit_type")},
                                        {QStringLiteral("id"), int(ExamForm::visitType)},
                                        {QStringLiteral("required"), false},
                                        {QStringLiteral("reportPosition"), true},
                                        {QStringLiteral("options"), QStringList()},
                                        {QStringLiteral("selected"), provider_.visitTypeSelected()},
                                        {QStringLiteral("value"), QString()}});
    // The two spaces fill up the first row of three, which leaves the visit type alone on it.
    examinationFields_ = {
        visitType_,
        space(),
        space(),
        entry(ExamForm::hemoglobin, "Hemoglobin", v.value(ExamForm::hemoglobin)),
        entry(ExamForm::temperature, "Temperature_celsius", v.value(ExamForm::temperature), "oneDecimal"),
        entry(ExamForm::weight, "Weight_kg", v.value(ExamForm::weight), "oneDecimal"),
        entry(ExamForm::bpMax, "BP_max", v.value(ExamForm::bpMax), "numbers"),
        entry(ExamForm::bpMin, "BP_min", v.value(ExamForm::bpMin), "numbers"),
        entry(ExamForm::quantity, "Quantity_of_donation", v.value(ExamForm::quantity), "numbers"),
        entry(ExamForm::units, "Units", v.value(ExamForm::units)),
        entry(ExamForm::cancelReason, "Reason_for_cancellation", v.value(ExamForm::cancelReason), nullptr, false),
        practitioner(ExamForm::doctor, "Assign_doctor", provider_.doctorName(), "DOCTOR"),
        practitioner(ExamForm::nurse, "Assign_nurse", provider_.nurseName(), "NURSE"),
        entry(ExamForm::doctorSign, "Doctor_sign", v.value(ExamForm::doctorSign), nullptr, false),
        entry(ExamForm::nurseSign, "Collection_nurse_sign", v.value(ExamForm::nurseSign), nullptr, false),
        entry(ExamForm::note, "Note", v.value(ExamForm::note), nullptr, false),
    };
    // back() is the note, so the note has to stay last in the list; a field added after it would
    // take this hint and height instead.
    examinationFields_.back()->set(QStringLiteral("hint"), translate("Notes"));
    examinationFields_.back()->set(QStringLiteral("maxLines"), 3);

    addHeading("Patient_details");
    patientForm_ = new AppFormGenerator(patientFields(provider_.donor()), {.columnCount = 3}, body());
    patientForm_->setObjectName(QStringLiteral("examinationPatientForm"));
    addChild(patientForm_);
    addHeading("Examination_details");
    // Every reported change goes straight into provider_, which validate(), build() and
    // buildCancelled() then work from.
    examinationForm_ = new AppFormGenerator(
        examinationFields_,
        {.columnCount = 3, .required = true, .onChanged = [this](const FormValueMap& values) { provider_.onChangeValues(values); }},
        body());
    examinationForm_->setObjectName(QStringLiteral("examinationForm"));
    addChild(examinationForm_);
    addForm(examinationForm_);

    // A save can still be waiting when the dialog is gone, so the actions hold a QPointer and test
    // it before they touch provider_.
    const QPointer<DonorExaminationDialog> self(this);
    // A dialog that is gone passes this check; the action below then answers false by itself.
    const Check complete = formFillCheck([self] { return !self || self->provider_.validate(); });
    // build() runs when the action does, so it includes the latest edits. The answer is the one
    // onSave gives.
    save_ = solidAction("Save", complete, [self, onSave]() -> QCoro::Task<bool> {
        if (!self || !onSave) co_return false;
        co_return co_await onSave(self->provider_.build());
    });
    save_->setObjectName(QStringLiteral("examinationSave"));
    std::vector<QWidget*> buttons;
    // Both conditions count: a caller that leaves out onCancel gets no such button even if the
    // provider offers it, and cancelDonationButton() then returns null.
    if (provider_.offersCancel() && onCancel) {
        // No check is passed here, unlike for Save, so the form's required fields are not made a
        // condition for cancelling.
        cancel_ = solidAction("Cancel_donation", {}, [self, onCancel]() -> QCoro::Task<bool> {
            if (!self) co_return false;
            co_return co_await onCancel(self->provider_.buildCancelled());
        });
        cancel_->setObjectName(QStringLiteral("examinationCancelDonation"));
        buttons.push_back(cancel_);
    }
    buttons.push_back(save_);
    setActionRow(buttons);

    // Connected before getEnums() starts, so a signal sent during that call is not missed. A
    // constructor cannot await the task; its outcome arrives through `changed`.
    connect(&provider_, &BloodDonorExaminationDetailsProvider::changed, this, &DonorExaminationDialog::optionsArrived);
    (void)provider_.getEnums();
    setBodyWidthFactor(0.6);
    growBodyWithContent(0.85);
}

// Options and selection are set together and before rebuild(), which has to find both in place.
// Runs on every `changed`, not just the first.
void DonorExaminationDialog::optionsArrived() {
    visitType_->set(QStringLiteral("options"), optionTexts(provider_.visitTypes()));
    visitType_->set(QStringLiteral("selected"), provider_.visitTypeSelected());
    examinationForm_->rebuild();
}

// No answer from the modal counts as not stored, so the caller gets a plain false.
QCoro::Task<bool> DonorExaminationDialog::open(QWidget* parent, BloodDonor donor,
                                               std::optional<BloodDonorExamination> examination, SaveExamination onSave,
                                               SaveExamination onCancel) {
    const std::optional<bool> stored = co_await showModalBool(
        new DonorExaminationDialog(parent, std::move(donor), std::move(examination), std::move(onSave), std::move(onCancel)));
    co_return stored.value_or(false);
}

// Uses the same factor as the constructor, after the base class has handled the event; change the
// two together.
void DonorExaminationDialog::showEvent(QShowEvent* event) {
    BloodBankFormDialog::showEvent(event);
    growBodyWithContent(0.85);
}

} // namespace his

#include "moc_donor_examination_dialog.cpp"
