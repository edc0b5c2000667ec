/*
 * Loads the documents that belong to a shown record and keeps them for its view. A setter with a
 * new id cancels the running fetch, drops the old results and emits changed; the caller then has
 * to run init, which takes a ticket, queries the local store and tests the ticket again before it
 * writes anything. The linked-page classes share that path and differ in how readPage turns the
 * page into records. The vital-sign class runs one search per collection into a shared map, from
 * which getValue picks the latest document and formats it.
 */
#include "core/fhir/fhir_detail_holders.h"

#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/fhir/fhir_date_time.h"
#include "core/fhir/fhir_repo.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The result has one key, for example {"encounter.reference": "Encounter/42"}.
Json referenceQuery(const char* key, const std::string& reference) {
    Json query = Json::object();
    query[key] = reference;
    return query;
}

// A text as it stands, a number in its plain form, "" for a missing or null value.
std::string partText(const Json& document, const char* object, const char* key) {
    const auto part = document.find(object);
    if (part == document.end() || !part->is_object()) return {};
    const auto value = part->find(key);
    if (value == part->end() || value->is_null()) return {};
    return value->is_string() ? value->get<std::string>() : textForm(*value);
}

bool hasObject(const Json& document, const char* key) {
    const auto part = document.find(key);
    return part != document.end() && part->is_object();
}

// A missing, non-text or unreadable date all give nothing, which lets latestDocument fall back to
// another key.
std::optional<DateTime> dateAt(const Json& document, const char* key) {
    const auto value = document.find(key);
    if (value == document.end() || !value->is_string()) return std::nullopt;
    return FhirDateTime::parse(value->get_ref<const std::string&>());
}

// The page's documents that read as R, in page order; one that does not is left out with a line.
template <class R> std::vector<R> readDocuments(const FhirQueryResponse& page, const char* what) {
    std::vector<R> out;
    for (std::size_t i = 0; i < page.data.size(); ++i) {
        // The try stands inside the loop so that a throwing document costs just itself; the logged
        // index is its place in the page, counted from 0.
        try {
            out.push_back(R::fromJson(page.data[i]));
        } catch (const std::exception& e) {
            diag::printError(std::string(what) + " document " + std::to_string(i) + " left out: " + e.what());
        }
    }
    return out;
}

// The pressures of an R4 vital-signs observation, which sends them as components coded with the
// LOINC codes of the systolic and the diastolic pressure: {"systolic": its valueQuantity, ...}.
Json pressureComponents(const Json& document) {
    Json parts = Json::object();
    const auto components = document.find("component");
    if (components == document.end() || !components->is_array()) return parts;
    for (const Json& component : *components) {
        // Both keys are proven to hold objects here, because the code below reads them by key
        // without a further test.
        if (!component.is_object() || !hasObject(component, "valueQuantity") || !hasObject(component, "code")) continue;
        const Json& code = component["code"];
        const auto codings = code.find("coding");
        if (codings == code.end() || !codings->is_array()) continue;
        for (const Json& coding : *codings) {
            const auto value = coding.is_object() ? coding.find("code") : coding.end();
            if (value == coding.end() || !value->is_string()) continue;
            const char* part = *value == "8480-6" ? "systolic" : *value == "8462-4" ? "diastolic" : nullptr;
            // The first component with a given code wins; a later one with the same code is
            // ignored.
            if (part && !parts.contains(part)) parts[part] = component["valueQuantity"];
        }
    }
    return parts;
}

// Strips the blanks that valueText's fixed joins leave when a part is missing: "70.5 " becomes
// "70.5" and " kg" becomes "kg".
std::string withoutOuterBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

} // namespace HIS_LOCAL
} // namespace

// ---- documents pointing at a record

Json FhirLinkedPageProvider::queryOf(const Link& link, const std::string& id) {
    return HIS_LOCAL::referenceQuery(link.referenceKey, std::string(link.referencePrefix) + id);
}

FhirLinkedPageProvider::FhirLinkedPageProvider(Link link, std::optional<std::string> recordId, QObject* parent)
    : QObject(parent), link_(link), recordId_(std::move(recordId)) {}

// Emits nothing itself: the caller stores its new record first and then emits changed, so
// listeners do not see the new id beside the old record.
bool FhirLinkedPageProvider::retarget(const std::optional<std::string>& recordId) {
    if (recordId == recordId_) return false;
    recordId_ = recordId;
    fetch_.cancel();
    hasPage_ = false;
    loading_ = true;
    clearPage();
    return true;
}

QCoro::Task<void> FhirLinkedPageProvider::init() {
    const LoadSlot::Ticket ticket = fetch_.begin();
    // Without an id there is nothing to wait for, so loading ends at once and the view is told.
    if (!recordId_ || recordId_->empty()) {
        loading_ = false;
        emit changed();
        co_return;
    }
    const ResponseHelper<FhirQueryResponse> reply = co_await FhirRepoImpl::instance().query(
        std::string(kFhirLocalStore), std::string(link_.collection), queryOf(link_, *recordId_), kCount);
    // The record may have changed while the query was out, so the ticket is tested before any
    // member is written.
    if (!ticket) co_return;
    // A failed query leaves hasPage_ as it was but still ends loading below, so on a first load a
    // view can tell a failure from an empty page.
    if (reply.isSuccess && reply.result) {
        hasPage_ = true;
        readPage(*reply.result);
    }
    loading_ = false;
    emit changed();
}

// The base is initialised before encounter_, so the id is copied out before the encounter is
// moved.
FhirEncounterDetailsProvider::FhirEncounterDetailsProvider(FhirEncounter encounter, QObject* parent)
    : FhirLinkedPageProvider(kLink, encounter.id, parent), encounter_(std::move(encounter)) {}

bool FhirEncounterDetailsProvider::setRecord(FhirEncounter encounter) {
    // The id alone is compared: an encounter with the same id but other contents is not taken
    // over.
    if (!retarget(encounter.id)) return false;
    encounter_ = std::move(encounter);
    emit changed();
    return true;
}

void FhirEncounterDetailsProvider::readPage(const FhirQueryResponse& page) {
    // The list is replaced, not extended, so a repeated init does not double the entries.
    serviceRequests_ = HIS_LOCAL::readDocuments<FhirServiceRequest>(page, "Service request");
}

FhirAppointmentDetailsProvider::FhirAppointmentDetailsProvider(FhirAppointment appointment, QObject* parent)
    : FhirLinkedPageProvider(kLink, appointment.id, parent), appointment_(std::move(appointment)) {}

bool FhirAppointmentDetailsProvider::setRecord(FhirAppointment appointment) {
    // Must run before the move below, since it still reads the appointment's id.
    if (!retarget(appointment.id)) return false;
    appointment_ = std::move(appointment);
    emit changed();
    return true;
}

void FhirAppointmentDetailsProvider::readPage(const FhirQueryResponse& page) {
    responses_ = HIS_LOCAL::readDocuments<LcMapData>(page, "Appointment response");
}

// ---- vital signs

FhirPatientVitalSignProvider::FhirPatientVitalSignProvider(std::optional<std::string> encounterId,
                                                           std::optional<FhirReference> subject, QObject* parent)
    : QObject(parent), encounterId_(std::move(encounterId)), subject_(std::move(subject)) {}

bool FhirPatientVitalSignProvider::setEncounter(std::optional<std::string> encounterId,
                                                std::optional<FhirReference> subject) {
    // Here too the encounter id alone decides; a new subject with the same id is not stored.
    if (encounterId == encounterId_) return false;
    encounterId_ = std::move(encounterId);
    subject_ = std::move(subject);
    fetch_.cancel();
    measured_.clear();
    emit changed();
    return true;
}

QCoro::Task<void> FhirPatientVitalSignProvider::init() {
    const LoadSlot::Ticket ticket = fetch_.begin();
    if (!encounterId_ || encounterId_->empty()) co_return;
    std::vector<QCoro::Task<void>> searches;
    searches.reserve(kSigns.size());
    // A QCoro task starts running when it is called, so this loop sends every query before the
    // next one waits for the first reply. Awaiting inside this loop would run them one after
    // another.
    for (const Sign& sign : kSigns) searches.push_back(search(ticket, std::string(sign.collection)));
    for (auto& running : searches) co_await std::move(running);
    if (!ticket) co_return;
    emit changed();
}

// Both parameters are taken by value because the coroutine outlives the caller's temporary string.
// init has already checked that encounterId_ is set.
QCoro::Task<void> FhirPatientVitalSignProvider::search(LoadSlot::Ticket ticket, std::string collection) {
    Json query = HIS_LOCAL::referenceQuery("encounter.reference", "Encounter/" + *encounterId_);
    const ResponseHelper<FhirQueryResponse> reply = co_await FhirRepoImpl::instance().query(
        std::string(kFhirLocalStore), collection, std::move(query), FhirLinkedPageProvider::kCount);
    if (!ticket) co_return;
    if (!reply.isSuccess || !reply.result || reply.result->data.empty()) co_return;
    // Each search writes under its own collection, so the replies may arrive in any order.
    measured_[collection] = reply.result->data;
}

std::string FhirPatientVitalSignProvider::getValue(const std::string& collection) const {
    const auto found = measured_.find(collection);
    if (found == measured_.end()) return {};
    const Json* document = latestDocument(found->second);
    return document ? valueText(collection, *document) : std::string();
}

std::optional<std::string> FhirPatientVitalSignProvider::patientId() const {
    if (!subject_ || !subject_->reference) return std::nullopt;
    const std::string& reference = *subject_->reference;
    const auto first = reference.find('/');
    if (first == std::string::npos) return std::nullopt;
    // "Patient/12/_history/3" has slashes at 7 and 10, so two characters from position 8 are
    // taken: "12". Two adjacent slashes give an empty id and thus nothing.
    const auto second = reference.find('/', first + 1);
    std::string id = reference.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (id.empty()) return std::nullopt;
    return id;
}

// The result points into the given list and is valid as long as that list is unchanged. Entries
// that are not objects are skipped, so a list of nothing else also gives null.
const Json* FhirPatientVitalSignProvider::latestDocument(const std::vector<Json>& documents) {
    const Json* latest = nullptr;
    std::optional<DateTime> latestAt;
    for (const Json& document : documents) {
        if (!document.is_object()) continue;
        std::optional<DateTime> at = HIS_LOCAL::dateAt(document, "effectiveDateTime");
        if (!at) at = HIS_LOCAL::dateAt(document, "issued");
        if (!latest) {
            latest = &document;
            latestAt = at;
        } else if (at && (!latestAt || *at > *latestAt)) {
            latest = &document;
            latestAt = at;
        }
    }
    return latest;
}

std::string FhirPatientVitalSignProvider::valueText(const std::string& collection, const Json& document) {
    if (!document.is_object()) return {};
    if (collection == "blood_pressure") {
        const bool ownParts = HIS_LOCAL::hasObject(document, "systolic") || HIS_LOCAL::hasObject(document, "diastolic");
        const Json parts = ownParts ? Json() : HIS_LOCAL::pressureComponents(document);
        // Refers to one of two named objects without copying; parts has to be a local that lives
        // until the text is built.
        const Json& measured = ownParts ? document : parts;
        // With neither pressure present the result is empty rather than a lone "/".
        if (!HIS_LOCAL::hasObject(measured, "systolic") && !HIS_LOCAL::hasObject(measured, "diastolic")) return {};
        // The unit comes from the systolic part: without a diastolic value the text is "120/
        // mmHg", without a systolic part it is "/80".
        return HIS_LOCAL::withoutOuterBlanks(HIS_LOCAL::partText(measured, "systolic", "value") + "/" +
                                                HIS_LOCAL::partText(measured, "diastolic", "value") + " " +
                                                HIS_LOCAL::partText(measured, "systolic", "unit"));
    }
    if (!HIS_LOCAL::hasObject(document, "valueQuantity")) return {};
    return HIS_LOCAL::withoutOuterBlanks(HIS_LOCAL::partText(document, "valueQuantity", "value") + " " +
                                            HIS_LOCAL::partText(document, "valueQuantity", "unit"));
}

} // namespace his

#include "moc_fhir_detail_holders.cpp"
