/*
 * Holds one patient record for the screen and carries out its server steps. A server step takes a
 * ticket from its own LoadSlot, awaits the repository or a popup, and tests the ticket again
 * before touching a member, because a newer call may have begun or the holder may have gone. load
 * fills the record and the separate copies of its addresses, contacts and flags; the receive
 * methods and setters then replace those copies as the screen is edited. currentBody and
 * updateBody turn them into one request, and a successful save or status change ends in the view's
 * finish.
 */
#include "core/app/registry/patient_profile_controller.h"

#include <algorithm>
#include <exception>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/dialogs/patient_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/field_readers.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_repo.h"
#include "core/store/translator.h"

namespace his {

namespace patient_profile_detail {
// Runs on its own: it holds its arguments by value and touches no holder.
QCoro::Task<void> giveReadNotice(Practitioner practitioner, std::string registerNumber) {
    // The caller drops the task, so no one would receive an exception: it is caught and logged
    // here, and the load goes on without it.
    try {
        co_await PatientRepoImpl::instance().readNotify(practitioner, std::move(registerNumber));
    } catch (const std::exception& e) {
        diag::printError(std::string("Read notice failed: ") + e.what());
    }
}
} // namespace patient_profile_detail

namespace {
namespace HIS_LOCAL {

// Null stands for a missing key and for a date-time value alike, so the readers built on this
// treat both as absent. The pointer reaches into the map's value and must not outlive it.
const Json* jsonOf(const FormValues& values, std::string_view key) {
    const FormValue* value = values.find(key);
    if (!value || value->isDateTime()) return nullptr;
    return &value->json();
}

// A text value as it stands ("" included); none for a missing or non-text value.
std::optional<std::string> text(const FormValues& values, std::string_view key) {
    const Json* json = jsonOf(values, key);
    if (!json || !json->is_string()) return std::nullopt;
    return json->get<std::string>();
}

// A text value that is there and not empty.
std::optional<std::string> given(const FormValues& values, std::string_view key) {
    std::optional<std::string> value = text(values, key);
    if (value && value->empty()) return std::nullopt;
    return value;
}

// The fold runs from left to right and keeps the first value that is there and not empty. With
// "marriage" as "" and "marriage|LABEL" as "Married" the result is "Married".
template <class... Keys> std::optional<std::string> firstGiven(const FormValues& values, Keys... keys) {
    std::optional<std::string> out;
    ((out = out ? out : given(values, keys)), ...);
    return out;
}

// A date-time value is taken as it is and a text is parsed as ISO; an empty text or any other JSON
// type gives none, not a parse attempt.
std::optional<DateTime> date(const FormValues& values, std::string_view key) {
    const FormValue* value = values.find(key);
    if (!value) return std::nullopt;
    if (value->isDateTime()) return value->dateTime();
    const Json& json = value->json();
    if (!json.is_string() || json.get<std::string>().empty()) return std::nullopt;
    return DateTime::parseIso(json.get<std::string>());
}

// Accepts a JSON boolean or exactly the texts "true" and "false". Anything else, such as "True" or
// 1, gives none, which stays distinct from false.
std::optional<bool> flag(const FormValues& values, std::string_view key) {
    const Json* json = jsonOf(values, key);
    if (!json) return std::nullopt;
    if (json->is_boolean()) return json->get<bool>();
    if (json->is_string()) {
        if (json->get<std::string>() == "true") return true;
        if (json->get<std::string>() == "false") return false;
    }
    return std::nullopt;
}

// A missing or unreadable number becomes 0, so a body field filled from here has a number in every
// case.
std::int64_t wholeNumber(const FormValues& values, std::string_view key) {
    const Json* json = jsonOf(values, key);
    if (!json) return 0;
    return field_readers::wholeNumber(*json).value_or(0);
}

// Each part falls back on its own to the stored first name entry. An emptied field counts as not
// given: with "Bat" stored and "" in the form, the last name sent is still "Bat".
PersonName editedName(const FormValues& values, const Patient& patient) {
    const PersonName stored = patient.name.empty() ? PersonName() : patient.name.front();
    PersonName name;
    name.firstName = firstGiven(values, "firstName", "firstFirstName");
    if (!name.firstName) name.firstName = stored.firstName;
    name.familyName = given(values, "familyName");
    if (!name.familyName) name.familyName = stored.familyName;
    name.lastName = firstGiven(values, "lastName", "firstLastName");
    if (!name.lastName) name.lastName = stored.lastName;
    return name;
}

// The contacts with an edited phone in the mobile contact (added when there is none).
std::vector<PersonContact> contactsWithPhone(std::vector<PersonContact> contacts, const std::optional<std::string>& phone) {
    if (!phone) return contacts;
    const auto mobile = std::find_if(contacts.begin(), contacts.end(), [](const PersonContact& c) {
        return c.use == PatientProfileController::mobileUse();
    });
    // Only the phone of the first mobile row changes; its other fields and the rest of the rows
    // keep their content and order.
    if (mobile != contacts.end()) {
        mobile->phone = phone;
        return contacts;
    }
    PersonContact added;
    added.use = PatientProfileController::mobileUse();
    added.phone = phone;
    contacts.push_back(std::move(added));
    return contacts;
}

// The phone of the stored mobile contact, which the form shows as its phone number.
std::optional<std::string> mobilePhone(const Patient& patient) {
    // Stops at the first mobile contact even when it has no phone, which is how contactsWithPhone
    // picks its row too.
    for (const PersonContact& contact : patient.contact)
        if (contact.use == PatientProfileController::mobileUse()) return contact.phone;
    return std::nullopt;
}

QStringList editNotice(bool beginning) {
    return QStringList{QString::fromUtf8(beginning ? "Kindly_proceed_with_any_edits_you_deem_necessary" : "You've_done_your_edit")};
}

// An empty message counts as none, so the popup does not come up blank.
QString messageOr(const std::optional<std::string>& message, const char* fallback) {
    if (message && !message->empty()) return QString::fromStdString(*message);
    return QString::fromUtf8(fallback);
}

} // namespace HIS_LOCAL
} // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. Contacts
// are found by comparing their stored use with this exact text; with another text the stored
// mobile rows would no longer match.
const std::string& PatientProfileController::mobileUse() {
    static const std::string use = "Гар утас";
    return use;
}

PatientProfileController::PatientProfileController(PatientProfileView& view, QObject* parent)
    : QObject(parent), view_(view) {}

// Starts from the record's own JSON and lays the form's keys over it. Optional values are set only
// when present, so a missing one adds no key of its own.
FormValues PatientProfileController::formValuesOf(const Patient& patient) {
    FormValues values = FormValues::fromJson(patient.toJson());
    // The form's own keys for what the record keeps in its lists and under other keys.
    const PersonName first = patient.name.empty() ? PersonName() : patient.name.front();
    values.set("lastName", patient.shownLastName());
    values.set("firstName", patient.shownFirstName());
    if (first.familyName) values.set("familyName", *first.familyName);
    if (const std::optional<std::string> phone = HIS_LOCAL::mobilePhone(patient)) values.set("phoneNumber", *phone);
    // The stored value and its translation go under two keys. updateBody reads "marriage" before
    // the label, so the stored value is what is sent back, not the translated text.
    if (patient.maritalStatus) {
        values.set("marriage", *patient.maritalStatus);
        values.set("marriage|LABEL", translate(*patient.maritalStatus).toStdString());
    }
    return values;
}

// The form's map replaces the record's values whole and is not merged with them. With neither a
// form map nor a patient the result is an empty map.
FormValues PatientProfileController::currentValues() const {
    if (formValues_) return *formValues_;
    return patient_ ? formValuesOf(*patient_) : FormValues();
}

// Counts the entries of the form's map, whatever they hold, and adds one for addresses and
// contacts together. Ten entries and two addresses make 11, so 1100 / 23, about 47.8; from 23 on
// the figure stays at 100. Before the form has reported, only the lists can count.
double PatientProfileController::percentage() const {
    int n = formValues_ ? int(formValues_->entries().size()) : 0;
    if (!addresses_.empty() || !contacts_.empty()) ++n;
    return std::min(100.0, n * 100.0 / kCompleteFields);
}

std::optional<QString> PatientProfileController::categoryBadge() const {
    if (category_ == std::string("VIP")) return QStringLiteral("VIP");
    return std::nullopt;
}

bool PatientProfileController::isActive() const { return patient_ && fromWire<PatientStatus>(patient_->status) == PatientStatus::Active; }

// Reads the record, not verified_: verify sets verified_ before the save is sent, and the offer
// depends on what the record says.
bool PatientProfileController::offersVerify() const { return patient_ && patient_->verified == false; }

void PatientProfileController::setLoading(bool loading) {
    loading_ = loading;
    emit changed();
}

// What was shown is noted before the fields are reset, since afterwards it could not be told. With
// no patient and no load under way, neither the revision nor the signal is raised.
void PatientProfileController::forgetPatient() {
    const bool shown = patient_ || loading_;
    patient_.reset();
    category_.reset();
    consent_.reset();
    verified_.reset();
    addresses_.clear();
    contacts_.clear();
    formValues_.reset();
    photo_.reset();
    editing_ = false;
    loading_ = false;
    if (!shown) return;
    ++patientRevision_;
    emit changed();
}

// The category, consent and verified flags are copied out of the record so that the screen's steps
// can change them before a save without altering the record itself.
void PatientProfileController::takePatient(const Patient& patient) {
    patient_ = patient;
    category_ = patient.patientClass;
    consent_ = patient.isConsent;
    verified_ = patient.verified;
}

QCoro::Task<void> PatientProfileController::load(QString id, bool startEditing) {
    // Kept before anything is awaited, because togglePatientStatus sends this id and not the one
    // in the record.
    id_ = id;
    if (id.isEmpty()) {
        // Without the cancel, a load still under way could bring its patient back after the screen
        // was emptied.
        load_.cancel();
        forgetPatient();
        co_return;
    }
    const LoadSlot::Ticket ticket = load_.begin();
    setLoading(true);
    // The practitioner is read before the wait, so the notice carries whoever was logged in when
    // the load began; the shared pointer keeps that record alive meanwhile.
    AppProviders* providers = AppProviders::current();
    const std::shared_ptr<const Practitioner> practitioner =
        providers ? providers->app().loggedPractitioner() : std::shared_ptr<const Practitioner>();
    const ResponseHelper<Patient> reply = co_await PatientRepoImpl::instance().getPatient(id.toStdString());
    if (!ticket) co_return;
    // A success without a record counts as a failure. The patient held before stays as it was.
    if (!reply.isSuccess || !reply.result) {
        co_await Ports::popup().error(HIS_LOCAL::messageOr(reply.ownMessage(), "Failed"));
        // Tested again after the popup: if a newer load has begun meanwhile, the loading flag is
        // now its own and must not be lowered here.
        if (ticket) setLoading(false);
        co_return;
    }
    takePatient(*reply.result);
    // Dropping the form's map makes currentValues start from the new record; otherwise the next
    // save would send the previous patient's values.
    formValues_.reset();
    ++patientRevision_;
    // Sent only when there are both a practitioner and a national id. It is not awaited, so a slow
    // notice does not hold up the profile.
    if (practitioner && patient_->nationalityId)
        (void)patient_profile_detail::giveReadNotice(*practitioner, *patient_->nationalityId);
    // Emptied first because the same controller can load repeatedly and the rows below are
    // appended.
    addresses_.clear();
    for (const PersonAddress& address : patient_->address) addresses_.push_back(address.toModelBig());
    contacts_ = patient_->contact;
    setLoading(false);
    if (startEditing) co_await toggleEditing();
}

// The signal goes out before the popup is awaited, so the screen changes mode without waiting for
// the notice to be closed. No member is read after the wait.
QCoro::Task<void> PatientProfileController::toggleEditing() {
    editing_ = !editing_;
    emit changed();
    const QString title = QString::fromUtf8(editing_ ? "Ready_to_edit" : "Editing_completed");
    const QStringList text = HIS_LOCAL::editNotice(editing_);
    co_await Ports::popup().warning(title, text);
}

// Works from its input alone. Plain texts are sent as they stand, "" included, while the names,
// the marital state and the phone treat "" as not given.
UpdateBodyPatient PatientProfileController::updateBody(const UpdateInput& in) {
    const FormValues& v = in.values;
    UpdateBodyPatient body;
    body.nationalityId = HIS_LOCAL::text(v, "nationalityId");
    body.birthDate = HIS_LOCAL::date(v, "birthDate");
    body.gender = HIS_LOCAL::text(v, "gender");
    body.imagePath = in.photo;
    body.isForeign = HIS_LOCAL::flag(v, "isForeign");
    body.isConsent = in.consent;
    body.name = std::vector<PersonName>{HIS_LOCAL::editedName(v, in.patient)};
    body.nationality = HIS_LOCAL::text(v, "nationality");
    body.ethnicity = HIS_LOCAL::text(v, "ethnicity");
    body.maritalStatus = HIS_LOCAL::firstGiven(v, "marriage", "marriage|LABEL", "maritalStatus");
    body.degree = HIS_LOCAL::text(v, "degree");
    body.occupation = HIS_LOCAL::text(v, "occupation");
    body.work = HIS_LOCAL::text(v, "work");
    body.job = HIS_LOCAL::text(v, "job");
    body.emdType = HIS_LOCAL::text(v, "emdType");
    body.numberOfFamilies = HIS_LOCAL::wholeNumber(v, "numberOfFamilies");
    // One "Personal" entry goes out in every update; when the form has no "firstEmail" the entry
    // simply has no address.
    PersonEmail email;
    email.use = "Personal";
    email.email = HIS_LOCAL::text(v, "firstEmail");
    body.email = std::vector<PersonEmail>{email};
    body.patientId = in.patient.patientId;
    std::vector<PersonAddress> addresses;
    for (const AddressModelBig& row : in.addresses) addresses.push_back(createPatientAddress(row));
    body.address = std::move(addresses);
    // The phone as the form showed it is no edit: the contact table's rows stand.
    std::optional<std::string> phone = HIS_LOCAL::given(v, "phoneNumber");
    // Say "99110000" is stored and "88110000" was typed in the contact table. The form still holds
    // "99110000", and passing that on would write it over the newer number.
    if (phone && phone == HIS_LOCAL::mobilePhone(in.patient)) phone.reset();
    body.contact = HIS_LOCAL::contactsWithPhone(in.contacts, phone);
    body.verified = in.verified;
    return body;
}

// The values are kept in a local because UpdateInput holds references; they must live until
// updateBody returns. patient_ is read without a test, so callers check it first.
UpdateBodyPatient PatientProfileController::currentBody() const {
    const FormValues values = currentValues();
    return updateBody({*patient_, values, addresses_, contacts_, photo_, consent_, verified_});
}

QCoro::Task<void> PatientProfileController::update() {
    if (!patient_) co_return;
    const LoadSlot::Ticket ticket = save_.begin();
    setLoading(true);
    const UpdateBodyPatient body = currentBody();
    const ResponseHelper<Patient> reply = co_await PatientRepoImpl::instance().updatePatient(patient_->id.value_or(""), body);
    if (!ticket) co_return;
    // Both the flag and the status code must agree: a success with a code other than 200 takes the
    // error path below.
    if (reply.isSuccess && reply.statusCode == 200) {
        co_await Ports::popup().success(QStringLiteral("Success"));
        if (!ticket) co_return;
        loading_ = false;
        editing_ = false;
        emit changed();
        // Comes last, with the flags already settled, because finish may close the screen. The
        // reply's record is passed on, or the held one when the reply has none.
        view_.finish(reply.result.value_or(*patient_));
        co_return;
    }
    co_await Ports::popup().error(HIS_LOCAL::messageOr(reply.ownMessage(), "Failed"));
    if (!ticket) co_return;
    loading_ = false;
    // A failed save leaves edit mode as well, but the form's map is not touched, so the edits are
    // still there for another save.
    editing_ = false;
    emit changed();
}

// The flag is set first because currentBody reads it when update builds the request.
QCoro::Task<void> PatientProfileController::verify() {
    verified_ = true;
    co_await update();
}

// Speaks of the change to come, so an active patient gets the inactivation text. For the code
// "P100" that is the translated "You_delete", then " #P100 ", then the translated reason.
QString PatientProfileController::statusMessage() const {
    const QString code = QString::fromStdString(patient_ ? patient_->code.value_or("") : std::string());
    if (isActive()) return translate("You_delete") + QStringLiteral(" #") + code + QStringLiteral(" ") + translate("State_reason");
    return translate("You_activate") + QStringLiteral(" #") + code + QStringLiteral(" ") + translate("State_reason_active");
}

QCoro::Task<void> PatientProfileController::toggleActivationStatus() {
    // Read before the question, so the step taken is the one the user was asked about. Closing the
    // popup without an answer counts as a no.
    const bool active = isActive();
    const std::optional<bool> answer = co_await Ports::popup().bigConfirmation(
        QStringLiteral("Warnings"), statusMessage(), QStringLiteral("Continue"), QStringLiteral("Cancel"));
    if (answer != true) co_return;
    co_await togglePatientStatus(!active);
}

QCoro::Task<void> PatientProfileController::togglePatientStatus(bool activate) {
    const LoadSlot::Ticket ticket = status_.begin();
    setLoading(true);
    const std::string id = id_.toStdString();
    ResponseHelper<Patient> reply;
    if (activate) reply = co_await PatientRepoImpl::instance().activePatient(id);
    else reply = co_await PatientRepoImpl::instance().inactivePatient(id);
    if (!ticket) co_return;
    if (reply.isSuccess) {
        co_await Ports::popup().success(QString::fromUtf8(activate ? "Successfully_activated" : "Successfully_inactivated"));
        if (!ticket) co_return;
        // The record is replaced only when the reply brought one; finish then gets that record, or
        // else the one already held. The loading flag falls before finish, which may close the
        // screen.
        if (reply.result) takePatient(*reply.result);
        setLoading(false);
        if (patient_) view_.finish(*patient_);
        co_return;
    }
    co_await Ports::popup().error(QStringLiteral("Failed"));
    if (ticket) setLoading(false);
}

QCoro::Task<void> PatientProfileController::downloadCitizenData() {
    const LoadSlot::Ticket ticket = download_.begin();
    // Only the identifiers the record has are put in, so the dialog may open with an empty object.
    Json arguments = Json::object();
    if (patient_ && patient_->nationalityId) arguments["nationalityId"] = *patient_->nationalityId;
    if (patient_ && patient_->civilId) arguments["civilId"] = *patient_->civilId;
    const std::optional<Json> fetched = co_await openDialog(patient_dialogs::kCitizenData, arguments);
    if (!ticket || !fetched) co_return;
    // A record that cannot be read is logged, and the current patient stays in place.
    try {
        takeDownloaded(Patient::fromJson(*fetched));
    } catch (const std::exception& e) {
        diag::printError(std::string("Unreadable downloaded patient: ") + e.what());
    }
}

void PatientProfileController::takeDownloaded(const Patient& patient) {
    patient_ = patient;
    // As in load, the form's older map must go, or currentValues would keep returning it in place
    // of the downloaded record.
    formValues_.reset();
    ++patientRevision_;
    emit changed();
}

QCoro::Task<void> PatientProfileController::saveConsent(std::string fileName) {
    if (!patient_) co_return;
    const LoadSlot::Ticket ticket = consentSlot_.begin();
    UpdateBodyPatient body;
    body.isConsent = true;
    body.consentPdf = fileName;
    const ResponseHelper<Patient> reply = co_await PatientRepoImpl::instance().updatePatient(patient_->id.value_or(""), body);
    // A failed or stale reply ends here without a message, and neither the record nor the consent
    // flag changes.
    if (!ticket || !reply.isSuccess) co_return;
    Notifier::success(translate("Updated"));
    // The patient revision is left alone, so the form is not told to rebuild and values not yet
    // saved stand. consent_ is set as well because the next full update sends that copy.
    if (reply.result) patient_ = *reply.result;
    consent_ = true;
    emit changed();
}

void PatientProfileController::receivePatientInfo(const FormValues& values) {
    formValues_ = values;
    emit changed();
}

// The rows replace the held list whole; currentBody sends them and percentage counts them.
void PatientProfileController::receiveAddressInfo(const std::vector<AddressModelBig>& addresses) {
    addresses_ = addresses;
    emit changed();
}

void PatientProfileController::receiveContactInfo(const std::vector<PersonContact>& contacts) {
    contacts_ = contacts;
    emit changed();
}

void PatientProfileController::setForeign(bool foreign) {
    foreign_ = foreign;
    emit changed();
}

// The name is held here until the next update sends it as the body's image path; without one the
// path has no value.
void PatientProfileController::setPhoto(const std::string& fileName) {
    photo_ = fileName;
    emit changed();
}

} // namespace his

#include "moc_patient_profile_controller.cpp"
