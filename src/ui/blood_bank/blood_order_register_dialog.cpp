/*
 * Builds the blood order form and hands the finished order to a save callback chosen by the
 * caller. The provider holds the form's state: the fields take their starting values from it,
 * edits flow back into it, and saving asks it to validate and then build the order. The dialog
 * therefore does not know whether it creates or updates. In view mode the same fields are shown
 * disabled and no action row is made, so the callback is not used.
 */
#include "ui/blood_bank/blood_order_register_dialog.h"

#include <utility>

#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"

namespace his {
namespace blood_order_register_dialog_detail {

using OrderForm = BloodOrderDetailsProvider;

} // namespace blood_order_register_dialog_detail
using namespace blood_order_register_dialog_detail;

// The provider is constructed in the initializer list because orderFields, called in the body,
// reads the type, names and values from it. The order is moved there and must not be used
// afterwards.
BloodOrderRegisterDialog::BloodOrderRegisterDialog(QWidget* parent, DialogType type, std::optional<BloodOrder> order,
                                                   SaveBloodOrder save, QString departmentName)
    : BloodBankFormDialog(parent, translate("Blood_order_form")), provider_(std::move(order), type, std::move(departmentName)) {
    setObjectName(QStringLiteral("bloodOrderRegisterDialog"));
    addHeading("Patient_details");
    // Fields are required by default here; the typed ones opt out one by one in orderFields.
    form_ = new AppFormGenerator(
        orderFields(),
        {.columnCount = 2, .required = true,
         .onChanged = [this](const FormValueMap& values) { provider_.onChangePatientValues(values); }},
        body());
    form_->setObjectName(QStringLiteral("bloodOrderForm"));
    addChild(form_);
    addForm(form_);
    // The order has no field for these notes yet: shown, but nothing typed here would be kept.
    details_ = new AppFormField({.label = translate("Details"), .hintText = translate("Notes"), .enabled = false, .maxLines = 4},
                                nullptr, body());
    details_->setObjectName(QStringLiteral("bloodOrderDetails"));
    details_->setToolTip(translate("Not_available"));
    addChild(details_);

    if (type != DialogType::view) {
        const QPointer<BloodOrderRegisterDialog> self(this);
        cancel_ = new AppOutlinedButton(translate("Cancel"), [self] {
            if (self) self->leave();
        }, body());
        cancel_->setObjectName(QStringLiteral("bloodOrderCancel"));
        // Joins the form's own fill check with the provider's validation. With the dialog gone the
        // check answers true, which is harmless because the action below tests self again and
        // returns false.
        const Check complete = formFillCheck([self] { return !self || self->provider_.validate(); });
        // An empty save callback also answers false, so the order does not count as stored. The
        // order is built only at this point, from the state the edits have left in the provider.
        save_ = solidAction("Save", complete, [self, save]() -> QCoro::Task<bool> {
            if (!self || !save) co_return false;
            co_return co_await save(self->provider_.build());
        });
        save_->setObjectName(QStringLiteral("bloodOrderSave"));
        setActionRow({cancel_, save_});
    }
    setBodyWidthFactor(0.5);
    growBodyWithContent(0.85);
}

// Describes the six fields for the form generator. The ids come from the provider's form, which
// also uses them to look up the values. For example, the patient field in view mode is a disabled
// text field holding the patient's name; in edit mode it is an enabled autoCompleteSync field with
// a search attached.
FormDescriptions BloodOrderRegisterDialog::orderFields() const {
    const bool view = provider_.type() == DialogType::view;
    const BloodBankFormState& v = provider_.state();
    const auto field = [view](const char* type, int id, const char* labelKey, const QString& value) {
        return FormDescription::make({{QStringLiteral("type"), QString::fromLatin1(type)},
                                      {QStringLiteral("label"), translate(labelKey)},
                                      {QStringLiteral("id"), id},
                                      {QStringLiteral("isEnabled"), !view},
                                      {QStringLiteral("value"), value}});
    };
    // A picked field shows a name, and view mode turns it into plain text without a search. The
    // lambdas capture field by reference, which holds because they are used only inside this
    // function; the search functions outlive it and so capture nothing.
    const auto pick = [&field, view](int id, const char* labelKey, const QString& shown, AutocompleteSearch search) {
        auto f = field(view ? "text" : "autoCompleteSync", id, labelKey, shown);
        if (!view) f->set(QStringLiteral("fetchSuggestions"), std::move(search));
        return f;
    };
    // Only the patient, the doctor and the department must be given.
    const auto typed = [&field](int id, const char* labelKey, const QString& value) {
        auto f = field("text", id, labelKey, value);
        f->set(QStringLiteral("hint"), translate(labelKey));
        f->set(QStringLiteral("required"), false);
        return f;
    };
    // Kept in a variable because it needs a hint on top of what pick sets; volume below is held
    // back likewise for its format.
    auto department = pick(OrderForm::department, "Department", provider_.departmentName(),
                           AutocompleteSearch([](QString text) { return AutoCompleteFunctions::searchOrganization(std::move(text)); }));
    department->set(QStringLiteral("hint"), translate("Department"));
    auto volume = typed(OrderForm::volume, "Volume", v.value(OrderForm::volume));
    volume->set(QStringLiteral("format"), QStringLiteral("numbers"));
    return {
        pick(OrderForm::patient, "Patient", provider_.patientName(),
             AutocompleteSearch([](QString text) { return AutoCompleteFunctions::searchPatient(std::move(text)); })),
        pick(OrderForm::doctor, "Doctor_name", provider_.doctorName(),
             AutocompleteSearch([](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); })),
        department,
        typed(OrderForm::diagnosisCode, "Diagnosis_code", v.value(OrderForm::diagnosisCode)),
        typed(OrderForm::emrNo, "EmrNo", v.value(OrderForm::emrNo)),
        volume,
    };
}

QCoro::Task<bool> BloodOrderRegisterDialog::open(QWidget* parent, DialogType type, std::optional<BloodOrder> order,
                                                 SaveBloodOrder save, QString departmentName) {
    const std::optional<bool> stored = co_await showModalBool(
        new BloodOrderRegisterDialog(parent, type, std::move(order), std::move(save), std::move(departmentName)));
    // A dialog closed without a result counts as not stored.
    co_return stored.value_or(false);
}

// Sizes the body again on showing, after the base class has handled the event. Keep the factor
// equal to the one in the constructor, or the two calls would size the form differently.
void BloodOrderRegisterDialog::showEvent(QShowEvent* event) {
    BloodBankFormDialog::showEvent(event);
    growBodyWithContent(0.85);
}

} // namespace his

#include "moc_blood_order_register_dialog.cpp"
