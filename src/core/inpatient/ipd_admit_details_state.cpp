/*
 * Holds the state behind the form that admits a patient to a bed: one map of patient values, one
 * of detail values, and the admission request they concern. The inputs seed both maps; a request
 * picked in the patient values replaces the current one, and its admission date is copied into the
 * details. Suggestions come from two searches in a row, first patients, then their open requests.
 * Saving checks the request, the room and the details in that order, then sends one order built
 * from the details, the request and the logged-in practitioner's id. Changes are announced by
 * signals, and the view may be absent.
 */
#include "core/inpatient/ipd_admit_details_state.h"

#include <exception>
#include <utility>

#include <QPointer>

#include "core/app/workstation_helpers.h"
#include "core/base/json_parse.h"
#include "core/base/list_response.h"
#include "core/base/notifier.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/reply_message.h"
#include "core/orders/elastic_repo.h"
#include "core/orders/order_bodies.h"
#include "core/patient/patient.h"
#include "core/reception/visit_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A missing map, a value that is no object and an absent key all give null, so callers can pass
// the result straight to textOf.
Json memberOf(const FormValues& values, const char* map, const char* key) {
    const FormValue* value = values.find(map);
    if (!value || !value->json().is_object()) return Json();
    const auto it = value->json().find(key);
    return it == value->json().end() ? Json() : *it;
}

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// An empty object counts as nothing picked, so a bed of {} is still reported as missing.
bool holdsMap(const FormValues& values, const char* key) {
    const FormValue* value = values.find(key);
    return value && value->json().is_object() && !value->json().empty();
}

// A date is refused before its JSON is looked at. A number counts as text, even 0; an empty string
// does not.
bool holdsText(const FormValues& values, const char* key) {
    const FormValue* value = values.find(key);
    if (!value || value->isDateTime()) return false;
    const Json& json = value->json();
    return (json.is_string() && !json.get_ref<const std::string&>().empty()) || json.is_number();
}

// The request a picked suggestion stored; none for anything that does not read as one.
std::optional<AdmissionQueue> requestOf(const FormValues& values) {
    const FormValue* value = values.find("ipdQueue");
    if (!value || !value->json().is_object()) return std::nullopt;
    try {
        return AdmissionQueue::fromJson(value->json());
    } catch (const std::exception&) {
        // A record that fails to parse counts as no pick, so the exception never leaves
        // setPatientValues.
        return std::nullopt;
    }
}

// The request is stored as JSON under the key that requestOf reads back, so a given request and a
// picked one have the same form.
FormValues patientSeed(const IPDAdmitDetailsInputs& inputs) {
    FormValues values;
    values.set("ipdQueue", inputs.ipdQueue ? inputs.ipdQueue->toJson() : Json());
    return values;
}

// The start date is the moment the form was shown, while the admission date and notes come from
// the request and stay empty without one.
FormValues detailsSeed(const IPDAdmitDetailsInputs& inputs, const DateTime& shownAt) {
    FormValues values;
    values.set("baseType", inputs.baseType);
    const AdmissionQueue* request = inputs.ipdQueue ? &*inputs.ipdQueue : nullptr;
    values.set("notes", request && request->note ? Json(*request->note) : Json());
    values.set("admissionDate", request && request->admissionDate ? FormValue(*request->admissionDate) : FormValue());
    values.set("startDate", FormValue(shownAt));
    values.set("bed", inputs.bed.is_object() ? inputs.bed : Json());
    values.set("locationService", inputs.locationService.is_object() ? inputs.locationService : Json());
    return values;
}

// The terms of one group must hold together; patientSearch lists several groups as alternatives.
BaseFilter::Group activeLike(const char* key, const std::string& text) {
    return {BaseFilterMapRequest(key, "LI", Json(text)), BaseFilterMapRequest("status", "EQ", Json("ACTIVE"))};
}

// Patients without an id are dropped, since the request search matches on ids alone.
std::vector<std::string> idsOf(const std::vector<Patient>& patients) {
    std::vector<std::string> ids;
    for (const Patient& patient : patients)
        if (patient.id && !patient.id->empty()) ids.push_back(*patient.id);
    return ids;
}

// Each item pairs the patient's full name with the whole request as JSON text, so a pick carries
// the record and needs no further fetch. Two requests of one patient show the same name; a request
// without a patient shows an empty one.
std::vector<AutocompleteItem> suggestionsOf(const std::vector<AdmissionQueue>& requests) {
    std::vector<AutocompleteItem> items;
    for (const AdmissionQueue& request : requests) {
        const std::string name = request.patient ? request.patient->fullName() : std::string();
        items.push_back({QString::fromStdString(name), QString::fromStdString(request.toJson().dump())});
    }
    return items;
}

QStringList requiredMessages(const std::vector<const char*>& labelKeys) {
    QStringList messages;
    for (const char* key : labelKeys) messages << translate(key) + QLatin1Char(' ') + translate("isRequired");
    return messages;
}

// None means either no request or a request without an id, which is why setPatientValues compares
// presence as well.
std::optional<std::string> idOf(const std::optional<AdmissionQueue>& request) {
    return request ? request->id : std::nullopt;
}

template <class R> std::optional<R> recordAt(const Json& arguments, const char* key) {
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_object()) return std::nullopt;
    try {
        return R::fromJson(*it);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> textAt(const Json& arguments, const char* key) {
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

Json mapAt(const Json& arguments, const char* key) {
    const auto it = arguments.find(key);
    return it != arguments.end() && it->is_object() ? *it : Json();
}

} // namespace HIS_LOCAL
} // namespace

// Each field falls back separately, so an unreadable request does not lose the bed or the room.
IPDAdmitDetailsInputs IPDAdmitDetailsInputs::read(const Json& arguments) {
    IPDAdmitDetailsInputs inputs;
    if (!arguments.is_object()) return inputs;
    inputs.ipdQueue = HIS_LOCAL::recordAt<AdmissionQueue>(arguments, "ipdQueue");
    // Only an absent or non-text value becomes "IPD"; an empty string is kept as it is.
    inputs.baseType = HIS_LOCAL::textAt(arguments, "baseType").value_or("IPD");
    inputs.bed = HIS_LOCAL::mapAt(arguments, "bed");
    inputs.locationService = HIS_LOCAL::mapAt(arguments, "locationService");
    inputs.queueLocationId = HIS_LOCAL::textAt(arguments, "queueLocationId");
    return inputs;
}

// The counterpart of read(): an absent request or queue location is written as null, which read()
// turns back into none.
Json IPDAdmitDetailsInputs::write() const {
    Json out = Json::object();
    out["ipdQueue"] = ipdQueue ? ipdQueue->toJson() : Json();
    out["baseType"] = baseType;
    out["bed"] = bed;
    out["locationService"] = locationService;
    out["queueLocationId"] = queueLocationId ? Json(*queueLocationId) : Json();
    return out;
}

// The request and both seeds are taken from inputs_, not from the moved parameter, so inputs_ must
// stay declared before them in the class.
IPDAdmitDetailsState::IPDAdmitDetailsState(IPDAdmitDetailsInputs inputs, DateTime shownAt, IPDAdmitDetailsView* view,
                                           QObject* parent)
    : QObject(parent),
      inputs_(std::move(inputs)),
      view_(view),
      admissionQueue_(inputs_.ipdQueue),
      requestedBy_(Helper::loggedInPractitionerId()),
      patientValues_(HIS_LOCAL::patientSeed(inputs_)),
      detailsValues_(HIS_LOCAL::detailsSeed(inputs_, shownAt)) {}

std::string IPDAdmitDetailsState::roomLocationId() const {
    return HIS_LOCAL::textOf(HIS_LOCAL::memberOf(detailsValues_, "locationService", "locationId"));
}

std::string IPDAdmitDetailsState::roomSpecialityId() const {
    return HIS_LOCAL::textOf(HIS_LOCAL::memberOf(detailsValues_, "locationService", "specialityId"));
}

std::optional<std::string> IPDAdmitDetailsState::requestLocationId() const {
    if (!admissionQueue_ || !admissionQueue_->location) return std::nullopt;
    return admissionQueue_->location->id;
}

void IPDAdmitDetailsState::setPatientValues(FormValues values) {
    patientValues_ = std::move(values);
    if (!requestGiven()) {
        std::optional<AdmissionQueue> picked = HIS_LOCAL::requestOf(patientValues_);
        // Only a change of presence or id counts as a new pick. Setting request "A" again keeps an
        // admission date edited in the details; going from "A" to "B", or clearing the pick,
        // overwrites it.
        if (picked.has_value() != admissionQueue_.has_value() || HIS_LOCAL::idOf(picked) != HIS_LOCAL::idOf(admissionQueue_)) {
            admissionQueue_ = std::move(picked);
            detailsValues_.set("admissionDate", admissionQueue_ && admissionQueue_->admissionDate
                                                    ? FormValue(*admissionQueue_->admissionDate)
                                                    : FormValue());
            // Sent once the request and the admission date are both in place, so listeners read a
            // matching pair.
            emit requestChanged();
        }
    }
    emit changed();
}

// Replaces the whole map without merging: a key missing from the new values, such as the room, is
// gone afterwards.
void IPDAdmitDetailsState::setDetailsValues(FormValues values) {
    detailsValues_ = std::move(values);
    emit changed();
}

BaseFilter IPDAdmitDetailsState::patientSearch(const QString& text) {
    const std::string typed = text.toLower().toStdString();
    BaseFilter filter;
    filter.setRange(kSearchCount, 0);
    // Each alternative holds the active-status term: alone, it would match every active patient.
    filter.filter = {HIS_LOCAL::activeLike("fullName", typed), HIS_LOCAL::activeLike("code", typed),
                     HIS_LOCAL::activeLike("nationalityId", typed)};
    return filter;
}

BaseFilter IPDAdmitDetailsState::requestSearch(const std::vector<std::string>& patientIds,
                                               const std::optional<std::string>& locationId) {
    BaseFilter filter;
    filter.setRange(kSearchCount, 0);
    filter.setFilterAnd("patientId", "EQ", Json(patientIds));
    filter.setFilterAnd("status", "EQ", Json("REQUESTED"));
    // Without a queue location, requests for all locations are found.
    if (locationId && !locationId->empty()) filter.setFilterAnd("locationId", "EQ", Json(*locationId));
    return filter;
}

// A failed search and one without matches both give an empty list, with no message. The text is
// taken by value because the coroutine outlives the caller's argument.
QCoro::Task<std::vector<AutocompleteItem>> IPDAdmitDetailsState::searchAdmissionQueue(QString text) {
    const BaseFilter patients = patientSearch(text);
    const ResponseHelper<ListResponse<Patient>> found = co_await ElasticRepoImpl::searchPatient(patients);
    if (!found.isSuccess || !found.result) co_return std::vector<AutocompleteItem>();
    const std::vector<std::string> ids = HIS_LOCAL::idsOf(found.result->data);
    // Without ids there is nothing to match requests against, so the second search is skipped.
    if (ids.empty()) co_return std::vector<AutocompleteItem>();
    const BaseFilter requests = requestSearch(ids, inputs_.queueLocationId);
    const ResponseHelper<ListResponse<AdmissionQueue>> reply =
        co_await IpdRepoImpl::instance().searchAdmissionQueue(requests);
    if (!reply.isSuccess || !reply.result) co_return std::vector<AutocompleteItem>();
    co_return HIS_LOCAL::suggestionsOf(reply.result->data);
}

// Without a request an empty one is used; save() turns that case away before it builds the body.
AdmitOrderBuilder IPDAdmitDetailsState::order() const {
    return AdmitOrderBuilder{detailsValues_, admissionQueue_.value_or(AdmissionQueue()), requestedBy_};
}

// Returns label keys, which requiredMessages translates. The room is not among them because save()
// checks it earlier, with its own message; the length of stay is asked only when asksLos() holds.
std::vector<const char*> IPDAdmitDetailsState::missingDetails() const {
    std::vector<const char*> keys;
    if (!HIS_LOCAL::holdsMap(detailsValues_, "bed")) keys.push_back("Bed");
    if (!HIS_LOCAL::holdsText(detailsValues_, "practitionerId")) keys.push_back("Doctor");
    if (!AdmitOrderBuilder::startOf(detailsValues_)) keys.push_back("Start_date");
    if (asksLos() && !AdmitOrderBuilder::losOf(detailsValues_)) keys.push_back("LOS");
    return keys;
}

QCoro::Task<bool> IPDAdmitDetailsState::save() {
    // A second call during a running save ends at once without a message, so the order is not sent
    // twice.
    if (isSaving_) co_return false;
    if (!admissionQueue_ || !admissionQueue_->patientId || admissionQueue_->patientId->empty()) {
        Notifier::error(translate("Please select a patient"));
        co_return false;
    }
    if (!HIS_LOCAL::holdsMap(detailsValues_, "locationService")) {
        Notifier::error(translate("Please select a room"));
        co_return false;
    }
    // Without a view there are no section messages, and missingDetails() alone decides.
    QStringList messages = view_ ? view_->validateSections() : QStringList();
    // A field whose text was typed but whose record was never picked passes its section's check.
    if (messages.isEmpty()) messages = HIS_LOCAL::requiredMessages(missingDetails());
    if (!messages.isEmpty()) {
        Notifier::error(translate("Required"), messages);
        co_return false;
    }
    // Built before the wait, so edits made while the request runs do not reach the order being
    // sent.
    const CreateBodyMultipleOrder body = order().body();
    const LoadSlot::Ticket ticket = saving_.begin();
    isSaving_ = true;
    emit changed();
    const ResponseHelper<NoResult> reply = co_await VisitRepoImpl::complete(body);
    // When the ticket no longer holds, no member, message or view is touched; the caller still
    // learns the outcome.
    if (!ticket) co_return reply.isSuccess;
    // Cleared before either outcome is announced, so listeners of changed() see the save as ended
    // and a failed one can be repeated.
    isSaving_ = false;
    if (!reply.isSuccess) {
        Notifier::error(replyMessageOr(reply, translate("Error")));
        emit changed();
        co_return false;
    }
    Notifier::success(translate("Successfully"));
    emit changed();
    // The view is tested again because the wait lies between this and the first test. Closing
    // comes last, after which no member is read.
    if (view_) view_->closeSaved();
    co_return true;
}

} // namespace his

#include "moc_ipd_admit_details_state.cpp"
