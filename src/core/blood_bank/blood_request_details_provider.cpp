/*
 * Holds the blood request dialog's values in three form states: the patient's part, the reserve
 * part and the two hospitals. initValues() fills them from the stored request or with defaults,
 * the onChange methods apply the form's reports and emit changed(), and getEnums() supplies the
 * dropdown codes. The forReserve_ flag picks which of the first two parts validate() requires and
 * body() mainly reads, though the volumes and their unit come from the reserve part in both modes.
 * save() sends what body() builds and does nothing when validation finds a problem.
 */
#include "core/blood_bank/blood_request_details_provider.h"

#include <exception>
#include <utility>

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/base/record.h"
#include "core/blood_bank/blood_bank_calls.h"
#include "core/blood_bank/blood_bank_repo.h"
#include "core/patient/patient.h"

namespace his {
namespace blood_request_details_detail {

using P = BloodRequestDetailsProvider;

// Only 1 counts as yes; none, 0 and any other number give "false". flagOf() is the way back, so a
// stored none is sent as 0 after an edit.
QString flagText(const std::optional<std::int64_t>& flag) {
    return flag == 1 ? QStringLiteral("true") : QStringLiteral("false");
}
std::int64_t flagOf(const BloodBankFormState& form, int id) { return form.value(id) == QLatin1String("true") ? 1 : 0; }

P::PatientInfo infoOf(const Patient& p) {
    P::PatientInfo info;
    info.name = QString::fromStdString(p.fullName());
    info.gender = BloodBankFormState::textOf(p.gender);
    info.registerNumber = BloodBankFormState::textOf(p.rdNumber);
    info.bloodGroup = BloodBankFormState::textOf(p.bloodGroup);
    info.birthDate = p.birthdate ? QString::fromStdString(p.birthdate->toDateString()) : QString();
    // The age is a JSON value that need not be a number; anything but an integer leaves the text
    // empty.
    const Json age = p.ageValue();
    info.age = age.is_number_integer() ? QString::number(age.get<qlonglong>()) : QString();
    return info;
}

// Takes the member to read as a parameter, so both hospitals share one check. A missing request or
// organisation gives an empty name.
QString organizationName(const std::optional<BloodRequest>& r, std::optional<Organization> BloodRequest::*which) {
    return r && (*r).*which ? BloodBankFormState::textOf(((*r).*which)->name) : QString();
}


} // namespace blood_request_details_detail
using namespace blood_request_details_detail;

// A create drops any request passed in, so later tests of request_ also tell an edit from a new
// request. The lists given to the three states are the ids that isComplete() asks for.
BloodRequestDetailsProvider::BloodRequestDetailsProvider(DialogType mode, std::optional<BloodRequest> request,
                                                         std::optional<Json> loggedPractitioner, QObject* parent)
    : QObject(parent), mode_(mode), request_(mode == DialogType::create ? std::nullopt : std::move(request)),
      loggedPractitioner_(std::move(loggedPractitioner)), patient_({patient}), reserve_({orderedDoctor, orderedVolume}),
      hospitals_({requestFrom, requestTo}) {
    // A stored request without a patient was made for the reserve.
    forReserve_ = request_ && !request_->patientId && !request_->patient;
    // Comes after forReserve_ is set, because initValues() reads the flag to decide whether the
    // ordering doctor is filled in.
    initValues();
}

void BloodRequestDetailsProvider::initValues() {
    // A null pointer stands for a new request; the two lambdas below then give empty texts, so the
    // same lines serve create and edit.
    const BloodRequest* r = request_ ? &*request_ : nullptr;
    const auto number = [r](std::optional<std::int64_t> BloodRequest::*member) {
        return r ? BloodBankFormState::numberText(r->*member) : QString();
    };
    const auto text = [r](std::optional<std::string> BloodRequest::*member) {
        return r ? BloodBankFormState::textOf(r->*member) : QString();
    };
    FormFieldValues p;
    p[patient] = number(&BloodRequest::patientId);
    // A stored request that has no required date also gets the current time here, not only a new
    // one.
    p[requiredOn] = r && r->requiredDate ? QString::fromStdString(r->requiredDate->toPlainString())
                                         : formDateTimeText(Clock::now());
    // The request has a single blood group, but each part has its own field for it. Both are
    // filled, so the value is there whichever part is on.
    p[patientBloodGroup] = text(&BloodRequest::bloodGroup);
    p[diagnosisCode] = text(&BloodRequest::diagnosisCode);
    p[emrNo] = number(&BloodRequest::emrNo);
    p[bloodTransfusion] = flagText(r ? r->bloodTransfusion : std::nullopt);
    p[reaction] = flagText(r ? r->reaction : std::nullopt);
    p[antiBody] = flagText(r ? r->antiBody : std::nullopt);
    patient_.reset(std::move(p));
    patientInfo_ = r && r->patient ? infoOf(*r->patient) : PatientInfo{};

    FormFieldValues o;
    // For a patient's request the stored orderer is left out of the field, and body() carries the
    // id over instead. Switching such a request to the reserve therefore requires a doctor to be
    // chosen.
    o[orderedDoctor] = forReserve_ ? number(&BloodRequest::orderedPractitionerId) : QString();
    o[orderedVolume] = number(&BloodRequest::orderedVolume);
    o[unit] = text(&BloodRequest::unit);
    o[undeliveredVolume] = number(&BloodRequest::undeliveredVolume);
    o[undeliveredVolumeUnit] = text(&BloodRequest::undeliveredVolumeUnit);
    o[reserveBloodGroup] = text(&BloodRequest::bloodGroup);
    reserve_.reset(std::move(o));

    FormFieldValues h;
    // The fields keep the organisations' ids; their names for display come from requestFromName()
    // and requestToName().
    h[requestFrom] = r && r->requestFromOrganization ? BloodBankFormState::textOf(r->requestFromOrganization->id) : QString();
    h[requestTo] = r && r->requestToOrganization ? BloodBankFormState::textOf(r->requestToOrganization->id) : QString();
    hospitals_.reset(std::move(h));
}

QString BloodRequestDetailsProvider::requestFromName() const {
    return organizationName(request_, &BloodRequest::requestFromOrganization);
}

QString BloodRequestDetailsProvider::requestToName() const {
    return organizationName(request_, &BloodRequest::requestToOrganization);
}

QString BloodRequestDetailsProvider::orderedDoctorName() const {
    if (!forReserve_ || !request_ || !request_->orderedPractitioner) return {};
    return QString::fromStdString(request_->orderedPractitioner->fullName());
}

// Doubles as the test for a dropdown: null means the field holds ordinary text or a chosen record.
// onChangeReserveValues() relies on that.
const std::vector<std::string>* BloodRequestDetailsProvider::codesOf(int reserveId) const {
    switch (reserveId) {
    case componentType: return &componentTypes_;
    case reserveBloodGroup: return &bloodGroups_;
    default: return nullptr;
    }
}

const std::vector<std::string>& BloodRequestDetailsProvider::codes(ReserveField dropdown) const {
    // Static, because the method returns a reference that has to outlive the call.
    static const std::vector<std::string> none;
    const std::vector<std::string>* list = codesOf(dropdown);
    return list ? *list : none;
}

QString BloodRequestDetailsProvider::selected(ReserveField dropdown) const {
    return BloodBankFormState::selectedFor(codes(dropdown), reserve_.textOrNone(dropdown));
}

QCoro::Task<void> BloodRequestDetailsProvider::getEnums() {
    // The ticket is taken before the wait and tested after it, so an answer whose ticket no longer
    // holds is dropped before it touches any member.
    const LoadSlot::Ticket ticket = enums_.begin();
    const std::optional<Enums> enums = co_await loadBloodBankEnums();
    if (!ticket || !enums) co_return;
    componentTypes_ = BloodBankFormState::codes(*enums, &Enums::bloodComponentType);
    bloodGroups_ = BloodBankFormState::codes(*enums, &Enums::bloodGroup);
    // Only empty fields take the first code, so a stored blood group or a choice already made
    // survives the load. With codes A, B, O and "B" stored, "B" stays; with nothing stored, "A" is
    // set. codesOf() knows both ids, so the pointer is not null.
    for (const int id : {int(componentType), int(reserveBloodGroup)}) {
        const std::vector<std::string>& list = *codesOf(id);
        if (reserve_.value(id).isEmpty() && !list.empty()) reserve_.set(id, QString::fromStdString(list.front()));
    }
    emit changed();
}

// Neither part is cleared, so switching there and back keeps what was entered.
void BloodRequestDetailsProvider::onChangeOrderForReserve(bool on) {
    forReserve_ = on;
    emit changed();
}

// Clears the id, the blood group and the shown details first. A cleared field, a text that is not
// a JSON object or a record that fails to read then leaves no patient chosen, rather than the
// previous one.
void BloodRequestDetailsProvider::takePatient(const QString& recordJson) {
    patientInfo_ = {};
    patient_.set(patient, QString());
    patient_.set(patientBloodGroup, QString());
    if (recordJson.trimmed().isEmpty()) return;
    const Json record = parseJsonOrDiscarded(recordJson.toStdString());
    if (!record.is_object()) return;
    try {
        const Patient chosen = Patient::fromJson(record);
        patient_.set(patient, BloodBankFormState::textOf(chosen.id));
        // Choosing a patient replaces the blood group typed before with the one in the record, or
        // with an empty text when the record has none.
        patient_.set(patientBloodGroup, BloodBankFormState::textOf(chosen.bloodGroup));
        patientInfo_ = infoOf(chosen);
    } catch (const std::exception& e) {
        qCDebug(bloodBankLog) << "The chosen patient did not read:" << e.what();
    }
}

void BloodRequestDetailsProvider::onChangePatientValues(const FormFieldValues& values) {
    for (const auto& [id, text] : values) {
        if (id == patient) {
            // The report holds the patient's whole record as text, so it must not be stored as the
            // field's value; takePatient() stores the id from it.
            takePatient(text);
            continue;
        }
        patient_.set(id, text);
    }
    emit changed();
}

void BloodRequestDetailsProvider::onChangeReserveValues(const FormFieldValues& values) {
    for (const auto& [id, text] : values) {
        // A dropdown reports a text that codeAt() resolves against the loaded codes. When it gives
        // none, as it may before the codes are there, the earlier code is kept.
        if (const std::vector<std::string>* list = codesOf(id)) {
            if (const auto code = BloodBankFormState::codeAt(*list, text)) reserve_.set(id, QString::fromStdString(*code));
        } else if (id == orderedDoctor) {
            reserve_.set(id, BloodBankFormState::chosenRecordId(text));
        } else {
            reserve_.set(id, text);
        }
    }
    emit changed();
}

void BloodRequestDetailsProvider::onChangeRequestValues(const FormFieldValues& values) {
    // Both fields of this part are record pickers, so each text is reduced to an id.
    for (const auto& [id, text] : values) hospitals_.set(id, BloodBankFormState::chosenRecordId(text));
    emit changed();
}

// Reports the first problem found. Completeness comes first, then whether the filled texts can be
// read, so body() can convert them afterwards. Only the part that is on is checked, which means a
// bad date left in the patient's part does not block a reserve request.
BloodRequestDetailsProvider::Problem BloodRequestDetailsProvider::validate() const {
    const bool complete = (forReserve_ ? reserve_.isComplete() : patient_.isComplete()) && hospitals_.isComplete();
    if (!complete) return {Problem::incomplete};
    if (forReserve_) {
        // A chosen id must also be a whole number, because the request sends it as one; a filled
        // field with an id like "a7" is complete but unreadable.
        if (!reserve_.wholeNumber(orderedDoctor)) return {Problem::unreadable, "Ordered_doctor_name"};
    } else {
        if (!patient_.wholeNumber(patient)) return {Problem::unreadable, "Name"};
        if (patient_.holdsUnreadableDate(requiredOn)) return {Problem::unreadable, "Required_on"};
        if (patient_.holdsUnreadableNumber(emrNo)) return {Problem::unreadable, "EMR №"};
    }
    // Checked in both modes, since body() takes the volumes from the reserve part for a patient's
    // request too.
    if (reserve_.holdsUnreadableNumber(orderedVolume)) return {Problem::unreadable, "Ordered_volume"};
    if (reserve_.holdsUnreadableNumber(undeliveredVolume)) return {Problem::unreadable, "Undelivered_volume"};
    return {};
}

std::optional<CreateBodyBloodRequest> BloodRequestDetailsProvider::body() const {
    // Validating here means a caller cannot get a half-filled request, whether or not it called
    // validate() itself.
    if (validate().kind != Problem::none) return std::nullopt;
    CreateBodyBloodRequest b;
    if (forReserve_) {
        // patientId and requiredDate stay unset on this path. The missing patient is what the
        // constructor goes by when it recognises a stored reserve request.
        b.orderedPractitionerId = reserve_.wholeNumber(orderedDoctor);
        b.bloodGroup = reserve_.value(reserveBloodGroup).toStdString();
        // With no patient there is no history to report, so the three flags are sent as 0 even if
        // the hidden patient's part has them ticked.
        b.bloodTransfusion = 0;
        b.reaction = 0;
        b.antiBody = 0;
    } else {
        b.patientId = patient_.wholeNumber(patient);
        b.requiredDate = parseFormDateTime(patient_.value(requiredOn));
        b.bloodGroup = patient_.value(patientBloodGroup).toStdString();
        b.diagnosisCode = patient_.value(diagnosisCode).toStdString();
        b.emrNo = patient_.wholeNumber(emrNo);
        b.bloodTransfusion = flagOf(patient_, bloodTransfusion);
        b.reaction = flagOf(patient_, reaction);
        b.antiBody = flagOf(patient_, antiBody);
        // An edit keeps who ordered the request; a new one is ordered by the practitioner signed in.
        const bool keepsOrderer = request_ && request_->orderedPractitionerId;
        // With orderer 17 stored, 17 is sent again even when practitioner 20 is signed in. A
        // stored request without an orderer is treated like a new one.
        b.orderedPractitionerId = keepsOrderer ? *request_->orderedPractitionerId
                                               : CreateBodyBloodRequest::orderingPractitionerId(std::nullopt, loggedPractitioner_);
    }
    b.orderedVolume = reserve_.wholeNumber(orderedVolume);
    b.unit = reserve_.textOrNone(unit);
    b.undeliveredVolume = reserve_.wholeNumber(undeliveredVolume);
    b.requestFromOrganization = hospitals_.textOrNone(requestFrom);
    b.requestToOrganization = hospitals_.textOrNone(requestTo);
    // An edit sends the status back as loaded, so saving a request that is "IN_STOCK" does not
    // return it to "REQUESTED".
    b.status = request_ ? request_->status : std::optional<std::string>("REQUESTED");
    return b;
}

QCoro::Task<bool> BloodRequestDetailsProvider::save() {
    // Built once and before any call, so an invalid form returns false without reaching the
    // server.
    const std::optional<CreateBodyBloodRequest> b = body();
    if (!b) co_return false;
    // The id decides between update and create, not the dialog mode; a loaded request with a
    // missing or empty id is sent as a new one.
    if (request_ && request_->id && !request_->id->empty())
        co_return co_await applyBloodBankChange(save_, DivavEduvRepoImpl::updateBloodRequest(*request_->id, *b));
    co_return co_await applyBloodBankChange(save_, DivavEduvRepoImpl::createBloodRequest(*b));
}

} // namespace his

#include "moc_blood_request_details_provider.cpp"
