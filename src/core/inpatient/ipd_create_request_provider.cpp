/*
 * Fills and submits the form for an admission request, either a new one or an edit of one given at
 * opening. Initialisation first finds the requester and a default ward for a new request, then
 * starts two side loads and writes the starting values. Form edits, diagnosis picks and the loaded
 * progress note all land in the same value map, from which the request body is built at save time.
 * Because the note can arrive before or after the starting values, a flag and a presence check
 * decide which text stays. Saving is refused until initialisation has finished.
 */
#include "core/inpatient/ipd_create_request_provider.h"

#include <exception>
#include <utility>

#include <QPointer>
#include <QString>

#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/base/notifier.h"
#include "core/directory/directory_endpoints.h"
#include "core/inpatient/ipd_repo.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his {

namespace K = AdmissionRequestKeys;

// Keeps a picked record's display name next to its id: the id sits under the key itself, the name
// under the key with "|LABEL" appended.
std::string AdmissionRequestKeys::labelOf(const std::string& key) { return key + "|LABEL"; }

namespace {
namespace HIS_LOCAL {

std::string upper(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

// "yyyy-MM-dd HH:mm".
std::string minutesText(const DateTime& at) { return at.toPlainString().substr(0, 16); }

// A text value, none for an empty one.
std::optional<std::string> present(std::string text) {
    // body() uses this to send an untouched or cleared field as absent rather than as an empty
    // string.
    if (text.empty()) return std::nullopt;
    return text;
}

// Treats a missing text and an empty one alike, so callers test a single case.
std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty() ? text : std::nullopt;
}

// A date-time value, or its text read back.
std::optional<DateTime> dateTimeOf(const FormValue* value) {
    // Both forms occur: initValues stores the requested date as text and the admission date as a
    // date-time. A null value or other JSON gives none.
    if (!value) return std::nullopt;
    if (value->isDateTime()) return value->dateTime();
    const Json& j = value->json();
    if (!j.is_string()) return std::nullopt;
    return DateTime::parseIso(j.get_ref<const std::string&>());
}

// One record from page 0 is enough, since searchWard uses just the first match.
BaseFilter firstWardOf(const std::string& baseType) {
    BaseFilter filter;
    filter.setFilterAnd("baseType", "EQ", Json(baseType));
    filter.setRange(1, 0);
    return filter;
}

// The lines of a progress note joined with "\n"; none when "note" is no list.
std::optional<std::string> noteLines(const Json& data) {
    // An empty list gives an empty text, not none, so it still counts as a note that was found.
    if (!data.is_object()) return std::nullopt;
    const auto note = data.find("note");
    if (note == data.end() || !note->is_array()) return std::nullopt;
    std::string joined;
    // A flag marks the first line instead of testing whether the text is empty, so a blank first
    // line keeps its break: "" and "a" give "\na".
    bool first = true;
    for (const Json& line : *note) {
        if (!first) joined += '\n';
        first = false;
        joined += line.is_string() ? line.get<std::string>() : textForm(line);
    }
    return joined;
}

// Maps the flag shared by onChooseDiagnose and toggleDiagnose to the value key, so both act on the
// same field.
const char* pickerKey(bool accompanying) { return accompanying ? K::accompanyingDiagnosis : K::complicationDiagnosis; }

} // namespace HIS_LOCAL
} // namespace

IPDCreateRequestProvider::IPDCreateRequestProvider(IPDCreateRequestInputs inputs, VisitMainDataSource visitMainData,
                                                   IPDCreateRequestView* view, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), visitMainData_(std::move(visitMainData)), view_(view) {
    // A stored extra diagnosis shows its picker open.
    if (inputs_.request) {
        // An empty stored code counts as no diagnosis, and its picker stays closed.
        showAccompanying_ = HIS_LOCAL::nonEmpty(inputs_.request->accompanyingDiagnosisIcd10).has_value();
        showComplication_ = HIS_LOCAL::nonEmpty(inputs_.request->diagnosisOfComplicationsIcd10).has_value();
    }
    // Not awaited: each step checks its ticket after its reply.
    (void)init();
}

// The list is built once, on the first call. Its values are upper-case, the form to which
// initValues and body() bring the priority.
const std::vector<DropdownItem>& IPDCreateRequestProvider::priorityOptions() {
    static const std::vector<DropdownItem> options{
        {translate("Routine"), QStringLiteral("ROUTINE")},
        {translate("Emergency"), QStringLiteral("EMERGENCY")},
        {translate("ASAP"), QStringLiteral("ASAP")},
        {translate("Urgent"), QStringLiteral("URGENT")},
    };
    return options;
}

// Gives "" for a missing or null value, so callers need no null test. JSON strings come back
// without quotes; other JSON goes through textForm.
std::string IPDCreateRequestProvider::text(const std::string& key) const {
    const FormValue* value = values_.find(key);
    if (!value || value->isNull()) return {};
    if (value->isDateTime()) return value->dateTime().toPlainString();
    const Json& j = value->json();
    return j.is_string() ? j.get<std::string>() : textForm(j);
}

// For an edited request nothing is awaited here, so the values are in place before the constructor
// returns. For a new one the ward is awaited first, because initValues reads defaultWard_ only
// once.
QCoro::Task<void> IPDCreateRequestProvider::init() {
    QPointer<IPDCreateRequestProvider> self(this);
    if (!inputs_.request) {
        getLoggedUser();
        co_await searchWard();
        // The provider may be destroyed during the wait; the QPointer is then null and no member
        // may be touched.
        if (!self) co_return;
    }
    (void)getLocation();
    (void)getDiagnose();
    initValues();
    // Cleared after the values are set, since save() refuses while this flag is on.
    isLoading_ = false;
    emit changed();
}

// Replaces the given practitioner with the stored login, but only when a login object exists;
// otherwise the given one stays. An id or name that is not a string is left unset, and initValues
// then tries the name made of its parts.
void IPDCreateRequestProvider::getLoggedUser() {
    if (!Injector::instance().hasSharedPref()) return;
    const std::optional<Json> user = sharedPref().getLoggedInUser();
    if (!user || !user->is_object()) return;
    Practitioner practitioner;
    if (const auto id = user->find("practitionerId"); id != user->end() && id->is_string()) practitioner.id = id->get<std::string>();
    if (const auto name = user->find("name"); name != user->end() && name->is_string()) practitioner.fullNAME = name->get<std::string>();
    inputs_.practitioner = std::move(practitioner);
    emit changed();
}

// An edited request has its own ward, and for base type "IPD" no default is looked up, so the ward
// field of a new one starts empty. A failed or empty search also leaves it without a default.
QCoro::Task<void> IPDCreateRequestProvider::searchWard() {
    if (inputs_.request || inputs_.baseType == "IPD") co_return;
    const LoadSlot::Ticket ticket = ward_.begin();
    const BaseFilter filter = HIS_LOCAL::firstWardOf(inputs_.baseType);
    const auto found = co_await guardedReply(PmsApi::searchLocation(filter));
    if (!ticket) co_return;
    if (found.isSuccess && found.result && !found.result->data.empty()) defaultWard_ = found.result->data.front();
    emit changed();
}

// Loads the location the request comes from, which body() needs for its organizationId. Until it
// arrives, or if it fails, the body carries no organization.
QCoro::Task<void> IPDCreateRequestProvider::getLocation() {
    const std::string id = inputs_.fromLocationId.value_or("");
    if (id.empty()) co_return;
    const LoadSlot::Ticket ticket = location_.begin();
    const auto found = co_await guardedReply(PmsApi::getLocation(id));
    if (!ticket) co_return;
    if (!found.isSuccess || !found.result) co_return;
    fromLocation_ = found.result;
    emit changed();
}

// Prefills the note from the visit's data through the function handed to the constructor. Without
// a visit id or that function nothing is loaded.
QCoro::Task<void> IPDCreateRequestProvider::getDiagnose() {
    const std::string visitId = inputs_.visitId.value_or("");
    if (visitId.empty() || !visitMainData_) co_return;
    const LoadSlot::Ticket ticket = diagnose_.begin();
    const std::string patientId = inputs_.patient ? inputs_.patient->id.value_or("") : std::string();
    Json data;
    // This call is not wrapped in guardedReply, so its exceptions are caught here. A failure
    // becomes null JSON, which noteLines reads as no note.
    try {
        data = co_await visitMainData_(patientId, visitId);
    } catch (const std::exception&) {
        data = Json();
    }
    if (!ticket) co_return;
    const std::optional<std::string> lines = HIS_LOCAL::noteLines(data);
    // What the user typed meanwhile stays.
    if (!lines || noteTyped_) co_return;
    values_.set(K::note, *lines);
    // Names the key filled from here, as this value did not come in through onChangedValues.
    emit valueFilled(K::note);
    emit changed();
}

void IPDCreateRequestProvider::initValues() {
    const DateTime now = Clock::now();
    const Practitioner* requester = inputs_.practitioner ? &*inputs_.practitioner : nullptr;
    // The name as the server wrote it, else as made of its parts.
    std::string requesterName = requester ? requester->fullNAME.value_or("") : std::string();
    if (requesterName.empty() && requester) requesterName = requester->fullName();
    // Edit and create differ in their sources: an edit copies the stored request, a new one takes
    // the current time, the login and the default ward.
    if (const AdmissionQueue* request = inputs_.request ? &*inputs_.request : nullptr; request && !isCreate()) {
        // The practitioner given at opening takes precedence over the one stored in the request,
        // as it does for the id in body().
        std::string requestedBy = requesterName;
        if (requestedBy.empty() && request->practitioner) requestedBy = request->practitioner->fullName();
        // A request the server sends without its requested date was requested when it was made.
        const std::optional<DateTime> requested = request->requestedDate ? request->requestedDate : request->dateCreated;
        values_.set(K::requestedDate, requested ? requested->toPlainString() : std::string());
        // Upper-cased so that a stored "Routine" matches the dropdown value "ROUTINE".
        values_.set(K::priority, HIS_LOCAL::upper(request->priority.value_or("")));
        values_.set(K::requestedBy, requestedBy);
        values_.set(K::locationId, request->location ? request->location->id.value_or("") : std::string());
        values_.set(K::labelOf(K::locationId), request->location ? request->location->name.value_or("") : std::string());
        // A missing date is stored as a null value, which dateTimeOf turns back into none when the
        // body is built.
        values_.set(K::admissionDate, request->admissionDate ? FormValue(*request->admissionDate) : FormValue());
        values_.set(K::primaryDiagnosis, request->primaryDiagnosisIcd10.value_or(""));
        values_.set(K::accompanyingDiagnosis, request->accompanyingDiagnosisIcd10.value_or(""));
        values_.set(K::complicationDiagnosis, request->diagnosisOfComplicationsIcd10.value_or(""));
        values_.set(K::note, request->note.value_or(""));
        values_.set(K::threeA, request->threeA);
        values_.set(K::threeB, request->threeB);
        values_.set(K::threeV, request->threeV);
    } else {
        // Cut to 16 characters, so 14:07:35 is kept as 14:07. The admission date below keeps the
        // full moment as a date-time value.
        values_.set(K::requestedDate, HIS_LOCAL::minutesText(now));
        values_.set(K::priority, "ROUTINE");
        values_.set(K::requestedBy, requesterName);
        values_.set(K::locationId, defaultWard_ ? defaultWard_->id.value_or("") : std::string());
        values_.set(K::labelOf(K::locationId), defaultWard_ ? defaultWard_->name.value_or("") : std::string());
        values_.set(K::admissionDate, now);
        for (const char* key : {K::primaryDiagnosis, K::accompanyingDiagnosis, K::complicationDiagnosis, K::threeA,
                                K::threeB, K::threeV})
            values_.set(key, "");
        // The progress note may have filled it already.
        if (!values_.find(K::note)) values_.set(K::note, "");
    }
    emit changed();
}

// Merges the changes into the values; keys that are not among them stay as they are.
void IPDCreateRequestProvider::onChangedValues(const FormValues& changes) {
    for (const auto& [key, value] : changes.entries()) {
        if (key == K::note) {
            const FormValue* before = values_.find(key);
            // Compared before the new value is stored. A form that reports the note unchanged does
            // not count as typing, so a progress note still on its way can fill the field; a real
            // difference blocks it from then on.
            if (!before || !(*before == value)) noteTyped_ = true;
        }
        values_.set(key, value);
    }
    emit changed();
}

// The item's value is the JSON text of the picked record, of which only "id" is kept. Text that
// does not parse, is no object or lacks "id" stores null, which replaces an earlier pick.
void IPDCreateRequestProvider::onChooseDiagnose(const AutocompleteItem& item, bool accompanying) {
    Json code;
    try {
        const Json record = parseJsonOrThrow(item.value.toStdString());
        if (record.is_object()) code = record.value("id", Json());
    } catch (const std::exception&) {
        code = Json();
    }
    values_.set(HIS_LOCAL::pickerKey(accompanying), FormValue(std::move(code)));
    emit changed();
}

void IPDCreateRequestProvider::toggleDiagnose(bool accompanying) {
    bool& shown = accompanying ? showAccompanying_ : showComplication_;
    shown = !shown;
    // Closing a picker drops its code, so a diagnosis that is no longer shown is not sent.
    // Reopening it starts empty.
    if (!shown) values_.set(HIS_LOCAL::pickerKey(accompanying), FormValue());
    emit changed();
}

// Builds the request from the current values and inputs without changing either. Optional fields
// go out as none when empty, while the priority and the last three texts are plain strings that
// may be "".
CreateBodyAdmissionQueue IPDCreateRequestProvider::body() const {
    const auto valueText = [this](const char* key) { return HIS_LOCAL::present(text(key)); };
    CreateBodyAdmissionQueue body;
    body.requestedDate = HIS_LOCAL::dateTimeOf(values_.find(K::requestedDate));
    body.priority = HIS_LOCAL::upper(text(K::priority));
    // A patient given at opening decides alone: if its id is empty, the form's "patientId" is not
    // consulted.
    body.patientId = inputs_.patient ? HIS_LOCAL::nonEmpty(inputs_.patient->id) : valueText("patientId");
    body.primaryDiagnosisIcd10 = valueText(K::primaryDiagnosis);
    body.accompanyingDiagnosisIcd10 = valueText(K::accompanyingDiagnosis);
    body.diagnosisOfComplicationsIcd10 = valueText(K::complicationDiagnosis);
    body.locationId = valueText(K::locationId);
    // The requester's id; an edited request without one keeps its own.
    body.requestedBy = inputs_.practitioner ? HIS_LOCAL::nonEmpty(inputs_.practitioner->id) : std::nullopt;
    if (!body.requestedBy && inputs_.request) body.requestedBy = HIS_LOCAL::nonEmpty(inputs_.request->requestedBy);
    body.note = valueText(K::note);
    body.baseType = inputs_.baseType;
    body.admissionDate = HIS_LOCAL::dateTimeOf(values_.find(K::admissionDate));
    body.fromLocationId = HIS_LOCAL::nonEmpty(inputs_.fromLocationId);
    body.organizationId = fromLocation_ ? HIS_LOCAL::nonEmpty(fromLocation_->organizationId) : std::nullopt;
    body.emergencyCaseId = HIS_LOCAL::nonEmpty(inputs_.emergencyCaseId);
    body.threeA = text(K::threeA);
    body.threeB = text(K::threeB);
    body.threeV = text(K::threeV);
    return body;
}

// Creates or updates, depending on isCreate(), and returns true only after the server accepted the
// request. A failure shows its message and keeps the values for another try.
QCoro::Task<bool> IPDCreateRequestProvider::save() {
    // Blocks a second save while one is running, and a save before the starting values are in
    // place.
    if (isSaving_ || isLoading_) co_return false;
    if (view_ && !view_->validateMainForm().isEmpty()) co_return false;
    const std::string id = inputs_.request ? inputs_.request->id.value_or("") : std::string();
    // An update is addressed by the request's id, so an edit without one ends here.
    if (!isCreate() && id.empty()) co_return false;
    QPointer<IPDCreateRequestProvider> self(this);
    // Built before the wait, so edits made while the request is under way do not alter what is
    // sent.
    const CreateBodyAdmissionQueue request = body();
    isSaving_ = true;
    emit changed();
    ResponseHelper<AdmissionQueue> reply;
    if (isCreate()) reply = co_await guardedReply(IpdRepoImpl::createAdmissionQueue(request));
    else reply = co_await guardedReply(IpdRepoImpl::updateAdmissionQueue(id, request));
    // If the provider was destroyed during the wait, the outcome is still returned, but no member
    // or signal is used.
    if (!self) co_return reply.isSuccess;
    // Reset before the error popup is awaited, so the saving state does not last as long as the
    // message stays open.
    isSaving_ = false;
    emit changed();
    if (!reply.isSuccess) {
        const QString message = writeFailureText(reply);
        co_await Ports::popup().error(message);
        co_return false;
    }
    // No member is used after this call, so the steps below do not depend on the provider
    // outliving the dialog.
    if (view_) view_->closeSaved();
    Notifier::success(translate("Successfully"));
    co_return true;
}

} // namespace his

#include "moc_ipd_create_request_provider.cpp"
