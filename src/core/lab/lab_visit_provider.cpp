/*
 * Drives the list of laboratory visits for a period, a page and a patient search. A change of page
 * or period fetches at once; typed text waits for the timer, is turned into patient ids by
 * searchPatients() and then goes through the same fetchVisit(), which has searchOrders() ask for
 * the orders of the visits found. foundPatients_ links the two steps and has three states: nothing
 * for no search, an empty list for a search that met nobody, and the ids otherwise. Each request
 * takes a ticket and drops its reply once that has lapsed.
 */
#include "core/lab/lab_visit_provider.h"

#include <algorithm>

#include <QDebug>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/delay_timer.h"
#include "core/base/notifier.h"
#include "core/lab/lab_endpoints.h"
#include "core/lab/lab_repo.h"
#include "core/net/reply_message.h"
#include "core/patient/patient_repo.h"
#include "core/store/color_tables.h"
#include "core/store/lab_visit_colors.h"
#include "core/store/translator.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace lab_visit_provider_detail {

// Four alternatives of one term each: name, code, national id or phone holds the text.
BaseFilter patientSearch(const QString& text) {
    const std::string like = "%" + text.toStdString() + "%";
    BaseFilter filter;
    filter.filter = {{BaseFilterMapRequest("fullName", "LI", like)},
                     {BaseFilterMapRequest("code", "LI", like)},
                     {BaseFilterMapRequest("nationalityId", "LI", like)},
                     {BaseFilterMapRequest("phone", "LI", like, std::string("contact"))}};
    return filter;
}

Json idList(const std::vector<std::string>& ids) {
    Json list = Json::array();
    for (const std::string& id : ids) list.push_back(id);
    return list;
}

// Orders without a service type give "", so within a visit they share one group.
std::string typeNameOf(const LabMainOrder& order) {
    return order.service && order.service->type ? order.service->type->nameMn.value_or("") : std::string();
}

std::string statusNameOf(const LabMainOrder& order) {
    return order.specimen && order.specimen->status ? order.specimen->status->nameEn.value_or("") : std::string();
}

} // namespace lab_visit_provider_detail
using namespace lab_visit_provider_detail;

LabVisitProvider::LabVisitProvider(QObject* parent)
    : QObject(parent), periodStart_(Clock::now()), periodEnd_(Clock::now()), debounce_(new DelayTimer(this)) {
    debounce_->setSingleShot(true);
    debounce_->setInterval(std::chrono::milliseconds(kSearchDelayMs));
    // The text is read when the timer fires, so the latest one is searched.
    connect(debounce_, &DelayTimer::timeout, this, [this] { (void)searchPatients(searchText_); });
    fetch();
}

LabVisitProvider::~LabVisitProvider() = default;

void LabVisitProvider::setSearchText(const QString& text) {
    if (text == searchText_) return;
    searchText_ = text;
    // The old ids are dropped at once, so a fetch before the timer fires is not narrowed by the
    // previous search.
    foundPatients_.reset();
    searchListener(text);
}

LabOrderGroups LabVisitProvider::groupsOf(const LabVisit& visit) const {
    const auto found = orderGroups_.find(visit.id.value_or(""));
    return found == orderGroups_.end() ? LabOrderGroups() : found->second;
}

// No search and a search that met nobody both pass an empty list; fetchVisit() tells them apart by
// foundPatients_.
void LabVisitProvider::fetch() { (void)fetchVisit(foundPatients_.value_or(std::vector<std::string>())); }

// The ids are taken by value because the coroutine outlives the call: fetch() hands it a temporary
// and drops the task.
QCoro::Task<void> LabVisitProvider::fetchVisit(std::vector<std::string> patientIds) {
    const LoadSlot::Ticket ticket = visitLoad_.begin();
    loading_ = true;
    visits_.clear();
    notifyListeners();
    // A search that found nobody lists nothing rather than the whole period.
    const bool nobody = foundPatients_ && foundPatients_->empty();
    if (nobody) {
        pageCount_ = 0;
        totalCount_ = 0;
    } else {
        BaseFilter filter;
        filter.setFilterAnd("dateCreated", "BET", Helper::dateToBaseFilterBet(periodStart_, periodEnd_));
        if (!patientIds.empty()) filter.setFilterAnd("patientId", "EQ", idList(patientIds));
        filter.setSort(false, "dateChanged");
        filter.setRange(kPageSize, currentPage_);
        ResponseHelper<ListResponse<LabVisit>> found;
        // An exception becomes a failed reply, so the flags below are still reset instead of
        // staying on.
        try {
            found = co_await PmsApi::searchLabVisits(filter);
        } catch (const std::exception& e) {
            found.fail(e.what());
        }
        if (!ticket) co_return;
        if (found.isSuccess && found.result) {
            pageCount_ = found.result->totalPage;
            totalCount_ = found.result->totalCount;
            visits_ = std::move(found.result->data);
            // visits_ must be filled first, as the order request is built from it. Another fetch
            // may begin during this wait, hence the second ticket test.
            co_await searchOrders();
            if (!ticket) co_return;
        } else {
            Notifier::error(replyMessageOr(found, translate("Failed")));
        }
    }
    searching_ = false;
    loading_ = false;
    notifyListeners();
}

QCoro::Task<void> LabVisitProvider::searchOrders() {
    const LoadSlot::Ticket ticket = orderLoad_.begin();
    std::vector<std::string> visitIds;
    for (const LabVisit& visit : visits_) visitIds.push_back(visit.visitId.value_or(""));
    BaseFilter filter;
    filter.setFilterAnd("visitId", "EQ", idList(visitIds));
    filter.setRange(10000, 0);
    ResponseHelper<ListResponse<LabMainOrder>> found;
    try {
        found = co_await LabRepoImpl::instance().searchLabMainOrder(filter, false);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket) co_return;
    if (found.isSuccess && found.result) {
        orderGroups_.clear();
        for (LabMainOrder& order : found.result->data) {
            LabOrderGroups& groups = orderGroups_[order.visitId.value_or("")];
            // Read before the order is moved into its group.
            const std::string type = typeNameOf(order);
            // Searching the groups in sequence keeps the types in the order met: types B, A, B for
            // one visit give B with two orders, then A with one.
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == type; });
            if (group == groups.end()) group = groups.insert(groups.end(), {type, {}});
            group->second.push_back(std::move(order));
        }
    }
    notifyListeners();
}

void LabVisitProvider::searchListener(const QString&) {
    // Restarting the wait at each change means that a search starts only after a pause in typing.
    debounce_->stop();
    debounce_->start();
}

QCoro::Task<void> LabVisitProvider::searchPatients(QString text) {
    const LoadSlot::Ticket ticket = patientLoad_.begin();
    searching_ = true;
    notifyListeners();
    if (text.isEmpty()) {
        foundPatients_.reset();
        co_await fetchVisit({});
        co_return;
    }
    ResponseHelper<ListResponse<Patient>> found;
    try {
        found = co_await PatientRepoImpl::instance().searchPatient(patientSearch(text));
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    // setSearchText() changes the text before the timer begins a newer search, so the ticket alone
    // would let an outdated reply through in between.
    if (!ticket || text != searchText_) co_return;
    if (!found.isSuccess || !found.result) {
        // The list stays as it is.
        searching_ = false;
        notifyListeners();
        Notifier::error(replyMessageOr(found, translate("Failed")));
        co_return;
    }
    std::vector<std::string> ids;
    for (const Patient& patient : found.result->data) ids.push_back(patient.id.value_or(""));
    qInfo().noquote() << "Search result:" << ids.size() << "patients found";
    // Set before fetchVisit(), which reads it to list nothing when the ids are empty.
    foundPatients_ = ids;
    if (ids.empty()) Notifier::info(translate("No_results_found"));
    co_await fetchVisit(std::move(ids));
}

void LabVisitProvider::onChangePage(int page) {
    currentPage_ = page;
    fetch();
}

void LabVisitProvider::onChangeDate(const DateTime& start, const DateTime& end) {
    periodStart_ = start;
    periodEnd_ = end;
    // Drops the found patients first, so the fetch below is not limited to them.
    setSearchText(QString());
    fetch();
}

// The statuses shared by all orders are tried before the mixed cases, and canceled before pending.
// One CONFIRMED and one CANCELED order give kCanceled; two PENDING orders give kPending through
// the later test, since that name is not in the table; ORDERED with COLLECTED gives kMixed. An
// empty list gives kOrdered, because all_of is true for no elements and the first entry matches.
Argb LabVisitProvider::getColor(const std::vector<LabMainOrder>& orders) {
    using namespace labVisitChip;
    const auto every = [&](const char* name) {
        return std::all_of(orders.begin(), orders.end(), [&](const LabMainOrder& o) { return statusNameOf(o) == name; });
    };
    const auto some = [&](const char* name) {
        return std::any_of(orders.begin(), orders.end(), [&](const LabMainOrder& o) { return statusNameOf(o) == name; });
    };
    static const std::pair<const char*, Argb> kEvery[] = {
        {"ORDERED", kOrdered},     {"COLLECTED", kCollected},       {"RECEIVED", kReceived},
        {"ANALYZED", kAnalyzed},   {"CONFIRMBEGIN", kConfirmBegin}, {"CONFIRMED", kConfirmed},
        {"RELEASED", kReleased},   {"RETESTED", kRetested}};
    for (const auto& [name, colour] : kEvery)
        if (every(name)) return colour;
    if (some("CANCELED")) return kCanceled;
    if (some("PENDING")) return kPending;
    return kMixed;
}

} // namespace his

#include "moc_lab_visit_provider.cpp"
