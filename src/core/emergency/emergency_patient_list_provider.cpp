/*
 * Loads the open emergency cases page by page, then fills in what each visit's tile shows from
 * three passes that run side by side: triage results, laboratory orders and radiology orders. The
 * passes take their visit ids from the case list and write into one map keyed by visit id, so they
 * start only once that list has been replaced. Each request holds a ticket of its own load slot
 * and gives up after its reply when the ticket has lapsed. Between loads a one-second timer lowers
 * the triage countdowns, and selecting a case fetches its queue ticket through a slot of its own.
 */
#include "core/emergency/emergency_patient_list_provider.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <set>
#include <utility>

#include "core/appointment/queue_repo.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/delay_timer.h"
#include "core/base/list_response.h"
#include "core/emergency/emergency_repo.h"
#include "core/emergency/emergency_triage.h"
#include "core/emr/encounter_repo.h"
#include "core/lab/lab_repo.h"
#include "core/net/response_helper.h"
#include "core/radiology/radiology_repo.h"
#include "core/templates/template_bodies.h"
#include "core/templates/template_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Names both templates in one body, so a single reply carries the triage form and the diagnosis of
// the visits.
CreateBodyTemplateIds triageResultsBody(std::vector<std::string> visitIds) {
    CreateBodyTemplateIds body;
    body.templateIds = std::vector<std::string>{emergency_triage::kTriageFormId, emergency_triage::kDiagnosisTemplateId};
    body.encounterIds = std::move(visitIds);
    return body;
}

// The template's last composition in a visit's entry; null when there is none.
const Json* lastComposition(const Json& templates, const char* templateId) {
    const auto it = templates.find(templateId);
    // The order of the tests matters: back() on an empty array is undefined, so emptiness is ruled
    // out first. Of three compositions the third is taken, and if that one is no object the result
    // is null, without falling back to the second. The pointer leads into the caller's JSON and
    // lives no longer than it.
    if (it == templates.end() || !it->is_array() || it->empty() || !it->back().is_object()) return nullptr;
    return &it->back();
}

// When the composition was saved; nothing without a readable "dateCreated".
std::optional<DateTime> savedAt(const Json& composition) {
    const auto it = composition.find("dateCreated");
    if (it == composition.end() || !it->is_string()) return std::nullopt;
    // get_ref throws on another type, which is why the string test comes first.
    return DateTime::parseIso(it->get_ref<const std::string&>());
}

std::string textOf(const Json& value) {
    if (value.is_null()) return {};
    // dump() would keep the quotes of a string, so strings are taken directly; the number 12
    // becomes "12".
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Dereferences the optional unchecked: the caller must have tested that it holds a list, as
// toJson() does.
template <class Order> Json ordersJson(const std::optional<std::vector<Order>>& orders) {
    Json out = Json::array();
    for (const Order& order : *orders) out.push_back(order.toJson());
    return out;
}

// Appends the orders not listed yet (by id) to the list, made when missing.
template <class Order> void fileOrder(std::optional<std::vector<Order>>& list, const Order& order) {
    if (!list) list.emplace();
    // Without an id there is nothing to compare, so such an order is appended unchecked.
    const bool listed = order.id && std::any_of(list->begin(), list->end(), [&](const Order& o) { return o.id == order.id; });
    if (!listed) list->push_back(order);
}

} // namespace HIS_LOCAL
} // namespace

Json EmergencyVisitExtras::toJson() const {
    // Starting from an object makes extras without any value come out as {} and not as null.
    Json out = Json::object();
    if (spo2) out["SPO2"] = *spo2;
    if (temp) out["Temp"] = *temp;
    if (rr) out["RR"] = *rr;
    if (lab) out["lab"] = HIS_LOCAL::ordersJson(lab);
    if (rad) out["rad"] = HIS_LOCAL::ordersJson(rad);
    if (nextTriageSeconds) out["next_triage"] = *nextTriageSeconds;
    if (diagnose) out["diagnose"] = *diagnose;
    return out;
}

EmergencyPatientListProvider::EmergencyPatientListProvider(QObject* parent)
    : QObject(parent), countdown_(new DelayTimer(this)) {
    caseFilter_.setRange(100, 0);
    // The timer is only prepared here; getOpenEhrData() starts it once triage results have
    // arrived.
    countdown_->setSingleShot(false);
    countdown_->setInterval(std::chrono::seconds(1));
    connect(countdown_, &DelayTimer::timeout, this, &EmergencyPatientListProvider::decrementNextTriageDuration);
    // Not awaited: the load checks its ticket after each reply.
    (void)getResponse();
}

// The timer is a child object, deleted by the QObject base after this class's own members are
// gone. Stopping it first keeps a tick from reaching the extras map too late.
EmergencyPatientListProvider::~EmergencyPatientListProvider() { countdown_->stop(); }

// Looks up without inserting, unlike extrasFor(). Adding other visits leaves the pointer valid,
// since std::map does not move its entries, but it dangles once removeItem() erases this visit.
const EmergencyVisitExtras* EmergencyPatientListProvider::extrasOf(const std::string& visitId) const {
    const auto it = visitExtras_.find(visitId);
    return it == visitExtras_.end() ? nullptr : &it->second;
}

bool EmergencyPatientListProvider::isCountingDown() const { return countdown_->isActive(); }

EmergencyVisitExtras& EmergencyPatientListProvider::extrasFor(const std::string& visitId) {
    // operator[] makes an empty entry for an unknown visit, so the passes can write in any order.
    return visitExtras_[visitId];
}

// Collects the pages in a local list and swaps it in only when the last one has arrived, so a
// failure on the third page still shows the old queue in full.
QCoro::Task<void> EmergencyPatientListProvider::getResponse() {
    const LoadSlot::Ticket ticket = load_.begin();
    // The passes of an earlier load would file what this one no longer lists.
    triageForms_.cancel();
    labOrders_.cancel();
    radiologyOrders_.cancel();
    isLoading_ = true;
    notifyListeners();
    caseFilter_.setFilterAnd("status", "NEQ", Json("DISCHARGED"));
    caseFilter_.setSort(false, "dateCreated");

    // Every page, so that no open case drops out of the department's list.
    std::vector<EmergencyCase> found;
    // With 15 rows a page and the newest first, a case created between two requests pushes the
    // 15th row to the top of the next page; this set drops the repeat.
    std::set<std::string> foundIds;
    bool complete = true;
    int page = 0;
    long long received = 0;
    while (true) {
        // The filter is a member shared by overlapping loads. A superseded load returns at its
        // ticket check before it could set another page on it.
        caseFilter_.setRange(kPageSize, page);
        ResponseHelper<ListResponse<EmergencyCase>> reply;
        try {
            reply = co_await EmergencyRepoImpl::searchEmergencyCase(caseFilter_);
        } catch (const std::exception& e) {
            // An exception becomes a failed reply, so both kinds of failure leave through the same
            // branch below.
            reply.fail(e.what());
        }
        // A superseded load leaves isLoading_ alone, because the newer load still needs it set.
        if (!ticket) co_return;
        if (!reply.isSuccess || !reply.result) {
            complete = false;
            break;
        }
        ListResponse<EmergencyCase>& rows = *reply.result;
        // Rows left out of the data count as well. Otherwise a page with nothing but such rows
        // would look empty and end the loop before the later pages.
        const long long pageItems = static_cast<long long>(rows.data.size()) + rows.leftOut.count;
        received += pageItems;
        for (EmergencyCase& c : rows.data) {
            // A case created while paging moves the later pages on by one.
            if (c.id && !foundIds.insert(*c.id).second) continue;
            found.push_back(std::move(c));
        }
        // For 32 cases received goes 15, 30, 32 and the loop ends after the third page. The test
        // for an empty page stops it when the total promises more than the pages deliver.
        if (pageItems == 0 || received >= rows.totalCount) break;
        ++page;
    }

    if (complete) {
        cases_ = std::move(found);
        for (const EmergencyCase& c : cases_) {
            if (!c.visitId || c.visitId->empty() || !c.emergencyTriage) continue;
            EmergencyVisitExtras& extras = extrasFor(*c.visitId);
            // Assigned even when empty, so a vital sign missing from the new assessment clears the
            // older value.
            extras.spo2 = c.emergencyTriage->spo2;
            extras.temp = c.emergencyTriage->bodyTemperature;
            extras.rr = c.emergencyTriage->respiratoryRate;
        }
        // Not awaited: each pass notifies when it ends. Without cases there is nothing to ask.
        if (!cases_.empty()) {
            (void)getOpenEhrData();
            (void)searchLabOrders();
            (void)searchRadiology();
        }
    }
    // Reached after a failed page too. The passes started above may still be running when the flag
    // drops.
    isLoading_ = false;
    notifyListeners();
}

QCoro::Task<void> EmergencyPatientListProvider::getOpenEhrData() {
    const LoadSlot::Ticket ticket = triageForms_.begin();
    const CreateBodyTemplateIds body = HIS_LOCAL::triageResultsBody(visitIds());
    ResponseHelper<TemplateResult> reply;
    try {
        reply = co_await EncounterRepoImpl::getResultsMany(body);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    if (!reply.isSuccess || !reply.result) co_return;
    // The results map a visit id to its templates, and each template id to an array of
    // compositions with the latest at the end.
    const Json& byVisit = reply.result->results();
    for (auto it = byVisit.begin(); it != byVisit.end(); ++it) {
        // One malformed visit costs only that visit.
        if (!it->is_object() || it->empty()) continue;
        applyTriageResults(it.key(), *it);
    }
    // Restarted after the values were computed from the clock, so the first tick comes a full
    // second later.
    startTimer();
    notifyListeners();
}

void EmergencyPatientListProvider::applyTriageResults(const std::string& visitId, const Json& templates) {
    EmergencyVisitExtras& extras = extrasFor(visitId);
    if (const Json* form = HIS_LOCAL::lastComposition(templates, emergency_triage::kTriageFormId)) {
        const auto listed = std::find_if(cases_.begin(), cases_.end(), [&](const EmergencyCase& c) {
            return c.visitId.value_or("") == visitId;
        });
        // The case may have been removed while the reply was under way; then there is no record to
        // hold the form.
        if (listed != cases_.end()) {
            // Must be stored before the next statement: triageLevel() derives the level from this
            // form, and nextTriage() takes that level.
            listed->triageFormData = *form;
            extras.nextTriageSeconds =
                emergency_triage::nextTriage(Clock::now(), HIS_LOCAL::savedAt(*form), listed->triageLevel());
        }
    }
    if (const Json* diagnosis = HIS_LOCAL::lastComposition(templates, emergency_triage::kDiagnosisTemplateId)) {
        const auto value = diagnosis->find(emergency_triage::kDiagnosisPath);
        // A missing path and a JSON null both reach diagnosisCode() as empty text.
        extras.diagnose =
            emergency_triage::diagnosisCode(value == diagnosis->end() ? std::string() : HIS_LOCAL::textOf(*value));
    }
}

// Shared by both order passes: one request covers the visits of all cases, passed as an array of
// ids, and asks for a single large page.
BaseFilter EmergencyPatientListProvider::orderFilter() const {
    BaseFilter filter;
    Json ids = Json::array();
    for (const std::string& id : visitIds()) ids.push_back(id);
    filter.setFilterAnd("visitId", "EQ", ids);
    filter.setRange(kOrderPageSize, 0);
    filter.setSort(false, "dateCreated");
    return filter;
}

QCoro::Task<void> EmergencyPatientListProvider::searchLabOrders() {
    const LoadSlot::Ticket ticket = labOrders_.begin();
    const BaseFilter filter = orderFilter();
    ResponseHelper<ListResponse<LabMainOrder>> reply;
    try {
        reply = co_await LabRepoImpl::instance().searchLabMainOrder(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    // A failed reply keeps the orders filed earlier; listeners are told in either case.
    if (reply.isSuccess && reply.result) setOrders(reply.result->data);
    notifyListeners();
}

QCoro::Task<void> EmergencyPatientListProvider::searchRadiology() {
    // A slot of its own lets this pass end or fail without touching the laboratory pass.
    const LoadSlot::Ticket ticket = radiologyOrders_.begin();
    const BaseFilter filter = orderFilter();
    ResponseHelper<ListResponse<RadiologyOrder>> reply;
    try {
        reply = co_await RadiologyRepoImpl::searchRadiologyOrder(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) setOrders(reply.result->data);
    notifyListeners();
}

void EmergencyPatientListProvider::setOrders(const std::vector<LabMainOrder>& orders) {
    // An order without a visit id is filed under the empty key.
    for (const LabMainOrder& order : orders) HIS_LOCAL::fileOrder(extrasFor(order.visitId.value_or("")).lab, order);
}

void EmergencyPatientListProvider::setOrders(const std::vector<RadiologyOrder>& orders) {
    for (const RadiologyOrder& order : orders) HIS_LOCAL::fileOrder(extrasFor(order.visitId.value_or("")).rad, order);
}

std::vector<std::string> EmergencyPatientListProvider::visitIds() const {
    std::vector<std::string> ids;
    for (const EmergencyCase& c : cases_) {
        const std::string id = c.visitId.value_or("");
        // A search in the list itself keeps the order: visits 7, 3, 7 give 7, 3.
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

void EmergencyPatientListProvider::startTimer() {
    countdown_->stop();
    countdown_->start();
}

// Counts ticks and not clock time, so a late tick shifts the values until getOpenEhrData()
// computes them again. After 0 comes -1, which makes a negative value the seconds overdue.
void EmergencyPatientListProvider::decrementNextTriageDuration() {
    for (auto& [visitId, extras] : visitExtras_)
        if (extras.nextTriageSeconds) *extras.nextTriageSeconds -= 1;
    notifyListeners();
}

void EmergencyPatientListProvider::selectTriage(std::optional<EmergencyCase> emergencyCase) {
    // Set before the fetch starts, since getQueueEntry() reads the ticket id from the selected
    // case.
    selectedCase_ = std::move(emergencyCase);
    // Not awaited: the fetch checks its ticket after the reply.
    (void)getQueueEntry();
    notifyListeners();
}

QCoro::Task<void> EmergencyPatientListProvider::getQueueEntry() {
    // Taken even when there is nothing to fetch, so that clearing the selection also drops a fetch
    // still under way.
    const LoadSlot::Ticket ticket = queueEntry_.begin();
    isQueueEntryLoading_ = true;
    // Emptied before the request, so the former case's ticket is not shown beside the new one;
    // after a failure it stays empty.
    selectedQueueEntry_.reset();
    notifyListeners();
    const std::string id = selectedCase_ ? selectedCase_->queueEntryId.value_or("") : std::string();
    if (!id.empty()) {
        ResponseHelper<QueueEntry> reply;
        try {
            reply = co_await QueueRepoImpl::getQueueEntry(id);
        } catch (const std::exception& e) {
            reply.fail(e.what());
        }
        if (!ticket) co_return;
        if (reply.isSuccess && reply.result) selectedQueueEntry_ = std::move(reply.result);
    }
    isQueueEntryLoading_ = false;
    notifyListeners();
}

void EmergencyPatientListProvider::removeItem(const EmergencyCase& emergencyCase) {
    const auto listed = std::find_if(cases_.begin(), cases_.end(), [&](const EmergencyCase& c) {
        // A case without an id is matched by address, so the caller must then pass the element of
        // cases() itself and not a copy.
        return emergencyCase.id ? c.id == emergencyCase.id : &c == &emergencyCase;
    });
    if (listed != cases_.end()) {
        // Erased first, because erasing the case invalidates the iterator that supplies the visit
        // id. The argument may refer to that same element and is not read after this block.
        visitExtras_.erase(listed->visitId.value_or(""));
        cases_.erase(listed);
    }
    // The selection goes with its ticket, also one still coming.
    selectedCase_.reset();
    queueEntry_.cancel();
    selectedQueueEntry_.reset();
    // A cancelled fetch returns without clearing the flag, so it is cleared here.
    isQueueEntryLoading_ = false;
    notifyListeners();
}

} // namespace his

#include "moc_emergency_patient_list_provider.cpp"
