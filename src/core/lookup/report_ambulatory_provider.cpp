/*
 * Builds a page of the outpatient report from two lists, appointments first and queue entries
 * after them, then adds clinical facts and claim lines for the visits found. Each change of page,
 * period, speciality or practitioner stores its value and restarts fetch, which empties the rows
 * and totals and awaits the lists one after the other. The two additions start only then, because
 * they need the visit ids collected from both lists. All steps of a run share one ticket, so a
 * newer run makes every late reply of the older one count for nothing.
 */
#include "core/lookup/report_ambulatory_provider.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/appointment/appointment_repo.h"
#include "core/appointment/queue_repo.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/log.h"
#include "core/lookup/report_claims.h"
#include "core/lookup/visit_lookups.h"
#include "core/net/guarded_reply.h"

namespace his {
namespace {
namespace HIS_LOCAL {

int pagesOfReport(int total, int pageSize) {
    // Division rounded up: with a page size of 10, 21 entries give 30 / 10 = 3 pages, 20 give 29 /
    // 10 = 2 and none give 0. A negative total counts as 0, and the size test avoids a division by
    // zero.
    return pageSize > 0 ? (std::max(total, 0) + pageSize - 1) / pageSize : 0;
}

// The terms both lists start with: the chosen speciality and practitioner.
void addChoices(BaseFilter& filter, const std::optional<std::string>& speciality,
                const std::optional<std::string>& practitioner) {
    if (speciality) filter.setFilterAnd("specialityId", "EQ", Json(*speciality));
    if (practitioner) filter.setFilterAnd("practitionerId", "EQ", Json(*practitioner));
}

} // namespace HIS_LOCAL
} // namespace

// end_ copies start_, so start_ has to be declared before end_ in the class.
ReportAmbulatoryProvider::ReportAmbulatoryProvider(QObject* parent)
    : QObject(parent), start_(Clock::now()), end_(start_) {
    startFetch();
}

int ReportAmbulatoryProvider::pageCount() const {
    // Both lists are read with the same page number, so the longer one decides: at 10 per page, 25
    // appointments and 12 queue entries make 3 pages. Beyond the end of the shorter list a page
    // holds rows of the other only.
    return std::max(HIS_LOCAL::pagesOfReport(appointmentTotal_, kPageSize),
                    HIS_LOCAL::pagesOfReport(queueTotal_, kPageSize));
}

void ReportAmbulatoryProvider::startFetch() {
    // Not awaited: the reload guards itself against newer ones and a closed holder.
    (void)fetch();
}

void ReportAmbulatoryProvider::onChangePage(int page) {
    // A negative page becomes the first one; there is no upper limit here.
    page_ = std::max(page, 0);
    startFetch();
}

void ReportAmbulatoryProvider::onChangeDate(DateTime start, DateTime end) {
    start_ = std::move(start);
    end_ = std::move(end);
    page_ = 0;
    startFetch();
}

void ReportAmbulatoryProvider::onChooseSpecialty(std::optional<std::string> id) {
    // An empty id means no choice, and addChoices then leaves the term out of both filters.
    specialityId_ = id && !id->empty() ? std::move(id) : std::nullopt;
    page_ = 0;
    startFetch();
}

void ReportAmbulatoryProvider::onChoosePractitioner(std::optional<std::string> id) {
    practitionerId_ = id && !id->empty() ? std::move(id) : std::nullopt;
    page_ = 0;
    startFetch();
}

BaseFilter ReportAmbulatoryProvider::appointmentFilter() const {
    BaseFilter filter;
    HIS_LOCAL::addChoices(filter, specialityId_, practitionerId_);
    filter.setFilterAnd("dateTime", "BET", Json(Helper::dateToBaseFilterBet(start_, end_)));
    filter.setSort(false, "dateTime");
    filter.setRange(kPageSize, page_);
    return filter;
}

BaseFilter ReportAmbulatoryProvider::queueFilter() const {
    BaseFilter filter;
    HIS_LOCAL::addChoices(filter, specialityId_, practitionerId_);
    filter.setFilterAnd("checkInAt", "BET", Json(Helper::dateToBaseFilterBet(start_, end_)));
    // Emergency entries are kept out of the queue half of the report.
    filter.setFilterAnd("baseType", "NEQ", Json("EMERGENCY"), "queue");
    filter.setSort(false, "checkInAt");
    filter.setRange(kPageSize, page_);
    return filter;
}

void ReportAmbulatoryProvider::addVisitId(const std::optional<std::string>& id) {
    const std::string visit = id.value_or("");
    // Keeps the order in which visits are first met. Rows without a visit id add "" once between
    // them.
    if (std::find(visitIds_.begin(), visitIds_.end(), visit) == visitIds_.end()) visitIds_.push_back(visit);
}

QCoro::Task<void> ReportAmbulatoryProvider::fetch() {
    const LoadSlot::Ticket ticket = run_.begin();
    loading_ = true;
    // The clinical facts and claim lines are not emptied here; those of the former run stay until
    // new ones land.
    rows_.clear();
    visitIds_.clear();
    totalCount_ = 0;
    appointmentTotal_ = 0;
    queueTotal_ = 0;
    notifyListeners();
    // Awaited before the queue search starts, which puts the appointments ahead of the queue
    // entries in rows_.
    co_await searchAppointments(ticket);
    // The search returns nothing, so only the ticket tells an outdated run from a failed search;
    // after a failure the run goes on with the other list.
    if (!ticket) co_return;
    co_await searchQueue(ticket);
    if (!ticket) co_return;
    // Not awaited: each rebuilds the grid when it lands, in either order.
    (void)getOpenEhrData(ticket);
    (void)searchEmdDiagnoses(ticket);
    // Lowered while both additions may still be running, so the rows can be shown before their
    // details arrive.
    loading_ = false;
    notifyListeners();
}

QCoro::Task<void> ReportAmbulatoryProvider::searchAppointments(LoadSlot::Ticket ticket) {
    auto reply = co_await guardedReply(AppointmentRepoImpl::instance().searchAppointment(appointmentFilter()));
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    for (auto& appointment : reply.result->data) {
        // The visit id has to be read before the next line moves the appointment away.
        addVisitId(appointment.visitId);
        rows_.push_back(LcAppointmentQueue::of(std::move(appointment)));
    }
    appointmentTotal_ = reply.result->totalCount;
    // Each list adds its share: 25 appointments and 12 queue entries make 37.
    totalCount_ += appointmentTotal_;
}

QCoro::Task<void> ReportAmbulatoryProvider::searchQueue(LoadSlot::Ticket ticket) {
    auto reply = co_await guardedReply(QueueRepoImpl::instance().searchQueueEntry(queueFilter()));
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    for (auto& entry : reply.result->data) {
        addVisitId(entry.visitId);
        rows_.push_back(LcAppointmentQueue::of(std::move(entry)));
    }
    queueTotal_ = reply.result->totalCount;
    totalCount_ += queueTotal_;
}

QCoro::Task<void> ReportAmbulatoryProvider::getOpenEhrData(LoadSlot::Ticket ticket) {
    // Starts as an empty object, so a failed read clears the facts shown before.
    Json data = Json::object();
    try {
        data = co_await Helper::getOpenEhrDataByVisit(ReportClaims::distinctVisitIds(visitIds_));
    } catch (const std::exception& e) {
        diag::print(std::string("Outpatient report: clinical facts not read: ") + e.what());
    }
    if (!ticket) co_return;
    // Anything that is not an object is replaced by an empty one, so readers of clinicalData_ can
    // rely on its kind.
    clinicalData_ = data.is_object() ? std::move(data) : Json::object();
    notifyListeners();
}

QCoro::Task<void> ReportAmbulatoryProvider::searchEmdDiagnoses(LoadSlot::Ticket ticket) {
    std::optional<ReportClaims::ByVisit> found = co_await ReportClaims::load(visitIds_);
    if (!ticket) co_return;
    // A failed search keeps the claim lines shown before.
    if (found) claims_ = std::move(*found);
    notifyListeners();
}

} // namespace his

#include "moc_report_ambulatory_provider.cpp"
