/*
 * Collects a new patient's registration in one map of form values and turns it into the create
 * request. The parts of the screen merge their values and rows into that map. A register number of
 * full length starts three lookups side by side, whose replies count only while that number still
 * stands in the form. save checks the map, builds the body through bodyMap and sends it; on
 * success it clears the panel, tells the caller and returns to the start values. Values that did
 * not come from typing raise formRevision_, and clear raises pageRevision_.
 */
#include "core/app/registry/patient_registration_controller.h"

#include <exception>
#include <stdexcept>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/json_text.h"
#include "core/base/notifier.h"
#include "core/directory/registry_records.h"
#include "core/net/reply_message.h"
#include "core/patient/patient.h"
#include "core/patient/insurance_table_state.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_repo.h"
#include "core/patient/registered_citizen.h"
#include "core/store/hive_qor_impl.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// No rows give an empty JSON array, not null, so an emptied table still replaces the list held
// before.
template <class Row> Json rowsJson(const std::vector<Row>& rows) {
    Json list = Json::array();
    for (const Row& row : rows) list.push_back(row.toJson());
    return list;
}

// Missing, null and "" are blank. A date-time, false or the number 0 is not.
bool isBlank(const FormValue* value) {
    if (!value || value->isNull()) return true;
    return !value->isDateTime() && value->json().is_string() && value->json().get_ref<const std::string&>().empty();
}

// Only a JSON true counts; the text "true" does not.
bool isTrue(const FormValue* value) {
    return value && !value->isDateTime() && value->json().is_boolean() && value->json().get<bool>();
}

std::string textIn(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The age as the body takes it: a number as it is, text that reads as a whole number as that
// number; anything else leaves the key out.
void ageAsNumber(Json& map) {
    // The text " 42 " becomes 42. "abc", "42.5" and the JSON number 42.5 take the key out, since
    // the body wants a whole number or nothing.
    const auto it = map.find("age");
    if (it == map.end() || it->is_number_integer() || it->is_number_unsigned()) return;
    if (it->is_string()) {
        bool isNumber = false;
        const qlonglong age = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&isNumber);
        if (isNumber) {
            *it = age;
            return;
        }
    }
    map.erase(it);
}

// The created patient becomes the application's patient and the registration's tab closes.
void handToApplication(const Patient& created) {
    // Without the application's providers only the tab closes. The patient is set first, because
    // closing the tab may end the panel that asked for this.
    if (AppProviders* providers = AppProviders::current()) providers->app().setPatients({created});
    Ports::tabs().removeTab();
}

} // namespace HIS_LOCAL
} // namespace

PatientRegistrationController::PatientRegistrationController(PatientRegistrationView& view,
                                                             PatientRegistrationOptions options, QObject* parent)
    : QObject(parent), view_(view), options_(std::move(options)), values_(startValues()) {
    // An empty object, or a body that is no object, counts as none, so the start values stand.
    const Json* body = options_.body && options_.body->is_object() && !options_.body->empty() ? &*options_.body : nullptr;
    if (!body) return;
    // The stored body replaces the start values whole: a key it lacks, such as the nationality, is
    // not filled in from them.
    values_ = FormValues::fromJson(*body);
    const auto foreign = body->find("isForeign");
    isForeign_ = foreign != body->end() && foreign->is_boolean() && foreign->get<bool>();
    // A stored body holds its e-mail entries; the form shows the first one's address.
    const auto mails = body->find("email");
    // A "firstEmail" of the body's own wins. Otherwise the first entry's address is used, and it
    // is "" when that entry has no text there.
    if (!values_.find("firstEmail") && mails != body->end() && mails->is_array() && !mails->empty() &&
        mails->front().is_object())
        values_.set("firstEmail", Json(HIS_LOCAL::textIn(mails->front(), "email")));
    const auto contact = body->find("contact");
    if (contact != body->end() && contact->is_array()) {
        try {
            // One unreadable row drops all the rows from contacts_, also those read before it. The
            // list inside values_ keeps its stored form, and that is what bodyMap sends.
            for (const Json& row : *contact) contacts_.push_back(PersonContact::fromJson(row));
        } catch (const std::exception&) {
            contacts_.clear();  // the save reports the mistyped list
        }
    }
}

PatientRegistrationController::~PatientRegistrationController() = default;

FormValues PatientRegistrationController::startValues() {
    return FormValues{{"nationality", FormValue(translate("Mongolia").toStdString())}, {"isForeign", FormValue(Json(false))}};
}

// Tests only that the key is there, so a body whose "id" is null cannot be registered either.
bool PatientRegistrationController::canRegister() const {
    return !options_.body || !options_.body->is_object() || !options_.body->contains("id");
}

// Needs the exact text "VIP"; a missing class or a value of another type gives no badge.
std::optional<QString> PatientRegistrationController::categoryReturn() const {
    const FormValue* patientClass = values_.find("patientClass");
    if (patientClass && !patientClass->isDateTime() && patientClass->json() == Json("VIP")) return QStringLiteral("VIP");
    return std::nullopt;
}

bool PatientRegistrationController::isConsent() const { return HIS_LOCAL::isTrue(values_.find("isConsent")); }

// Returns a copy, and an empty array for a missing or mistyped list, so callers can loop over it
// without a test.
Json PatientRegistrationController::listOf(const std::string& key) const {
    const FormValue* value = values_.find(key);
    if (!value || value->isDateTime() || !value->json().is_array()) return Json::array();
    return value->json();
}

QString PatientRegistrationController::formNumber() const {
    const FormValue* number = values_.find("nationalityId");
    if (!number || number->isDateTime() || !number->json().is_string()) return {};
    return QString::fromStdString(number->json().get<std::string>());
}

// Goes key by key: keys absent from the incoming map keep their value, while an empty incoming
// value does overwrite. The work is done on a copy, so a throw halfway leaves values_ unchanged.
void PatientRegistrationController::merge(const FormValues& map) {
    FormValues next = values_;
    for (const auto& [key, value] : map.entries()) next.set(key, value);
    values_ = std::move(next);
}

void PatientRegistrationController::onChangedValues(const FormValues& map) {
    merge(map);
    const QString number = formNumber();
    const FormValue* typed = values_.find("nationalityId");
    const bool hasNumber = typed && !typed->isNull();
    // Any field's change arrives here, so without this test typing a name would start the lookups
    // again. Deleting the last character and typing it back does not repeat them either.
    if (hasNumber && checkedNationalityId_ && number == *checkedNationalityId_) return;
    // QString counts UTF-16 units, so a Cyrillic letter is one character here; in the UTF-8 text
    // it would be two bytes and the length would not fit.
    if (!hasNumber || number.size() != kRegisterNumberLength) return;
    // Set before the lookups start, because stillChecking compares every reply's number with it.
    checkedNationalityId_ = number;
    startChecks(number);
}

// The tasks are dropped, not awaited, so their replies may come in any order. Each catches its own
// exceptions, as no one else would receive them.
void PatientRegistrationController::startChecks(const QString& number) {
    // One ticket for the three: a newer number's checks make every older reply stale.
    const LoadSlot::Ticket ticket = checks_.begin();
    (void)checkEMD(ticket, number);
    (void)checkPatientExist(ticket, number);
    (void)getBirthDateGenderFromNationalId(ticket, number);
}

// Callers test the ticket first: a member call on a holder that has gone is itself a fault.
bool PatientRegistrationController::stillChecking(const LoadSlot::Ticket& ticket, const QString& number) const {
    // Both comparisons are needed. After a character is deleted checkedNationalityId_ still holds
    // the full number, and only formNumber shows that the form has moved on.
    return ticket && checkedNationalityId_ == number && formNumber() == number;
}

QCoro::Task<void> PatientRegistrationController::checkEMD(LoadSlot::Ticket ticket, QString number) {
    try {
        const auto reply = co_await PatientRepoImpl::instance().checkPatientEMD(number.toStdString());
        if (!ticket || !stillChecking(ticket, number)) co_return;
        if (reply.isSuccess && reply.statusCode == 200) {
            // The reply's body must be exactly the text "true"; another text or no body at all
            // reads as invalid.
            emdValidity_ = translate(reply.body && *reply.body == "true" ? "Valid" : "Invalid");
            emit changed();
            co_return;
        }
        // Reached by a reply that failed or had a code other than 200. The validity shown before
        // is left as it was, because nothing was learned about the insurance.
        Notifier::error(replyMessageOr(reply, translate("Insurance_check_failed")));
    } catch (const std::exception&) {
    }
}

// Searches by the exact number and offers to open the first patient found. An empty result says
// nothing to the user, since a new number is the normal case here.
QCoro::Task<void> PatientRegistrationController::checkPatientExist(LoadSlot::Ticket ticket, QString number) {
    try {
        BaseFilter filter;
        filter.setFilterAnd("nationalityId", "EQ", Json(number.toStdString()));
        filter.setRange(1, 0);
        const auto found = co_await PatientRepoImpl::instance().searchPatient(filter);
        if (!ticket || !stillChecking(ticket, number)) co_return;
        // An answer from the offline cache does not count.
        if (!found.isSuccess || found.statusCode == 999 || !found.result || found.result->data.empty()) co_return;
        const Patient first = found.result->data.front();
        const auto answer = co_await Ports::popup().confirmation(QStringLiteral("Confirmation"),
                                                                 QStringLiteral("User_already_registered_would_you_visit"));
        // Only the holder's life is tested, not the whole ticket: the answer concerns the patient
        // already copied, so the tab may open even if the form has changed its number meanwhile.
        if (answer != true || !ticket.holderAlive()) co_return;
        Ports::tabs().addTab(RegisteredCitizen::profileTabTitle(first), RegisteredCitizen::profileTabPath(first),
                             first.toJson());
    } catch (const std::exception&) {
    }
}

QCoro::Task<void> PatientRegistrationController::getBirthDateGenderFromNationalId(LoadSlot::Ticket ticket, QString number) {
    try {
        CreateBodyRegister request;
        // The number is lower-cased for this request only; the form keeps it as typed.
        request.registerNumber = number.toLower().toStdString();
        const auto reply = co_await PatientRepoImpl::instance().postRegister(request);
        if (!ticket || !stillChecking(ticket, number) || !reply.isSuccess) co_return;
        const auto& found = reply.result;
        // A success without a value writes an empty entry, so the birth date, gender or age found
        // for an earlier number does not stay beside the new one. These are set directly and not
        // through onChangedValues, so no lookup starts from here.
        values_.set("birthDate", found && found->birthDate ? FormValue(*found->birthDate) : FormValue());
        values_.set("gender", found && found->gender ? FormValue(*found->gender) : FormValue());
        values_.set("age", found && found->age ? FormValue(Json(*found->age)) : FormValue());
        // The form did not make this change itself; the raised revision is its sign to take the
        // values again.
        ++formRevision_;
        emit changed();
    } catch (const std::exception&) {
    }
}

// Replaces the whole list under the key and leaves the other keys alone. It uses merge, not
// onChangedValues, because a list cannot change the register number.
void PatientRegistrationController::setList(const std::string& key, Json rows) {
    merge(FormValues{{key, FormValue(std::move(rows))}});
}

// The rows are held twice: typed in contacts_, and as JSON in the map from which the body is
// built. Both must change together.
void PatientRegistrationController::onChangedContactValues(const std::vector<PersonContact>& contacts) {
    contacts_ = contacts;
    setList("contact", HIS_LOCAL::rowsJson(contacts));
    emit changed();
}

void PatientRegistrationController::onChangeAddress(const std::vector<AddressModelBig>& address) {
    setList("address", HIS_LOCAL::rowsJson(address));
    emit changed();
}

void PatientRegistrationController::onChangedFamilyMembers(const std::vector<PersonFamilyMember>& members) {
    setList("familyMembers", HIS_LOCAL::rowsJson(members));
}

void PatientRegistrationController::onChangedEmergencyContacts(const std::vector<PersonEmergencyContact>& contacts) {
    setList("emergencyContact", HIS_LOCAL::rowsJson(contacts));
}

// insuranceRows reads these same keys back, so a key renamed here must be renamed there too or its
// column comes back empty.
void PatientRegistrationController::onChangedInsurance(const std::vector<InsuranceModel>& rows) {
    Json list = Json::array();
    for (const InsuranceModel& row : rows)
        list.push_back(Json{{"number", row.number},
                            {"company", row.company.toStdString()},
                            {"type", row.type.toStdString()},
                            {"validDate", row.validDate.toStdString()},
                            {"percentage", row.percentage.toStdString()},
                            {"isPaid", row.isPaid},
                            {"info", row.info.toStdString()}});
    setList("insurance", std::move(list));
}

// Lenient with a stored list: entries that are no objects are skipped, a missing or mistyped text
// becomes "", a number that is not whole becomes 0, and isPaid is true only for a JSON true.
std::vector<InsuranceModel> PatientRegistrationController::insuranceRows() const {
    std::vector<InsuranceModel> rows;
    for (const Json& entry : listOf("insurance")) {
        if (!entry.is_object()) continue;
        const auto text = [&](const char* key) { return QString::fromStdString(HIS_LOCAL::textIn(entry, key)); };
        InsuranceModel row;
        const auto number = entry.find("number");
        row.number = number != entry.end() && number->is_number_integer() ? number->get<int>() : 0;
        row.company = text("company");
        row.type = text("type");
        row.validDate = text("validDate");
        row.percentage = text("percentage");
        const auto paid = entry.find("isPaid");
        row.isPaid = paid != entry.end() && paid->is_boolean() && paid->get<bool>();
        row.info = text("info");
        rows.push_back(std::move(row));
    }
    return rows;
}

void PatientRegistrationController::onPhoto(const std::string& storedName) {
    merge(FormValues{{"imagePath", FormValue(storedName)}});
}

// Both keys go in with one merge, so the consent flag is not set without its document's path.
void PatientRegistrationController::consentCallback(const std::string& path) {
    merge(FormValues{{"isConsent", FormValue(Json(true))}, {"consentPdf", FormValue(path)}});
    emit changed();
}

// The flag is held twice as well: the map's copy goes into the body and into save's birth date
// check, while isForeign_ is the controller's own state.
void PatientRegistrationController::foreignButtonCallback(bool value) {
    merge(FormValues{{"isForeign", FormValue(Json(value))}});
    isForeign_ = value;
    ++formRevision_;
    emit changed();
}

void PatientRegistrationController::onFetchXyp(const Patient& patient) {
    try {
        // This throw and the one for the year lead to the single catch below, which shows the
        // message. Nothing has been merged by then, so the form keeps its values.
        if (!patient.birthDate) throw std::runtime_error("Please_provide_birth_date");
        const std::string& birthDate = *patient.birthDate;
        bool isYear = false;
        // The year is the first four characters, and the age is a plain difference of years:
        // "1990-05-12" gives 1990, so 34 throughout 2024.
        const int year = QString::fromStdString(birthDate).left(4).toInt(&isYear);
        if (!isYear) throw std::runtime_error("birthDate: " + birthDate);
        const PersonName* first = patient.name.empty() ? nullptr : &patient.name.front();
        // An absent value becomes an empty entry, not a skipped key, so the merge clears what the
        // form held from a previous person.
        const auto text = [](const std::optional<std::string>& value) { return value ? FormValue(*value) : FormValue(); };
        FormValues fetched{
            {"nationalityId", text(patient.nationalityId)},
            {"birthDate", FormValue(birthDate)},
            {"age", FormValue(Json(Clock::now().toLocal().year() - year))},
            {"civilId", text(patient.civilId)},
            {"lastName", first ? text(first->lastName) : FormValue()},
            {"firstName", first ? text(first->firstName) : FormValue()},
            {"isForeign", patient.isForeign ? FormValue(Json(*patient.isForeign)) : FormValue()},
            {"gender", text(patient.gender)},
            {"familyName", first ? text(first->familyName) : FormValue(std::string())},
            {"fetchDateXyp", FormValue(Clock::now().toLocal())},
            {"numberOfFamilies", patient.numberOfFamilies ? FormValue(Json(*patient.numberOfFamilies)) : FormValue()},
            {"address", patient.address.empty()
                            ? FormValue()
                            : FormValue(Json::array({patient.address.front().toModelBig().toJson()}))},
        };
        // Goes the same way as typed input, so a fetched register number starts the lookups too,
        // unless it is the one already checked.
        onChangedValues(fetched);
    } catch (const std::exception& e) {
        (void)Ports::popup().warning(QString::fromStdString(e.what()));
    }
    // Runs after success and failure alike, so the loading flag falls even when the fetched record
    // could not be used.
    ++formRevision_;
    loading_ = false;
    emit changed();
}

Json PatientRegistrationController::bodyMap() const {
    Json map = values_.toJson();
    if (!map.is_object()) map = Json::object();
    // The e-mail entry comes from the form's address only.
    if (const FormValue* mail = values_.find("firstEmail"); !HIS_LOCAL::isBlank(mail)) map["email"] = mail->toJson();
    else map.erase("email");
    // A chosen marriage value overrides the map's "maritalStatus"; a blank one leaves whatever is
    // already stored there.
    if (const FormValue* marriage = values_.find("marriage"); !HIS_LOCAL::isBlank(marriage))
        map["maritalStatus"] = marriage->toJson();
    HIS_LOCAL::ageAsNumber(map);
    return map;
}

// The checks run from the insurance type through the form's own validation to the body, and the
// first failure ends the save with its message. Until all have passed nothing is sent and the
// loading flag stays down.
QCoro::Task<void> PatientRegistrationController::save() {
    if (HIS_LOCAL::isBlank(values_.find("emdType"))) {
        Ports::popup().info(QStringLiteral("Даатгалын төрөл сонгоно уу"));
        co_return;
    }
    const QStringList invalid = view_.validateForm();
    if (!invalid.isEmpty()) {
        Notifier::error(translate("Required"), invalid);
        co_return;
    }
    if (HIS_LOCAL::isTrue(values_.find("isForeign")) && HIS_LOCAL::isBlank(values_.find("birthDate"))) {
        Notifier::error(translate("Please_provide_birth_date"));
        co_return;
    }
    std::optional<CreateBodyPatient> body;
    try {
        // A mistyped value makes the conversion throw, and its text is shown to the user. This is
        // also where a contact list the constructor could not read comes to light.
        body = CreateBodyPatient::fromJson(bodyMap());
    } catch (const std::exception& e) {
        Notifier::error(QString::fromUtf8(e.what()));
        co_return;
    }
    // Taken only after the checks, so an attempt refused above does not make a save already under
    // way stale.
    const LoadSlot::Ticket ticket = save_.begin();
    loading_ = true;
    emit changed();
    const auto reply = co_await PatientRepoImpl::instance().createPatient(*body, options_.queuedRequestId);
    if (!ticket) co_return;
    // A success without a patient counts as a failure, since the steps below need the record. The
    // form keeps its values for another try.
    if (!reply.isSuccess || !reply.result) {
        loading_ = false;
        emit changed();
        QStringList messages;
        for (const std::string& line : reply.validations()) messages << QString::fromStdString(line);
        co_await Ports::popup().warning(replyMessageOr(reply, QStringLiteral("Error")), messages);
        co_return;
    }
    const Patient created = *reply.result;
    // Registered: the stored copy is not to be sent a second time.
    if (options_.queuedRequestId) {
        HiveQorImpl::deleteFailedRequest(*options_.queuedRequestId);
        options_.queuedRequestId.reset();
    }
    // The callback or the closed tab may end the panel: nothing of it is read after them.
    const auto onSuccess = options_.onSuccess;
    const bool setToAppProvider = options_.setToAppProvider;
    // The panel is emptied first, while it is sure to exist; onSuccess and the closing of the tab
    // come after, and either may end it.
    clear();
    if (onSuccess) onSuccess(created);
    if (setToAppProvider) HIS_LOCAL::handToApplication(created);
    co_await Ports::popup().success(QStringLiteral("Profile_success"));
    // Asks for the holder only: the patient has been created, so a ticket gone stale is no reason
    // to leave the form without its start values.
    if (!ticket.holderAlive()) co_return;
    // clear left the map wholly empty. The default nationality and the foreign flag return only
    // here, once the success popup has been answered, and the revision tells the form to show
    // them.
    values_ = startValues();
    isForeign_ = false;
    loading_ = false;
    ++formRevision_;
    emit changed();
}

void PatientRegistrationController::clear() {
    if (options_.onClear) options_.onClear();
    view_.resetForm();
    // Emptied after the view's reset, so anything the form reports while resetting goes with the
    // old map. Lookups still under way come to nothing, because stillChecking fails once the
    // number is gone.
    values_ = FormValues();
    contacts_.clear();
    ++pageRevision_;
    isForeign_ = false;
    emdValidity_.reset();
    // The same number typed into the empty form is checked again.
    checkedNationalityId_.reset();
    loading_ = false;
    emit changed();
}

// Replies to a lookup or a save that arrive after this fail their ticket test and change nothing
// in the panel.
void PatientRegistrationController::leave() {
    checks_.cancel();
    save_.cancel();
}

} // namespace his

#include "moc_patient_registration_controller.cpp"
