/*
 * Carries a booking at another hospital from the typed search to the closing of the drawer.
 * Suggestions hold whole documents as JSON text, and a chosen one is parsed back into the service
 * or practitioner record. A practitioner together with a day drives getSlots, and a tapped slot
 * plus the note complete what createAppointment sends. Slot loading and booking each have their
 * own ticket source, and a coroutine tests its ticket after a wait before it touches members
 * again. Setters and loaders announce new state through changed().
 */
#include "core/fhir/fhir_appointment_request.h"

#include <algorithm>

#include <QPointer>
#include <QRegularExpression>

#include "core/app/ui_ports.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_repo.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/fhir/emr_fhir_tab_provider.h"
#include "core/fhir/fhir_exchange_holders.h"
#include "core/fhir/fhir_repo.h"
#include "core/patient/patient.h"
#include "core/patient/patient_repo.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The typed text cut to the limit (never inside a surrogate pair) and escaped for "$regex".
QString searchPattern(const QString& text) {
    // The cut comes before the escaping, so the limit counts typed characters and can't split an
    // escape pair: "a.b" counts as 3 and becomes "a\.b".
    QString cut = text;
    if (cut.size() > FhirAppointmentRequestProvider::kSearchTextLimit) {
        int end = FhirAppointmentRequestProvider::kSearchTextLimit;
        // With a limit of 100 the last kept unit is at index 99; if that is the first half of a
        // surrogate pair, the text is cut to 99 units instead.
        if (cut.at(end - 1).isHighSurrogate()) --end;
        cut.truncate(end);
    }
    return QRegularExpression::escape(cut);
}

// The option "i" makes the match ignore case. The pattern has no anchors, so the typed text may
// stand anywhere in the name.
Json regexOf(const QString& text) {
    Json regex = Json::object();
    regex["$regex"] = searchPattern(text).toStdString();
    regex["$options"] = "i";
    return regex;
}

// A missing key, a value that isn't a string and a parent that isn't an object all give "", so
// callers need no checks of their own.
std::string textAt(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The suggestion label of a found document: a service's "name", a practitioner's first name's "text".
std::string labelOf(const Json& document, const std::string& kind) {
    if (kind == FhirAppointmentRequestProvider::kServiceCollection) return textAt(document, "name");
    // A practitioner's "name" is an array: {"name":[{"text":"Ann"}]} gives "Ann". The empty test
    // must come before front(), which needs at least one element.
    const auto names = document.find("name");
    if (names == document.end() || !names->is_array() || names->empty()) return {};
    return textAt(names->front(), "text");
}

std::vector<AutocompleteItem> suggestionsOf(const ResponseHelper<FhirQueryResponse>& reply, const std::string& kind) {
    std::vector<AutocompleteItem> items;
    if (!reply.isSuccess || !reply.result) return items;
    for (const Json& document : reply.result->data) {
        // Entries that aren't objects are skipped, while an object without a usable name still
        // gets an item, with an empty label. The whole document is kept as the value because
        // recordOf rebuilds the record from it.
        if (!document.is_object()) continue;
        items.push_back({QString::fromStdString(labelOf(document, kind)), QString::fromStdString(document.dump())});
    }
    return items;
}

// Both the parsing and the conversion to R may throw. Either failure is logged and becomes
// nullopt, which the choose methods take as no choice made.
template <class R> std::optional<R> recordOf(const AutocompleteItem& item) {
    try {
        const Json json = parseJsonOrThrow(item.value.toStdString());
        return R::fromJson(json);
    } catch (const std::exception& e) {
        diag::printError(std::string("Appointment request: the chosen suggestion does not read: ") + e.what());
        return std::nullopt;
    }
}

// Id "p1" and 5 March 2024 give "Schedule/p1@2024-03-05"; the time of day is left out.
std::string scheduleReference(const std::string& practitionerId, const DateTime& day) {
    return "Schedule/" + practitionerId + "@" + DateTimeFormatting::toStringFormatted(day, "yyyy-MM-dd");
}

// Without preferences, a logged organization or a text name this gives nullopt, and the booking
// goes on without the value.
std::optional<std::string> loggedOrganizationName() {
    if (!Injector::instance().hasSharedPref()) return std::nullopt;
    const auto organization = sharedPref().getLoggedOrganization();
    if (!organization || !organization->is_object()) return std::nullopt;
    const auto name = organization->find("name");
    if (name == organization->end() || !name->is_string()) return std::nullopt;
    return name->get<std::string>();
}

// An empty message counts as none. The fallback key is returned as it stands, not translated here.
QString messageOr(const std::optional<std::string>& message, const char* key) {
    if (message && !message->empty()) return QString::fromStdString(*message);
    return QString::fromUtf8(key);
}

} // namespace HIS_LOCAL
} // namespace

// base_ and reachable_ are computed from the member fhirLink_, as the parameter of nearly the same
// name has been moved from. This relies on fhirLink_ being declared before them in the class.
FhirAppointmentRequestProvider::FhirAppointmentRequestProvider(FhirPatient patient, std::string fhirLink,
                                                               std::optional<FhirHospital> hospital, QObject* parent)
    : QObject(parent), patient_(std::move(patient)), fhirLink_(std::move(fhirLink)), hospital_(std::move(hospital)),
      base_(fhirHospitalBase(fhirLink_)), reachable_(fhirLinkAskable(fhirLink_)), day_(Clock::now()) {
    if (!reachable_) diag::printError("Appointment request: the hospital's link is not an https address; nothing is sent");
}

Json FhirAppointmentRequestProvider::serviceFilter(const QString& text) {
    Json filter = Json::object();
    filter["name"] = HIS_LOCAL::regexOf(text);
    return filter;
}

// For service "s1" the second condition is {"contained._id": {"$in": ["HealthcareService/s1"]}},
// so a practitioner must match both the typed name and the service.
Json FhirAppointmentRequestProvider::practitionerFilter(const QString& text, const std::string& serviceId) {
    Json filter = Json::object();
    filter["name.text"] = HIS_LOCAL::regexOf(text);
    Json in = Json::object();
    in["$in"] = Json::array({"HealthcareService/" + serviceId});
    filter["contained._id"] = std::move(in);
    return filter;
}

QCoro::Task<std::vector<AutocompleteItem>> FhirAppointmentRequestProvider::searchResources(QString text, std::string kind) {
    // Everything the request needs is read before it goes: the holder may be gone when it answers.
    if (!reachable_) co_return std::vector<AutocompleteItem>();
    Json filter;
    if (kind == kServiceCollection) {
        filter = serviceFilter(text);
    } else if (kind == kPractitionerCollection) {
        // Practitioners are searched within a service, so without a chosen service that has an id
        // the list is empty and no request goes out.
        if (!service_ || !service_->id) co_return std::vector<AutocompleteItem>();
        filter = practitionerFilter(text, *service_->id);
    } else {
        co_return std::vector<AutocompleteItem>();
    }
    // From here on only the reply and the by-value parameter kind are used, both kept in the
    // coroutine's own frame; don't read members after this wait.
    const auto reply = co_await FhirRepoImpl::instance().query(base_, kind, std::move(filter), 10, false);
    co_return HIS_LOCAL::suggestionsOf(reply, kind);
}

void FhirAppointmentRequestProvider::chooseService(const AutocompleteItem& item) {
    if (auto service = HIS_LOCAL::recordOf<FhirHealthCareService>(item)) chooseService(std::move(*service));
}

void FhirAppointmentRequestProvider::chooseService(FhirHealthCareService service) {
    service_ = std::move(service);
    slot_.reset();
    emit changed();
}

void FhirAppointmentRequestProvider::choosePractitioner(const AutocompleteItem& item) {
    if (auto practitioner = HIS_LOCAL::recordOf<FhirPractitioner>(item)) choosePractitioner(std::move(*practitioner));
}

// getSlots starts running at once and goes on after its task is discarded, so practitioner_ must
// be set before the call. It reads the new practitioner up to its first wait.
void FhirAppointmentRequestProvider::choosePractitioner(FhirPractitioner practitioner) {
    practitioner_ = std::move(practitioner);
    slot_.reset();
    (void)getSlots();
    emit changed();
}

// day_ must be stored before getSlots runs, since the schedule reference is built from it during
// the call.
void FhirAppointmentRequestProvider::onSelectedDate(const DateTime& day) {
    day_ = day;
    slot_.reset();
    (void)getSlots();
    emit changed();
}

void FhirAppointmentRequestProvider::tapSlot(const FhirSlot& slot) {
    // The match is exact, so a slot with no status or with "active" in lower case is ignored too.
    if (slot.status != std::optional<std::string>("ACTIVE")) return;
    slot_ = slot;
    emit changed();
}

void FhirAppointmentRequestProvider::setNote(const QString& note) {
    // Equal text emits nothing, so a listener that writes the note back on changed() does not
    // loop.
    if (note == note_) return;
    note_ = note;
    emit changed();
}

void FhirAppointmentRequestProvider::keepChosenSlotIfListed() {
    if (!slot_) return;
    // Slots are matched by id, as a reload brings new objects. An empty list always clears the
    // choice.
    const bool listed = std::any_of(slots_.begin(), slots_.end(), [&](const FhirSlot& s) { return s.id == slot_->id; });
    if (!listed) slot_.reset();
}

QCoro::Task<void> FhirAppointmentRequestProvider::getSlots() {
    if (!practitioner_) co_return;
    // The ticket is taken before the check for a request, so a practitioner without an id also
    // outdates an earlier load, whose late reply would otherwise fill the list with someone else's
    // slots.
    const LoadSlot::Ticket ticket = slotLoad_.begin();
    // The earlier day's or practitioner's chips go at once.
    slots_.clear();
    // slots_ was just emptied, so this always drops the chosen slot. The second call, after the
    // reply, matters only for a slot chosen during the wait.
    keepChosenSlotIfListed();
    slotsLoading_ = reachable_ && practitioner_->id.has_value();
    emit changed();
    if (!slotsLoading_) co_return;
    const std::string reference = HIS_LOCAL::scheduleReference(*practitioner_->id, day_);
    std::vector<FhirSlot> found = co_await FhirRepoImpl::instance().findSlotsSchedules(base_, reference);
    // With an outdated ticket the newer load owns slots_ and slotsLoading_, so this one must leave
    // both alone.
    if (!ticket) co_return;
    slots_ = std::move(found);
    slotsLoading_ = false;
    keepChosenSlotIfListed();
    emit changed();
}

CreateBodyQuickCreate FhirAppointmentRequestProvider::quickCreateBody() const {
    CreateBodyQuickCreate body;
    body.nationalityId = patient_.nationalityId;
    body.firstName = patient_.getFirstName();
    body.lastName = patient_.getLastName();
    body.gender = patient_.gender;
    // Without a birth date the age is sent as 0 and body.birthDate is left unset.
    body.age = patient_.birthDate ? DateTimeFormatting::ageInYears(*patient_.birthDate, Clock::now()) : 0;
    if (patient_.birthDate) body.birthDate = patient_.birthDate->toIsoString();
    body.email = "";
    const std::string phones = patient_.getPhoneNumber();
    // Only the first number is sent: "111,222" gives "111". Without a comma find() returns npos
    // and substr keeps the whole text.
    body.phone = phones.substr(0, phones.find(','));
    body.foreign = patient_.isForeign;
    return body;
}

std::string FhirAppointmentRequestProvider::specialityId() const {
    // The tests run from left to right, so each front() below is reached only when its list has an
    // element.
    if (!service_ || service_->specialty.empty() || service_->specialty.front().coding.empty()) return {};
    return service_->specialty.front().coding.front().code.value_or("");
}

CreateBodyAppointment FhirAppointmentRequestProvider::appointmentBody(
    const std::string& patientId, const std::optional<std::string>& externalHospitalId) const {
    // The arguments go by position and several neighbours are of the same type, so a swapped pair
    // could still compile. slot_ and service_ are tested here because they can change while the
    // booking waits.
    return CreateBodyAppointment(slot_ ? slot_->id : std::nullopt, Clock::now(), false, std::string(), nullptr, patientId,
                                 service_ ? service_->id : std::nullopt, service_ ? service_->baseType : std::nullopt,
                                 specialityId(), note_.toStdString(), externalHospitalId, false);
}

CreateBodyBatchJob FhirAppointmentRequestProvider::batchJobBody() const {
    CreateBodyBatchJob body;
    // This is the id from the FhirPatient given to the constructor, not the one found or created
    // at the other hospital, which goes only into appointmentBody.
    body.patientId = patient_.id;
    body.hospitalId = hospital_ ? hospital_->id : std::nullopt;
    body.patientRd = patient_.nationalityId;
    return body;
}

QCoro::Task<std::optional<std::string>> FhirAppointmentRequestProvider::checkPatientIsExists() {
    if (!reachable_) co_return std::nullopt;
    // The link without its trailing "/": "…/fhir/" asks "…/fhir/Patient/_search".
    std::string link = fhirLink_;
    while (!link.empty() && link.back() == '/') link.pop_back();
    const auto reply =
        co_await FhirRepoImpl::instance().getPatientByNationalityId(link, patient_.nationalityId.value_or(""));
    // No match and a failed lookup look the same to createAppointment, which turns to
    // createPatient in both cases.
    co_return fhirFirstResourceId(reply);
}

QCoro::Task<std::optional<std::string>> FhirAppointmentRequestProvider::createPatient() {
    if (!reachable_) co_return std::nullopt;
    const CreateBodyQuickCreate body = quickCreateBody();
    const auto reply = co_await PatientRepoImpl::instance().publicPatientQuickRegister(base_, body);
    // A successful reply counts only with an id that isn't empty, because the appointment body is
    // built from it.
    if (reply.isSuccess && reply.result && reply.result->id && !reply.result->id->empty()) co_return reply.result->id;
    // A refusal, and an answer without a patient, both stop the booking with the popup.
    Ports::popup().info(HIS_LOCAL::messageOr(reply.isSuccess ? std::nullopt : fhirErrorMessage(reply), "Patient_not_found"));
    co_return std::nullopt;
}

void FhirAppointmentRequestProvider::setLoading(bool on) {
    loading_ = on;
    emit changed();
}

QCoro::Task<void> FhirAppointmentRequestProvider::createAppointment() {
    // No wait lies between this test and setLoading(true) on the path that books, so a second tap
    // can't start a second booking.
    if (loading_) co_return;
    if (!view_ || !view_->validateForm()) co_return;
    if (!slot_ || !reachable_) {
        // A missing slot takes precedence: the "Error" key shows only when a slot is chosen but
        // the link can't be asked.
        const QString key = slot_ ? QStringLiteral("Error") : QStringLiteral("Please_select_time_slot");
        co_await Ports::popup().error(key);
        co_return;
    }
    // booking_ is separate from slotLoad_, so a slot reload during the booking does not outdate
    // this ticket.
    const LoadSlot::Ticket ticket = booking_.begin();
    setLoading(true);
    const std::optional<std::string> organization = HIS_LOCAL::loggedOrganizationName();
    std::optional<std::string> patientId = co_await checkPatientIsExists();
    if (!ticket) co_return;
    if (!patientId) {
        patientId = co_await createPatient();
        if (!ticket) co_return;
    }
    // createPatient has already shown its popup, so only the loading state is left to undo.
    if (!patientId) {
        setLoading(false);
        co_return;
    }
    const CreateBodyAppointment body = appointmentBody(*patientId, organization);
    const auto reply = co_await AppointmentRepoImpl::instance().createPublicAppointment(base_, body);
    if (!ticket) co_return;
    if (reply.isSuccess) {
        // loading_ stays on along this path, which keeps createAppointment from starting again
        // while the batch job is awaited.
        co_await onCreateAppointment(ticket);
        co_return;
    }
    const QString message = HIS_LOCAL::messageOr(fhirErrorMessage(reply), "Error");
    // Loading ends before the popup is awaited, so no member is touched after that last wait.
    setLoading(false);
    co_await Ports::popup().error(message);
}

// The ticket comes by value, so it lives in this coroutine's frame across the wait. The batch job
// call is not given base_, unlike the requests to the other hospital.
QCoro::Task<void> FhirAppointmentRequestProvider::onCreateAppointment(LoadSlot::Ticket ticket) {
    const CreateBodyBatchJob body = batchJobBody();
    const auto reply = co_await FhirRepoImpl::createBatchJob(body);
    // The appointment is made whatever the batch job answered.
    if (!reply.isSuccess) Notifier::warning(translate("Failed to create batch job"));
    Notifier::info(QStringLiteral("Appointment created successfully"));
    // The notices above need no member and appear even when the ticket has lapsed; view_ may be
    // read only while it still holds.
    if (!ticket) co_return;
    if (view_) view_->closeDrawer();
}

} // namespace his

#include "moc_fhir_appointment_request.cpp"
