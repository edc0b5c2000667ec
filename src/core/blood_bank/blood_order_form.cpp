/*
 * Turns a blood order into the texts of a form and back into an order. Construction fills the
 * state through initValues(), the form's reports then overwrite single fields in
 * onChangePatientValues(), and build() reads the state back. The dialog type steers both ends: a
 * create starts with blank fields and an empty order, and only an edit copies the loaded one.
 */
#include "core/blood_bank/blood_order_form.h"

#include <string>
#include <utility>

namespace his {

BloodOrderDetailsProvider::BloodOrderDetailsProvider(std::optional<BloodOrder> order, DialogType type,
                                                     QString departmentName, QObject* parent)
    : QObject(parent), order_(std::move(order)), type_(type), state_({patient, doctor, department}) {
    initValues();
    // Has to follow initValues(), which puts the stored department text in departmentName_. With
    // "42" stored and "Surgery" given, "Surgery" shows; with no name given, "42" stays.
    if (!departmentName.isEmpty() && !state_.value(department).isEmpty()) departmentName_ = std::move(departmentName);
}

void BloodOrderDetailsProvider::initValues() {
    FormFieldValues v;
    if (order_ && type_ != DialogType::create) {
        const BloodOrder& o = *order_;
        v[patient] = BloodBankFormState::textOf(o.patientId);
        v[doctor] = BloodBankFormState::textOf(o.practitionerId);
        v[department] = BloodBankFormState::textOf(o.department);
        v[diagnosisCode] = BloodBankFormState::textOf(o.diagnosisCode);
        v[emrNo] = BloodBankFormState::textOf(o.emrNo);
        v[volume] = BloodBankFormState::textOf(o.weight);
        departmentName_ = v[department];
    }
    state_.reset(std::move(v));
}

QString BloodOrderDetailsProvider::patientName() const {
    return order_ && order_->patient ? QString::fromStdString(order_->patient->fullName()) : QString();
}

QString BloodOrderDetailsProvider::doctorName() const {
    return order_ && order_->practitioner ? QString::fromStdString(order_->practitioner->fullName()) : QString();
}

void BloodOrderDetailsProvider::onChangePatientValues(const FormFieldValues& values) {
    for (const auto& [id, text] : values) {
        if (id == patient || id == doctor) {
            state_.set(id, BloodBankFormState::chosenRecordId(text));
        } else if (id == department) {
            state_.set(id, BloodBankFormState::chosenRecordId(text));
            // Id and name come from the same record text, so the shown name follows each new
            // choice.
            departmentName_ = BloodBankFormState::chosenRecordText(text, "name");
        } else {
            state_.set(id, text);
        }
    }
}

BloodOrder BloodOrderDetailsProvider::build() const {
    BloodOrder o;
    if (order_ && type_ == DialogType::edit) {
        o = *order_;
    } else {
        o.id = std::string();
        o.voided = false;
    }
    const std::optional<std::string> patientId = state_.textOrNone(patient);
    if (patientId != o.patientId) o.patient.reset();  // another patient: the nested one no longer holds
    o.patientId = patientId;
    // The comparison needs the loaded id, so it comes before the assignment below; a nested doctor
    // is kept only while the id is unchanged.
    const std::optional<std::string> practitionerId = state_.textOrNone(doctor);
    if (practitionerId != o.practitionerId) o.practitioner.reset();
    o.practitionerId = practitionerId;
    o.department = state_.textOrNone(department);
    o.diagnosisCode = state_.textOrNone(diagnosisCode);
    o.emrNo = state_.textOrNone(emrNo);
    o.weight = state_.textOrNone(volume);
    return o;
}

} // namespace his

#include "moc_blood_order_form.cpp"
