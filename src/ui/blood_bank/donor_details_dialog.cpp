/*
 * Shows a donor's patient data in two generated forms whose fields are all disabled. The
 * constructor takes the patient out of the donor as a pointer that may be null, and the field
 * builders turn each value into text, using an empty string for whatever is missing. Nothing is
 * written back, so opening the dialog just waits for it to close.
 */
#include "ui/blood_bank/donor_details_dialog.h"

#include <string>

#include <QLabel>
#include <QShowEvent>

#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_description.h"

namespace his {
namespace donor_details_detail {

// The value is converted to a QString here, so the description does not depend on the patient
// object afterwards.
FormDescriptionPtr readOnlyText(int id, const char* labelKey, const std::string& value) {
    return FormDescription::make({{QStringLiteral("type"), QStringLiteral("text")},
                                  {QStringLiteral("label"), translate(labelKey)},
                                  {QStringLiteral("id"), id},
                                  {QStringLiteral("isEnabled"), false},
                                  {QStringLiteral("value"), QString::fromStdString(value)}});
}

// The first address entry's part, else "".
template <class M> std::string addressPart(const Patient* patient, M PersonAddress::*part) {
    // The null test must come first. Only the front entry is consulted: if its district is unset
    // the result is empty, even when a second entry has one.
    if (!patient || patient->address.empty()) return {};
    return (patient->address.front().*part).value_or("");
}

FormDescriptions personalFields(const Patient* p) {
    // Without a patient the reader is not called at all, so the readers below may use their
    // reference freely.
    const auto text = [p](auto read) { return p ? read(*p) : std::string(); };
    FormDescriptions fields{
        readOnlyText(1, "National_ID", text([](const Patient& q) { return q.rdNumber.value_or(""); })),
        readOnlyText(2, "Name", text([](const Patient& q) { return q.fullName(); })),
        readOnlyText(3, "Date_of_birth",
                     text([](const Patient& q) { return q.birthdate ? q.birthdate->toDateString() : std::string(); })),
        readOnlyText(4, "Gender", text([](const Patient& q) { return q.gender.value_or(""); })),
        readOnlyText(5, "Contact_no", text([](const Patient& q) { return q.getPhoneNumber(); })),
        readOnlyText(6, "Email", text([](const Patient& q) { return q.getEmail(); })),
        readOnlyText(7, "Address", text([](const Patient& q) { return q.getAddress(); })),
        readOnlyText(8, "District", addressPart(p, &PersonAddress::district)),
        readOnlyText(9, "Sub_district", addressPart(p, &PersonAddress::khoroo)),
        readOnlyText(10, "Town/City", addressPart(p, &PersonAddress::city)),
        readOnlyText(11, "State", addressPart(p, &PersonAddress::state)),
        // An address entry holds no country: the patient's nationality stands for it.
        readOnlyText(12, "Country", text([](const Patient& q) { return q.nationality.value_or(""); })),
    };
    // Chosen by position: the hint belongs to the National_ID field, which therefore has to stay
    // first.
    fields.front()->set(QStringLiteral("hint"), translate("National_ID"));
    return fields;
}

// The ids start at 1 again, as in the personal fields; the two lists go to separate forms.
FormDescriptions clinicalFields(const Patient* p) {
    return {
        readOnlyText(1, "Blood_group", p ? p->bloodGroup.value_or("") : std::string()),
        readOnlyText(2, "RH_type", std::string()),
    };
}

QLabel* heading(const char* key, QWidget* parent) {
    auto* label = new QLabel(translate(key), parent);
    label->setObjectName(QStringLiteral("donorDetailsHeading"));
    // font() returns a read-only reference, so a copy is changed and set back.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace donor_details_detail
using namespace donor_details_detail;

DonorDetailsDialog::DonorDetailsDialog(QWidget* parent, const BloodDonor& donor)
    : DivavEduvAlertDialog(parent, translate("Donor_details")) {
    setObjectName(QStringLiteral("donorDetailsDialog"));
    setBarrierDismissible(true);
    // Points into the caller's donor and is used only during construction.
    const Patient* patient = donor.patient ? &*donor.patient : nullptr;
    addChild(heading("Personal_information", body()));
    personal_ = new AppFormGenerator(personalFields(patient), {.columnCount = 3}, body());
    personal_->setObjectName(QStringLiteral("donorDetailsPersonal"));
    addChild(personal_);
    addChild(heading("Clinical_details", body()));
    addChild(new AppDivider(1, body()));
    clinical_ = new AppFormGenerator(clinicalFields(patient), {.columnCount = 3}, body());
    clinical_->setObjectName(QStringLiteral("donorDetailsClinical"));
    addChild(clinical_);
    setBodyWidthFactor(0.6);
    growBodyWithContent(0.8);
}

// The constructor reads the donor before the coroutine first suspends, so the reference need not
// stay valid while the dialog is open.
QCoro::Task<void> DonorDetailsDialog::open(QWidget* parent, const BloodDonor& donor) {
    (void)co_await showModal(new DonorDetailsDialog(parent, donor));
}

// Repeats the constructor's sizing after the base class has handled the event. Keep the two
// factors equal, or the limit would differ once the dialog is shown.
void DonorDetailsDialog::showEvent(QShowEvent* event) {
    DivavEduvAlertDialog::showEvent(event);
    growBodyWithContent(0.8);
}

} // namespace his

#include "moc_donor_details_dialog.cpp"
