/*
 * Keeps the outpatient work list, in which one page of appointments and one page of queue entries
 * stand in a single row list. A search empties the rows, reads the appointments, appends the queue
 * entries and then starts two lookups by the rows' visit ids, for form texts and claim lines.
 * Changes of date, page, page size or header filter all end in such a search, and its ticket keeps
 * an overtaken run from writing. Calling a patient or ending a call changes the row in place once
 * the server has agreed, without a new search.
 */
#include "core/lookup/opd_work_list_controller.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QPointer>

#include "core/app/app_provider.h"
#include "core/appointment/appointment_bodies.h"
#include "core/appointment/appointment_repo.h"
#include "core/appointment/appointment_statuses.h"
#include "core/appointment/queue_repo.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/directory/practitioner.h"
#include "core/lookup/visit_lookups.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The item type of a row from the appointment search.
constexpr const char* kAppointmentItem = "Appointment";

void logFailure(const char* what, const std::exception& error) {
    diag::print(std::string("Outpatient work list: ") + what + ": " + error.what());
}

// The conditions every appointment group starts with, then the header's.
BaseFilter::Group appointmentGroup(const std::string& dateRange, const std::vector<BaseFilterMapRequest>& header) {
    BaseFilter::Group group;
    group.emplace_back("status", "NEQ", Json("PENDING"));
    group.emplace_back("dateTime", "BET", Json(dateRange));
    group.insert(group.end(), header.begin(), header.end());
    return group;
}

Json textList(const std::vector<std::string>& values) {
    Json list = Json::array();
    for (const auto& v : values) list.push_back(v);
    return list;
}

// Rounds up: 41 rows at 20 a page give (41 + 19) / 20 = 3 pages, and no rows give 0. A negative
// total counts as none, and a page size of 0 is caught before the division.
int pagesOf(int total, int pageSize) { return pageSize > 0 ? (std::max(total, 0) + pageSize - 1) / pageSize : 0; }

// The rows' visit ids in row order, "" for a row without one; `distinct` keeps the first of each.
std::vector<std::string> visitIds(const std::vector<LcAppointmentQueue>& rows, bool distinct) {
    std::vector<std::string> ids;
    for (const auto& row : rows) {
        std::string id = row.visitId.value_or("");
        // The linear search keeps the ids in row order, which a sorted set would lose.
        if (distinct && std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        ids.push_back(std::move(id));
    }
    return ids;
}

// The sort by creation date is what linesByVisit relies on to end up with the newest line of each
// visit.
BaseFilter claimLineFilter(const std::vector<std::string>& ids) {
    BaseFilter filter;
    filter.setFilterAnd("visitId", "eq", textList(ids));
    filter.setRange(OpdWorkListController::kClaimLineLimit, 0);
    filter.setSort(true, "dateCreated");
    return filter;
}

// Later lines replace earlier ones: each visit keeps its most recently created line.
std::map<std::string, EmdDiagnosis> linesByVisit(std::vector<EmdDiagnosis> lines) {
    std::map<std::string, EmdDiagnosis> byVisit;
    for (auto& line : lines) {
        // The id is copied out before the line is moved; reading it within the same call could
        // find the line already emptied.
        const std::string visit = line.visitId.value_or("");
        // A plain insert would keep the first line of a visit instead of the last.
        byVisit.insert_or_assign(visit, std::move(line));
    }
    return byVisit;
}

// Only the status is filled in; it is what endCall sends to take an appointment out of Calling.
UpdateBodyAppointment bookedAppointment() {
    UpdateBodyAppointment body;
    body.status = toWireString(AppointmentStatus::Booked);
    return body;
}

UpdateBodyQueueEntry bookedQueueEntry() {
    UpdateBodyQueueEntry body;
    body.status = toWireString(AppointmentStatus::Booked);
    return body;
}

QString messageOrError(const std::optional<std::string>& message) {
    return messageOr(message, translate("Error"));
}

} // namespace HIS_LOCAL
} // namespace

// Calling is tested before canCall(), so a row being called offers the end of the call whatever
// canCall() says. A row without an id gets no button, as the requests need one.
OpdCallButton opdCallButton(const LcAppointmentQueue& row) {
    if (row.id.empty()) return OpdCallButton::none;
    if (fromWire<AppointmentStatus>(row.status) == AppointmentStatus::Calling) return OpdCallButton::endCall;
    return row.canCall() ? OpdCallButton::call : OpdCallButton::none;
}

OpdWorkListController::OpdWorkListController(AppProvider& app, QObject* parent) : QObject(parent), app_(app) {}

// Both searches use the same page number and size, so the longer list decides. With 25
// appointments and 25 queue entries at 20 a page there are 2 pages, not the 3 that a sum of 50
// would give, and one page can show up to 40 rows.
int OpdWorkListController::pageCount() const {
    return std::max(HIS_LOCAL::pagesOf(appointmentTotal_, pageSize_), HIS_LOCAL::pagesOf(queueTotal_, pageSize_));
}

// Gives "" when no practitioner is logged in or the record has no id.
std::string OpdWorkListController::practitionerId() const {
    const auto& practitioner = app_.loggedPractitioner();
    return practitioner ? practitioner->id.value_or("") : std::string();
}

// A step called on its own joins the latest run instead of beginning one, which would void the
// search in progress. Only when there has been no run yet does it begin the first.
LoadSlot::Ticket OpdWorkListController::ticketOf(std::optional<LoadSlot::Ticket> run) {
    if (run) return *run;
    if (!latestRun_) latestRun_ = run_.begin();
    return *latestRun_;
}

void OpdWorkListController::startSearch() {
    // Not awaited: the run guards itself against newer runs and a closed holder.
    (void)search();
}

// init() is awaited first because appointmentFilter() needs the locations. The controller may be
// destroyed during that wait, so self is checked before search() touches any member.
QCoro::Task<void> OpdWorkListController::start(std::string dateRange) {
    dateRange_ = std::move(dateRange);
    QPointer<OpdWorkListController> self(this);
    co_await init();
    if (!self) co_return;
    co_await search();
}

// The header's conditions are dropped along with the old range, and the list returns to its first
// page, as the old page number may lie past the new end.
void OpdWorkListController::setDateRange(std::string dateRange) {
    dateRange_ = std::move(dateRange);
    page_ = 0;
    rows_.clear();
    headerFilters_.clear();
    startSearch();
}

void OpdWorkListController::onChangePage(int page) {
    page_ = page;
    startSearch();
}

void OpdWorkListController::onItemCountChange(int count) {
    pageSize_ = count;
    startSearch();
}

// The groups are flattened into one list, because the filters below copy these conditions into
// each group they build: groups of two and one conditions become three conditions. The page goes
// back to 0 since the result may now be shorter.
void OpdWorkListController::setAppointmentSearchBody(const BaseFilter& filter) {
    headerFilters_.clear();
    for (const auto& group : filter.filter) headerFilters_.insert(headerFilters_.end(), group.begin(), group.end());
    page_ = 0;
    startSearch();
}

// The number goes up before notify(), so a listener that reads it on that call finds the new one.
void OpdWorkListController::raiseTableRevision() {
    ++tableRevision_;
    notify();
}

// The status is held in the row and again in the record it was made from, and all copies have to
// agree. False means that the row is gone, for instance because a search emptied the list while
// the request was under way.
bool OpdWorkListController::setRowStatus(const std::string& id, const std::string& status) {
    const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const LcAppointmentQueue& r) { return r.id == id; });
    if (row == rows_.end()) return false;
    row->status = status;
    if (row->appointment) row->appointment->status = status;
    if (row->queueEntry) row->queueEntry->status = status;
    return true;
}

// The shared end of callNextPatient and endCall. A refusal leaves the rows as they were and shows
// the server's own message or a general one. After a success the toast appears even if the row has
// left the list, but the table is only told when a row really changed.
void OpdWorkListController::finishCall(const ResponseMeta& reply, const std::string& id, const std::string& status,
                                       const char* doneKey) {
    if (!reply.isSuccess) {
        Notifier::error(HIS_LOCAL::messageOrError(reply.ownMessage()));
        return;
    }
    if (setRowStatus(id, status)) raiseTableRevision();
    Notifier::success(translate(doneKey));
}

// The row is taken by value because the list may be emptied during the wait. Its item type picks
// the service, as appointments and queue entries are called through different ones; both answers
// are cut down to their meta so that finishCall can treat them alike.
QCoro::Task<void> OpdWorkListController::callNextPatient(LcAppointmentQueue row) {
    QPointer<OpdWorkListController> self(this);
    ResponseMeta reply;
    if (row.itemType == HIS_LOCAL::kAppointmentItem) {
        auto answer = co_await AppointmentRepoImpl::instance().calling(row.id);
        reply = answer.meta();
    } else {
        auto answer = co_await QueueRepoImpl::instance().calling(row.id);
        reply = answer.meta();
    }
    // The controller may have gone while the request ran, and finishCall works on its members.
    if (!self) co_return;
    finishCall(reply, row.id, toWireString(AppointmentStatus::Calling), "Called");
}

// There is no request of its own for ending a call: the record is updated to Booked, and on
// success the row gets the same status here.
QCoro::Task<void> OpdWorkListController::endCall(LcAppointmentQueue row) {
    QPointer<OpdWorkListController> self(this);
    ResponseMeta reply;
    if (row.itemType == HIS_LOCAL::kAppointmentItem) {
        auto answer = co_await AppointmentRepoImpl::instance().updateAppointment(row.id, HIS_LOCAL::bookedAppointment());
        reply = answer.meta();
    } else {
        auto answer = co_await QueueRepoImpl::instance().updateQueueEntry(row.id, HIS_LOCAL::bookedQueueEntry());
        reply = answer.meta();
    }
    if (!self) co_return;
    finishCall(reply, row.id, toWireString(AppointmentStatus::Booked), "Call ended");
}

// Uses a slot of its own, so searches and this load do not void each other. If nobody is logged in
// or the reading fails, the list becomes empty and appointmentFilter() leaves its location group
// out.
QCoro::Task<void> OpdWorkListController::init() {
    const LoadSlot::Ticket ticket = init_.begin();
    std::vector<std::string> ids;
    try {
        const auto practitioner = co_await app_.getLoggedUser();
        // Checked between the two waits as well, so an overtaken load does not go on to ask for
        // the locations.
        if (!ticket) co_return;
        if (practitioner) ids = co_await practitioner->getLocationIds();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("locations not read", e);
    }
    if (!ticket) co_return;
    locationIds_ = std::move(ids);
}

// Asks for the practitioner's own appointments and, in a second group, for those at the
// practitioner's locations. Both groups repeat the status, date and header conditions, because a
// condition in one group does not narrow the other.
BaseFilter OpdWorkListController::appointmentFilter() const {
    BaseFilter filter;
    BaseFilter::Group byPractitioner = HIS_LOCAL::appointmentGroup(dateRange_, headerFilters_);
    byPractitioner.emplace_back("practitionerId", "EQ", Json(practitionerId()));
    filter.filter.push_back(std::move(byPractitioner));
    // Without locations the group could only match nothing, or everything on a lax server.
    if (!locationIds_.empty()) {
        BaseFilter::Group byLocation = HIS_LOCAL::appointmentGroup(dateRange_, headerFilters_);
        byLocation.emplace_back("locationId", "EQ", HIS_LOCAL::textList(locationIds_));
        filter.filter.push_back(std::move(byLocation));
    }
    filter.setRange(pageSize_, page_);
    filter.setSort(true, "dateTime");
    return filter;
}

// Here the range applies to the check-in time, and there is neither a status condition nor a
// location group. Page and size are those of the appointment search, which pageCount() counts on.
BaseFilter OpdWorkListController::queueFilter() const {
    BaseFilter filter;
    BaseFilter::Group group = headerFilters_;
    group.emplace_back("checkInAt", "BET", Json(dateRange_));
    group.emplace_back("practitionerId", "EQ", Json(practitionerId()));
    filter.filter.push_back(std::move(group));
    filter.setRange(pageSize_, page_);
    filter.setSort(false, "checkInAt");
    return filter;
}

// The first notify() shows the emptied list as loading before any request is sent. The searches
// run one after the other so that appointments stand ahead of queue entries whichever the server
// would answer first.
QCoro::Task<void> OpdWorkListController::search() {
    const LoadSlot::Ticket ticket = run_.begin();
    latestRun_ = ticket;
    loading_ = true;
    rows_.clear();
    total_ = 0;
    appointmentTotal_ = 0;
    queueTotal_ = 0;
    notify();
    co_await searchAppointments(ticket);
    if (!ticket) co_return;
    co_await searchQueue(ticket);
    // An overtaken run leaves without clearing loading_, which by then belongs to the newer run.
    // The lookups wait until here because they take their visit ids from the complete rows.
    if (!ticket) co_return;
    (void)getOpenEhrData(ticket);
    (void)searchEmdDiagnoses(ticket);
    // Loading ends without waiting for the two lookups; each calls notify() itself when its data
    // is in.
    loading_ = false;
    notify();
}

// Empties the rows, so it has to run before searchQueue, which only appends.
QCoro::Task<void> OpdWorkListController::searchAppointments(std::optional<LoadSlot::Ticket> run) {
    const LoadSlot::Ticket ticket = ticketOf(run);
    rows_.clear();
    try {
        auto reply = co_await AppointmentRepoImpl::instance().searchAppointment(appointmentFilter());
        if (!ticket) co_return;
        int count = 0;
        if (reply.result) {
            for (auto& appointment : reply.result->data) rows_.push_back(LcAppointmentQueue::of(std::move(appointment)));
            count = reply.result->totalCount;
        }
        // This is the server's total, not the number of rows on the page: 20 rows out of 45 record
        // 45, and 12 queue entries then bring total_ to 57.
        appointmentTotal_ = count;
        total_ += count;
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("appointments not read", e);
    }
}

// A failed reply adds no rows and leaves the queue total at the 0 set by search(), so the
// appointments stay on show by themselves.
QCoro::Task<void> OpdWorkListController::searchQueue(std::optional<LoadSlot::Ticket> run) {
    const LoadSlot::Ticket ticket = ticketOf(run);
    try {
        auto reply = co_await QueueRepoImpl::instance().searchQueueEntry(queueFilter());
        if (!ticket || !reply.isSuccess) co_return;
        int count = 0;
        if (reply.result) {
            for (auto& entry : reply.result->data) rows_.push_back(LcAppointmentQueue::of(std::move(entry)));
            count = reply.result->totalCount;
        }
        queueTotal_ = count;
        total_ += count;
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("queue entries not read", e);
    }
}

// Sends one id per row, repeats and blanks included. A reply that is not an object is replaced by
// an empty one, so readers can look up keys; after an exception the earlier texts stay.
QCoro::Task<void> OpdWorkListController::getOpenEhrData(std::optional<LoadSlot::Ticket> run) {
    const LoadSlot::Ticket ticket = ticketOf(run);
    try {
        Json data = co_await Helper::getOpenEhrDataByVisit(HIS_LOCAL::visitIds(rows_, false));
        if (!ticket) co_return;
        openEhrData_ = data.is_object() ? std::move(data) : Json::object();
        notify();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("form texts not read", e);
    }
}

// Without rows nothing is asked, but the screen is still notified. A successful reply replaces the
// whole map, while a failed one keeps the earlier lines.
QCoro::Task<void> OpdWorkListController::searchEmdDiagnoses(std::optional<LoadSlot::Ticket> run) {
    const LoadSlot::Ticket ticket = ticketOf(run);
    try {
        const std::vector<std::string> ids = HIS_LOCAL::visitIds(rows_, true);
        if (!ids.empty()) {
            auto reply = co_await EmdRepoImpl::instance().searchEmdDiagnosis(HIS_LOCAL::claimLineFilter(ids));
            if (!ticket) co_return;
            if (reply.isSuccess && reply.result) emdDiagnoses_ = HIS_LOCAL::linesByVisit(std::move(reply.result->data));
        }
        if (!ticket) co_return;
        notify();
    } catch (const std::exception& e) {
        HIS_LOCAL::logFailure("claim lines not read", e);
    }
}

} // namespace his

#include "moc_opd_work_list_controller.cpp"
