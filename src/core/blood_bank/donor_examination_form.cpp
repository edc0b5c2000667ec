/*
 * Turns an examination into form values, keeps them current as the user types, and turns them back
 * into a record. The constructor fills the form from the stored examination or with blanks;
 * getEnums later brings the visit types, and onChangeValues translates each reported edit into
 * what the state stores. build then lays the state over a copy of the examination, so the original
 * held here stays unchanged until the dialog is opened anew.
 */
#include "core/blood_bank/donor_examination_form.h"

#include <utility>

namespace his {

BloodDonorExaminationDetailsProvider::BloodDonorExaminationDetailsProvider(BloodDonor donor,
                                                                           std::optional<BloodDonorExamination> examination,
                                                                           QObject* parent)
    : QObject(parent), donor_(std::move(donor)), examination_(std::move(examination)),
      state_({hemoglobin, temperature, weight, bpMax, bpMin, quantity, units}) {
    initValues();
}

// Each field gets a value even without an examination, where it is the empty text. The pointer is
// null for a new examination, and both the text helper and the number lines test it before reading
// a member.
void BloodDonorExaminationDetailsProvider::initValues() {
    FormFieldValues v;
    const BloodDonorExamination* e = examination_ ? &*examination_ : nullptr;
    const auto text = [e](auto member) { return e ? BloodBankFormState::textOf(e->*member) : QString(); };
    v[visitType] = text(&BloodDonorExamination::visitType);
    v[hemoglobin] = text(&BloodDonorExamination::hemoglobin);
    v[temperature] = e ? BloodBankFormState::numberText(e->bodyTemperature) : QString();
    v[weight] = e ? BloodBankFormState::numberText(e->weight) : QString();
    v[bpMax] = e ? BloodBankFormState::numberText(e->bpMax) : QString();
    v[bpMin] = e ? BloodBankFormState::numberText(e->bpMin) : QString();
    v[quantity] = e ? BloodBankFormState::numberText(e->donationQty) : QString();
    v[units] = text(&BloodDonorExamination::units);
    v[cancelReason] = text(&BloodDonorExamination::cancelReason);
    v[doctorSign] = text(&BloodDonorExamination::doctorSign);
    v[nurseSign] = text(&BloodDonorExamination::nurseSign);
    v[note] = text(&BloodDonorExamination::note);
    v[doctor] = e ? BloodBankFormState::numberText(e->doctorId) : QString();
    v[nurse] = e ? BloodBankFormState::numberText(e->nurseId) : QString();
    state_.reset(std::move(v));
}

QString BloodDonorExaminationDetailsProvider::doctorName() const {
    return examination_ && examination_->doctor ? QString::fromStdString(examination_->doctor->fullName()) : QString();
}

QString BloodDonorExaminationDetailsProvider::nurseName() const {
    return examination_ && examination_->nurse ? QString::fromStdString(examination_->nurse->fullName()) : QString();
}

QCoro::Task<void> BloodDonorExaminationDetailsProvider::getEnums() {
    const LoadSlot::Ticket ticket = enums_.begin();
    const std::optional<Enums> enums = co_await loadBloodBankEnums();
    // The ticket is tested before any member is touched, because the wait may have outlasted this
    // load.
    if (!ticket || !enums) co_return;
    visitTypes_ = BloodBankFormState::codes(*enums, &Enums::bloodDonorExaminationVisitType);
    // An edit only moves the dropdown to the stored code; the form's value already came from
    // initValues. A new examination takes the first code, but only while the field is still empty,
    // so a choice made earlier is not overwritten.
    if (examination_) {
        visitTypeSelected_ = BloodBankFormState::selectedFor(visitTypes_, examination_->visitType);
    } else if (!visitTypes_.empty() && state_.value(visitType).isEmpty()) {
        state_.set(visitType, QString::fromStdString(visitTypes_.front()));
        visitTypeSelected_ = QStringLiteral("0");
    }
    emit changed();
}

void BloodDonorExaminationDetailsProvider::onChangeValues(const FormFieldValues& values) {
    for (const auto& [id, text] : values) {
        if (id == visitType) {
            // The dropdown reports a position, while the form stores the code found there. A
            // position that matches no code leaves both the code and the selection as they were,
            // which keeps the two in step.
            if (const auto code = BloodBankFormState::codeAt(visitTypes_, text)) {
                state_.set(visitType, QString::fromStdString(*code));
                visitTypeSelected_ = text;
            }
        } else if (id == doctor || id == nurse) {
            state_.set(id, BloodBankFormState::chosenRecordId(text));
        } else {
            state_.set(id, text);
        }
    }
}

BloodDonorExamination BloodDonorExaminationDetailsProvider::build() const {
    BloodDonorExamination e;
    // An edit starts from the whole stored record. A new one needs "id" and "voided" set because
    // the record requires both, and it takes its donor link from the donor given to the
    // constructor.
    if (examination_) {
        e = *examination_;
    } else {
        e.id = std::string();
        e.voided = false;
        e.bloodDonorId = donor_.id;
    }
    e.visitType = state_.textOrNone(visitType);
    e.hemoglobin = state_.text(hemoglobin);
    e.bodyTemperature = state_.oneDecimalNumber(temperature);
    e.weight = state_.oneDecimalNumber(weight);
    e.bpMax = state_.wholeNumber(bpMax);
    e.bpMin = state_.wholeNumber(bpMin);
    e.donationQty = state_.wholeNumber(quantity);
    e.units = state_.text(units);
    e.cancelReason = state_.text(cancelReason);
    e.doctorSign = state_.text(doctorSign);
    e.nurseSign = state_.text(nurseSign);
    e.note = state_.text(note);
    const auto doctorId = state_.wholeNumber(doctor);
    // The comparison has to come before the new id is assigned, or the two would always be equal.
    // With a stored id of 12, a form still holding 12 keeps the nested doctor, while 15 or a
    // cleared field drops it.
    if (doctorId != e.doctorId) e.doctor.reset();  // another doctor: the nested one no longer holds
    e.doctorId = doctorId;
    const auto nurseId = state_.wholeNumber(nurse);
    if (nurseId != e.nurseId) e.nurse.reset();
    e.nurseId = nurseId;
    return e;
}

BloodDonorExamination BloodDonorExaminationDetailsProvider::buildCancelled() const {
    BloodDonorExamination e = build();
    // Everything typed so far is kept; only the status differs from what build returns.
    e.status = toWire(BloodDonorStatus::Cancelled);
    return e;
}

} // namespace his

#include "moc_donor_examination_form.cpp"
