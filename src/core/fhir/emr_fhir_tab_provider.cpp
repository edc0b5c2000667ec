/*
 * Finds one patient in a FHIR store, reads that patient's records by resource type and turns them
 * into groups for display. A search runs in three steps: lookUp sets patientId_, the searchType
 * calls fill resourceData_, and initResources builds groups_ from it. Choosing a hospital starts a
 * poll of its batch jobs, and the poll starts the search once no job waits or runs. Searches carry
 * a ticket that is tested after they resume, so an overtaken one leaves the shared members alone.
 */
#include "core/fhir/emr_fhir_tab_provider.h"

#include <QLoggingCategory>

#include "core/app/dialogs/fhir_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/schema.h"
#include "core/fhir/fhir_appointment.h"
#include "core/fhir/fhir_encounter.h"
#include "core/fhir/fhir_exchange_holders.h"
#include "core/fhir/fhir_repo.h"
#include "core/net/reply_message.h"
#include "core/net/response_helper.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The filters sent are shown only when debugging.
Q_LOGGING_CATEGORY(fhirTabLog, "his.fhir.tab", QtInfoMsg)

constexpr std::int64_t kWindowSeconds = 604800;
constexpr int kJobCount = 100;

// An id that goes into a path as one segment: no "/" and no "..".
bool pathSafe(const std::string& id) {
    // An empty id is refused too, as it would leave the segment blank. The ".." test looks
    // anywhere in the text, so "a..b" is refused as well.
    return !id.empty() && id.find('/') == std::string::npos && id.find("..") == std::string::npos;
}

// The text at key, or "" when it is absent or null; another kind fails the record.
std::string textAt(const Json& record, const char* key) {
    const auto found = record.find(key);
    if (found == record.end() || found->is_null()) return {};
    if (!found->is_string()) throw RecordReadError("FhirResource", key, "string", found->type_name());
    return found->get<std::string>();
}

// The object at key, or null when it is absent or null; another kind throws. The pointer reaches
// into record and is good only while record lives unchanged.
const Json* objectAt(const Json& record, const char* key) {
    const auto found = record.find(key);
    if (found == record.end() || found->is_null()) return nullptr;
    if (!found->is_object()) throw RecordReadError("FhirResource", key, "object", found->type_name());
    return &*found;
}

void logQuery(const char* collection, const Json& filter) {
    // When the category is off the macro skips the whole stream, so the filter is not even dumped
    // to text.
    qCDebug(fhirTabLog).noquote() << "query:" << collection << QString::fromStdString(filter.dump());
}

// The hospital a dialog answered; nothing when it answered none or one that does not read.
std::optional<FhirHospital> hospitalOf(const std::optional<Json>& answer) {
    if (!answer || !answer->is_object()) return std::nullopt;
    try {
        return FhirHospital::fromJson(*answer);
    } catch (const RecordReadError& e) {
        diag::printError(std::string("EmrFhirTab: the chosen hospital does not read: ") + e.what());
        return std::nullopt;
    }
}

// Reads only the first row; if that one does not read, later rows are not tried. A failed call and
// an empty list both give nothing, so the caller needs the reply itself to tell them apart.
std::optional<FhirPatient> firstPatient(const ResponseHelper<FhirQueryResponse>& reply) {
    if (!reply.isSuccess || !reply.result || reply.result->data.empty()) return std::nullopt;
    try {
        return FhirPatient::fromJson(reply.result->data.front());
    } catch (const RecordReadError& e) {
        diag::printError(std::string("EmrFhirTab: the found patient does not read: ") + e.what());
        return std::nullopt;
    }
}

// What a look-up that found nobody says: the pipeline's error for a failed call.
QString notFoundText(const ResponseMeta& reply) {
    const QString notFound = translate("Patient_not_found");
    // A patient who was found but does not read, or whose id was refused, comes with a successful
    // reply and so gets the plain not-found text.
    return reply.isSuccess ? notFound : replyMessageOr(reply, notFound);
}

} // namespace HIS_LOCAL
} // namespace

void LcMapData::describe(Schema<LcMapData>& s) { s.field("data", &LcMapData::data); }

// Takes the bare record, not one already wrapped: {"id": "1"} read here and written by toJson
// becomes {"data": {"id": "1"}}.
LcMapData LcMapData::fromJson(const Json& json) {
    if (!json.is_object()) throw RecordReadError(kRecordName, "", "object", json.type_name());
    LcMapData row;
    row.data = json;
    return row;
}

Json LcMapData::toJson() const { return Json{{"data", data}}; }

// Trailing slashes go first so that the suffix can match: "host/fhir//" becomes "host/fhir", then
// "host". The suffix includes its slash, so "host/myfhir" stays whole.
std::string fhirHospitalBase(const std::string& fhirLink) {
    std::string base = fhirLink;
    while (!base.empty() && base.back() == '/') base.pop_back();
    static const std::string suffix = "/fhir";
    if (base.size() < suffix.size() || base.compare(base.size() - suffix.size(), suffix.size(), suffix) != 0)
        return base;
    // Only a path segment goes: in "https://fhir" the slash belongs to the scheme's "//".
    const std::size_t start = base.size() - suffix.size();
    const std::size_t scheme = base.find("://");
    // In that example "://" is at index 5 and the suffix starts at 7, so 7 <= 5 + 2 keeps the
    // text. With a one-letter host before the segment the suffix would start at 9 and be cut.
    if (scheme != std::string::npos && start <= scheme + 2) return base;
    base.erase(start);
    return base;
}

const std::vector<std::pair<std::string, bool>>& EmrFhirTabProvider::resourceTypes() {
    // The spelling matters, capitals included: the same text is sent to the search, compared in
    // initResources and groupChildTitle, and used as the group's title. The list is static, so
    // loops may hold references into it while a coroutine is suspended.
    static const std::vector<std::pair<std::string, bool>> types = {
        {"PatientSummary", true}, {"Immunization", true},       {"Condition", true},      {"encounter", false},
        {"AllergyIntolerance", true}, {"CarePlan", false},      {"appointment", false},   {"Procedure", true},
        {"Flag", true},           {"FamilyMemberHistory", false}, {"task", true},         {"SubstanceUse", true},
        {"DietType", true},       {"AlcoholUse", true},         {"SmokingStatus", true}};
    return types;
}

// hospitalGiven_ keeps whether a hospital came in here; one chosen later in a dialog changes
// hospital_ but not this flag.
EmrFhirTabProvider::EmrFhirTabProvider(std::optional<std::string> patientId, std::optional<FhirHospital> hospital,
                                       QObject* parent)
    : QObject(parent),
      givenPatientId_(std::move(patientId)),
      hospitalGiven_(hospital.has_value()),
      hospital_(std::move(hospital)) {
    // Both ends come from one clock reading, so the window is exactly 604800 seconds, which is 7
    // days of 86400.
    pane_.endDate = Clock::now();
    pane_.startDate = pane_.endDate.addSeconds(-HIS_LOCAL::kWindowSeconds);
}

// Null when the record is gone or has no patient. The result points into the record, so callers
// copy what they need from it before they suspend.
const Patient* EmrFhirTabProvider::recordPatient() const {
    if (!record_ || !record_->patient()) return nullptr;
    return &*record_->patient();
}

QCoro::Task<void> EmrFhirTabProvider::search() {
    const LoadSlot::Ticket ticket = search_.begin();
    loading_ = true;
    co_await lookUp(ticket);
    if (!ticket) co_return;
    // A QCoro task starts running when it is called, so this loop sets all the searches going and
    // the next one only gathers them. Awaiting inside the first loop would run them one after
    // another. resourceData_ is filled in the order of the answers, not of this list.
    std::vector<QCoro::Task<void>> searches;
    for (const auto& [type, table] : resourceTypes()) searches.push_back(searchType(ticket, type));
    for (auto& running : searches) co_await std::move(running);
    if (!ticket) co_return;
    initResources();
}

// Taking a new ticket overtakes a search that is still running, whose remaining replies are then
// dropped.
QCoro::Task<void> EmrFhirTabProvider::getPatient() { co_await lookUp(search_.begin()); }

void EmrFhirTabProvider::forgetPatient() {
    patientId_.reset();
    patient_.reset();
    resourceData_.clear();
    groups_.clear();
    // The selections are copies, not references into groups_, so clearing the groups alone would
    // leave the former patient's records selected.
    selectedItem_.reset();
    selectedGroup_.reset();
}

QCoro::Task<void> EmrFhirTabProvider::lookUp(LoadSlot::Ticket ticket) {
    // Whoever was found before, perhaps at another hospital, is nobody's patient here.
    forgetPatient();
    emit changed();
    FhirRepoImpl& repo = FhirRepoImpl::instance();
    // A given id is looked up in the local store. patientId_ is set before the reply, so the
    // record searches can run even when the patient's own record is not found or does not read;
    // only patient_ stays empty then.
    if (givenPatientId_) {
        patientId_ = givenPatientId_;
        Json filter{{"_id", *givenPatientId_}};
        HIS_LOCAL::logQuery("patient", filter);
        const auto reply = co_await repo.query(std::string(kFhirLocalStore), std::string("patient"), std::move(filter));
        if (!ticket) co_return;
        if (auto found = HIS_LOCAL::firstPatient(reply)) patient_ = std::move(found);
        co_return;
    }
    // Without a hospital, an open record or a national id the look-up ends quietly. patientId_ is
    // then empty, searchType returns at once for each type, and the search still finishes with no
    // groups.
    const Patient* owner = recordPatient();
    if (!hospital_ || !owner || !owner->nationalityId || owner->nationalityId->empty()) co_return;
    // The check comes before the query, so a refused address is not sent the patient's national
    // id.
    if (!fhirLinkAskable(hospital_->fhirLink)) {
        diag::printError("EmrFhirTab: the chosen hospital's address may not be asked");
        co_return;
    }
    Json filter{{"nationalityId", *owner->nationalityId}};
    HIS_LOCAL::logQuery("patient", filter);
    const auto reply =
        co_await repo.query(fhirHospitalBase(*hospital_->fhirLink), std::string("patient"), std::move(filter), 10, false);
    if (!ticket) co_return;
    auto found = HIS_LOCAL::firstPatient(reply);
    // The id came from another server and later names the patient in the record searches. Refusing
    // it here turns the find into a not-found warning and leaves patientId_ empty.
    if (found && (!found->id || !HIS_LOCAL::pathSafe(*found->id))) {
        diag::printError("EmrFhirTab: the found patient's id is refused");
        found.reset();
    }
    if (!found) {
        Notifier::warning(HIS_LOCAL::notFoundText(reply));
        co_return;
    }
    // The id is copied out before found is moved from; the other order would read an emptied
    // record.
    patientId_ = found->id;
    patient_ = std::move(found);
}

// Stores the records of one type without building groups, which is left to initResources. It
// overtakes a running search, as it takes a ticket of its own.
QCoro::Task<void> EmrFhirTabProvider::searchResource(std::string type) {
    co_await searchType(search_.begin(), std::move(type));
}

QCoro::Task<void> EmrFhirTabProvider::searchType(LoadSlot::Ticket ticket, std::string type) {
    if (!hospital_ || !patientId_) co_return;
    // An id given to the constructor reaches patientId_ without the check in lookUp, so it is
    // tested here.
    if (!HIS_LOCAL::pathSafe(*patientId_)) co_return;
    std::vector<Json> records = co_await FhirRepoImpl::instance().search(type, *patientId_);
    // After a newer look-up resourceData_ has been cleared for another search, and late records
    // would mix with its results.
    if (!ticket || records.empty()) co_return;
    // The first answer for a type is kept and a later one dropped, so a type has at most one entry
    // in resourceData_.
    for (const auto& [stored, list] : resourceData_)
        if (stored == type) co_return;
    resourceData_.emplace_back(std::move(type), std::move(records));
}

// Adds to groups_ without clearing it first, so it belongs after a look-up, which empties both
// lists. A second call on the same resourceData_ would append the same items again.
void EmrFhirTabProvider::initResources() {
    int unreadable = 0;
    for (const auto& [type, records] : resourceData_) {
        // A type that is not in resourceTypes() is shown as cards.
        bool table = false;
        for (const auto& [known, asTable] : resourceTypes())
            if (known == type) table = asTable;
        std::vector<RecordExplorerHistoryItem<Json>> items;
        std::vector<Json> rows;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Json& record = records[i];
            try {
                if (table) {
                    rows.push_back(LcMapData::fromJson(record).toJson());
                    continue;
                }
                if (!record.is_object()) throw RecordReadError("FhirResource", "", "object", record.type_name());
                // Parsed only as a test: a record that does not read throws and is left out below,
                // while the title and the view work from the raw JSON.
                if (type == "appointment") (void)FhirAppointment::fromJson(record);
                else if (type == "encounter") (void)FhirEncounter::fromJson(record);
                RecordExplorerHistoryItem<Json> item;
                item.title = groupChildTitle(type, record);
                item.type = HistoryItemType::widget;
                item.id = HIS_LOCAL::textAt(record, "id");
                // The maker, type and record are copied into the closure, so the view can be built
                // after resourceData_ has been cleared. A maker set later does not reach items
                // already made; with no maker the view is null.
                item.views.push_back([maker = cardViewMaker_, type = type, record](QObject* parent) -> QObject* {
                    return maker ? maker(type, record, parent) : nullptr;
                });
                items.push_back(std::move(item));
            } catch (const std::exception& e) {
                // The catch is inside the record loop, so one bad record out of five still leaves
                // the other four. It takes any standard exception, as the JSON library throws its
                // own kinds.
                ++unreadable;
                diag::printError("EmrFhirTab: " + type + " record " + std::to_string(i) + " left out: " + e.what());
            }
        }
        // A table type puts all its rows into one item, while a card type has one item per record:
        // three records give one item with three rows, or three items.
        if (table) {
            if (rows.empty()) continue;
            RecordExplorerHistoryItem<Json> item;
            item.title = type;
            item.type = HistoryItemType::table;
            item.tableRows = std::move(rows);
            items.push_back(std::move(item));
        }
        if (items.empty()) continue;
        // Looked up anew for each type, because adding a group can move the elements of groups_
        // and leave an older pointer dangling.
        RecordExplorerHistory* group = nullptr;
        for (auto& existing : groups_)
            if (existing.title == type) group = &existing;
        if (!group) {
            RecordExplorerHistory created;
            created.title = type;
            created.showAsTable = table;
            groups_.push_back(std::move(created));
            group = &groups_.back();
        }
        for (auto& item : items) group->items.push_back(std::move(item));
    }
    // One warning covers all the records left out, whatever their number; the log names each of
    // them.
    if (unreadable > 0) Notifier::warning(translate("Some_records_could_not_be_read"));
    // Ends the loading state that search() began, also when nothing was found.
    loading_ = false;
    emit changed();
}

// The display text of the first basedOn entry; further entries are ignored. Absent, null or empty
// gives "", but a wrong kind throws, and initResources then leaves the record out.
std::string EmrFhirTabProvider::getBaseOn(const Json& record) {
    if (!record.is_object()) return {};
    const auto basedOn = record.find("basedOn");
    if (basedOn == record.end() || basedOn->is_null()) return {};
    if (!basedOn->is_array()) throw RecordReadError("FhirResource", "basedOn", "array", basedOn->type_name());
    if (basedOn->empty()) return {};
    const Json& first = basedOn->front();
    if (!first.is_object()) throw RecordReadError("FhirResource", "basedOn", "object", first.type_name());
    return HIS_LOCAL::textAt(first, "display");
}

// An appointment based on "Checkup" whose status has the label "Booked" becomes "Checkup
// (Booked)". A status without a label gives "Checkup ()", and without basedOn the title starts at
// the blank before the bracket. Other types use their id.
std::string EmrFhirTabProvider::groupChildTitle(const std::string& type, const Json& record) {
    if (type == "appointment") {
        const std::optional<QString> label = statusMap().label(HIS_LOCAL::textAt(record, "status"));
        return getBaseOn(record) + " (" + label.value_or(QString()).toStdString() + ")";
    }
    if (type == "encounter") {
        // R4 names the encounter's period "period".
        const Json* period = HIS_LOCAL::objectAt(record, "actualPeriod");
        // The R5 name wins when both are present. Without a period or a start the brackets stay
        // empty.
        if (!period) period = HIS_LOCAL::objectAt(record, "period");
        return getBaseOn(record) + " (" + (period ? HIS_LOCAL::textAt(*period, "start") : std::string()) + ")";
    }
    return HIS_LOCAL::textAt(record, "id");
}

QCoro::Task<void> EmrFhirTabProvider::chooseHospital() {
    const Patient* owner = recordPatient();
    if (!owner || !owner->nationalityId || owner->nationalityId->empty()) {
        Notifier::info(translate("Nationality_id_not_found"));
        co_return;
    }
    // The provider can be destroyed while the dialog is open, so it is watched through a QPointer
    // and no member is touched after the wait until that has been checked.
    QPointer<EmrFhirTabProvider> self(this);
    const Json arguments{{"nationalityId", *owner->nationalityId}};
    const std::optional<Json> answer = co_await openDialog(fhir_dialogs::kChooseHospital, arguments);
    if (!self) co_return;
    std::optional<FhirHospital> hospital = HIS_LOCAL::hospitalOf(answer);
    if (!hospital) co_return;
    // Marks the job as open before the first poll answer; checkJobs sets it back once no job waits
    // or runs, and then starts the search. A dismissed dialog returns earlier and changes nothing.
    batchJobDone_ = false;
    hospital_ = std::move(hospital);
    emit changed();
    (void)startBatchJobTimer();
}

QCoro::Task<void> EmrFhirTabProvider::showBatchList() {
    Json arguments = Json::object();
    if (patient_) arguments["patient"] = patient_->toJson();
    QPointer<EmrFhirTabProvider> self(this);
    const std::optional<Json> answer = co_await openDialog(fhir_dialogs::kBatchList, arguments);
    if (!self) co_return;
    std::optional<FhirHospital> hospital = HIS_LOCAL::hospitalOf(answer);
    if (!hospital) co_return;
    // A hospital taken from the list counts as done at once, since no poll is started for it.
    batchJobDone_ = true;
    hospital_ = std::move(hospital);
    emit changed();
}

QCoro::Task<LoadSlot::PollEnd> EmrFhirTabProvider::startBatchJobTimer() {
    const Patient* owner = recordPatient();
    // Copied once, so the poll keeps asking about the patient it began with even if the open
    // record changes meanwhile.
    const std::string nationalId = owner ? owner->nationalityId.value_or("") : std::string();
    GuardedPoll::Check check = [this, nationalId](const LoadSlot::Ticket& ticket) {
        return checkJobs(ticket, nationalId);
    };
    const LoadSlot::PollEnd end = co_await poll_.start(interval_, std::move(check));
    co_return end;
}

// Ends both the poll and a running search; the records already shown stay.
void EmrFhirTabProvider::stop() {
    poll_.stop();
    search_.cancel();
}

// Asks the local store for jobs of this patient that are still pending or in progress; an empty
// list means that none is left, not that the last one succeeded. That is why tellFailedJob is
// asked before the search starts.
QCoro::Task<GuardedPoll::Step> EmrFhirTabProvider::checkJobs(LoadSlot::Ticket ticket, std::string nationalId) {
    Json filter{{"patientRd", nationalId}, {"status", Json{{"$in", Json::array({"PENDING", "IN_PROGRESS"})}}}};
    HIS_LOCAL::logQuery(kBatchCollection, filter);
    const auto reply = co_await FhirRepoImpl::instance().query(std::string(kFhirLocalStore),
                                                               std::string(kBatchCollection), std::move(filter));
    if (!ticket) co_return GuardedPoll::Step::again();
    // A failed ask tells nothing of the job: the circle stays until the poll gives up.
    if (!reply.isSuccess || !reply.result) co_return GuardedPoll::Step::failedCall(reply);
    if (reply.result->data.empty()) {
        co_await tellFailedJob(ticket, nationalId);
        // tellFailedJob waits for a reply of its own, so the ticket may have expired since the
        // test above.
        if (!ticket) co_return GuardedPoll::Step::again();
        // Set before the search so that listeners see the job finished first. The search is not
        // awaited, and the poll ends without waiting for its records.
        batchJobDone_ = true;
        emit changed();
        (void)search();
        co_return GuardedPoll::Step::done();
    }
    // The signal goes out only when the flag flips, not at each interval while a job runs.
    if (batchJobDone_) {
        batchJobDone_ = false;
        emit changed();
    }
    co_return GuardedPoll::Step::again();
}

// Reads the patient's jobs in any state and reports a failure only if the newest one failed, so an
// old failure followed by a good run stays silent. If the ask itself fails nothing is said, and
// the caller goes on to search.
QCoro::Task<void> EmrFhirTabProvider::tellFailedJob(LoadSlot::Ticket ticket, std::string nationalId) {
    Json filter{{"patientRd", nationalId}};
    HIS_LOCAL::logQuery(kBatchCollection, filter);
    const auto reply =
        co_await FhirRepoImpl::instance().query(std::string(kFhirLocalStore), std::string(kBatchCollection),
                                                std::move(filter), HIS_LOCAL::kJobCount);
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    std::optional<FhirBatch> newest;
    for (const Json& document : reply.result->data) {
        try {
            FhirBatch batch = FhirBatch::fromJson(document);
            // The first readable job is taken even without a date; after that only a later date
            // replaces it, and a dated job beats an undated one. Undated, 10:00, 09:00 ends with
            // 10:00. On equal dates the earlier entry in the reply stays.
            if (!newest || (batch.createdAt && (!newest->createdAt || *batch.createdAt > *newest->createdAt)))
                newest = std::move(batch);
        } catch (const RecordReadError& e) {
            diag::printError(std::string("EmrFhirTab: a batch job left out: ") + e.what());
        }
    }
    if (newest && newest->batchStatus() == FhirBatchStatus::Failed) Notifier::error(translate("Batch_job_failed"));
}

// A date the pane does not take starts nothing. One it takes runs the full search, which looks the
// patient up again and clears the selection.
void EmrFhirTabProvider::onChangeStartDate(const std::optional<DateTime>& date) {
    if (!pane_.takeStartDate(date)) return;
    (void)search();
}

void EmrFhirTabProvider::onChangeEndDate(const std::optional<DateTime>& date) {
    if (!pane_.takeEndDate(date)) return;
    (void)search();
}

void EmrFhirTabProvider::onUpdateListWidth(double drag) {
    if (pane_.dragListWidth(drag)) emit changed();
}

void EmrFhirTabProvider::selectGroup(const RecordExplorerHistory& group) {
    // Kept as a copy, so the selection stays valid when groups_ grows or is cleared. The item is
    // dropped because it may belong to another group.
    selectedGroup_ = group;
    selectedItem_.reset();
    emit changed();
}

void EmrFhirTabProvider::selectItem(const RecordExplorerHistoryItem<Json>& item) {
    selectedItem_ = item;
    emit changed();
}

// Groups are matched by title, which initResources keeps unique by merging items of the same type.
// An unknown title changes no group, yet changed() is still emitted.
void EmrFhirTabProvider::setGroupExpanded(const std::string& title, bool expanded) {
    for (auto& group : groups_)
        if (group.title == title) group.isExpanded = expanded;
    emit changed();
}

} // namespace his
