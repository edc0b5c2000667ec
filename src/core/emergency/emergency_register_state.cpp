/*
 * Holds the input for registering an emergency patient and turns it into a creation request. The
 * values are checked for the mandatory inputs, converted to a request body and sent; the outcome
 * is a registered patient, a request kept for a resend, or a failure that may be tried again. The
 * saving, queued and registered flags together decide whether another save may start. A missing
 * nationality id can be generated beforehand, and choosing an existing patient counts as
 * registered without any request.
 */
#include "core/emergency/emergency_register_state.h"

#include <utility>

#include "core/app/ui_ports.h"
#include "core/base/date_time.h"
#include "core/base/json_parse.h"
#include "core/net/reply_message.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The value's text: a JSON text as it is, a number in its decimal form, "" for anything else.
std::string textOf(const FormValues& values, std::string_view key) {
    const FormValue* value = values.find(key);
    // A date value is turned away before json() is read, so a date gives empty text here;
    // birthDateOf() handles dates itself.
    if (!value || value->isDateTime()) return {};
    const Json& json = value->json();
    if (json.is_string()) return json.get<std::string>();
    // Whole numbers only: 25 gives "25", while 25.5 falls through to the empty text.
    if (json.is_number_integer()) return std::to_string(json.get<std::int64_t>());
    return {};
}

// Whole years; 0 when empty or not a whole number.
std::int64_t wholeYears(const std::string& text) {
    bool ok = false;
    // " 42 " gives 42; "4.5", "abc" and a number too large for 64 bits fail the conversion and
    // give 0. The result alone does not tell a typed 0 from unreadable text.
    const qint64 years = QString::fromStdString(text).trimmed().toLongLong(&ok);
    return ok ? years : 0;
}

// The birth date as ISO-8601 text; none when not given or unreadable.
std::optional<std::string> birthDateOf(const FormValues& values) {
    const FormValue* value = values.find("birthdate");
    if (!value) return std::nullopt;
    // A picked date and a typed one both end at the start of their day, so the time of day does
    // not reach the request.
    if (value->isDateTime()) return value->dateTime().startOfDay().toIsoString();
    if (!value->json().is_string()) return std::nullopt;
    const std::optional<DateTime> read = DateTime::parseIso(value->json().get<std::string>());
    if (!read) return std::nullopt;
    return read->startOfDay().toIsoString();
}

// The reply's text; a reply written as a JSON text gives that text.
std::string unquoted(const std::string& reply) {
    // Only text that opens with a quote is parsed: "0123" in quotes gives 0123, while a bare 0123
    // is returned untouched and keeps its leading zero. Quoted text that does not parse is
    // returned as it came.
    if (reply.size() >= 2 && reply.front() == '"') {
        const Json parsed = parseJsonOrDiscarded(reply);
        if (parsed.is_string()) return parsed.get<std::string>();
    }
    return reply;
}

} // namespace HIS_LOCAL
} // namespace

EmergencyRegisterState::EmergencyRegisterState(QObject* parent) : QObject(parent) { values_.set("isForeign", "No"); }

bool EmergencyRegisterState::hasNationalityId() const { return !HIS_LOCAL::textOf(values_, "nationalityId").empty(); }

FormValues EmergencyRegisterState::startValues() const {
    FormValues start = chosenPatient_ ? FormValues::fromJson(chosenPatient_->toJson()) : FormValues();
    // Laid over the patient's values, so the form's entry wins where both have the key.
    for (const auto& [key, value] : values_.entries()) start.set(key, value);
    return start;
}

void EmergencyRegisterState::setValues(FormValues values) {
    // Replaces the whole set, including the "isForeign" default from the constructor, so pass
    // complete values.
    values_ = std::move(values);
    emit changed();
}

// Reports the first gap only: with both inputs empty the nationality id is named, and gender comes
// up on the next try.
std::optional<QString> EmergencyRegisterState::missingInput(const FormValues& values) {
    if (HIS_LOCAL::textOf(values, "nationalityId").empty()) return QStringLiteral("Please_input_nationality_id");
    if (HIS_LOCAL::textOf(values, "gender").empty()) return QStringLiteral("Please_select_gender");
    return std::nullopt;
}

CreateBodyPatient EmergencyRegisterState::registrationBody(const FormValues& values) {
    CreateBodyPatient::Emergency e;
    e.nationalityId = HIS_LOCAL::textOf(values, "nationalityId");
    // Anything but the exact text "Yes", a missing value included, means not foreign.
    e.isForeign = HIS_LOCAL::textOf(values, "isForeign") == "Yes";
    e.gender = HIS_LOCAL::textOf(values, "gender");
    // Goes through text so that a typed "42" and a stored number 42 give the same age; without an
    // age it is 0.
    e.estimatedAge = HIS_LOCAL::wholeYears(HIS_LOCAL::textOf(values, "age"));
    e.birthDate = HIS_LOCAL::birthDateOf(values);
    PersonName name;
    name.firstName = HIS_LOCAL::textOf(values, "firstFirstName");
    name.lastName = HIS_LOCAL::textOf(values, "firstLastName");
    e.name.push_back(std::move(name));
    PersonContact phone;
    phone.use = "PHONE";
    phone.phone = HIS_LOCAL::textOf(values, "firstContactNumber");
    // One name and one phone entry are sent even when their texts are empty.
    e.contact.push_back(std::move(phone));
    e.isEmergency = true;
    return CreateBodyPatient::emergencyRegistration(std::move(e));
}

QCoro::Task<void> EmergencyRegisterState::save() {
    // One registration at a time, and none after one was kept for a resend.
    if (isSaving_ || isQueued_ || isRegistered_) co_return;
    if (const std::optional<QString> missing = missingInput(values_)) {
        co_await Ports::popup().error(*missing);
        co_return;
    }
    const LoadSlot::Ticket ticket = register_.begin();
    // Set before the request suspends, so a second call in the meantime returns at the guard
    // above.
    isSaving_ = true;
    emit changed();
    ResponseHelper<Patient> reply = co_await PatientRepoImpl::instance().createPatient(registrationBody(values_));
    if (!ticket) co_return;
    isSaving_ = false;
    if (reply.isSuccess && reply.result) {
        // The server's record becomes the chosen patient, and startValues() builds on it from then
        // on.
        chosenPatient_ = std::move(*reply.result);
        isRegistered_ = true;
        emit changed();
        co_return;
    }
    // A kept request is sent later by itself, so the flag blocks a second save that would register
    // the patient twice. After any other failure it stays false and saving is possible again.
    isQueued_ = reply.keptForResend;
    emit changed();
    // Comes last because it waits on the popup; the state has been announced by then.
    co_await Ports::popup().error(writeFailureText(reply, translate("Failed")));
}

QCoro::Task<void> EmergencyRegisterState::generateNationalityId() {
    if (isRegistered_ || hasNationalityId()) co_return;
    const LoadSlot::Ticket ticket = generate_.begin();
    const std::optional<std::string> id = co_await PatientRepoImpl::instance().generateNationalityId();
    if (!ticket || !id) co_return;
    const std::string generated = HIS_LOCAL::unquoted(*id);
    // An empty id is not stored, which leaves the generated mark unset and lets the next call try
    // again.
    if (generated.empty()) co_return;
    values_.set("nationalityId", generated);
    isIdGenerated_ = true;
    emit changed();
}

void EmergencyRegisterState::selectPatient(Patient patient) {
    chosenPatient_ = std::move(patient);
    // Makes save() and generateNationalityId() return at once, so no second record is created for
    // this patient.
    isRegistered_ = true;
    emit changed();
}

} // namespace his

#include "moc_emergency_register_state.cpp"
