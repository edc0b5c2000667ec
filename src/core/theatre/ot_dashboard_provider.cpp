/*
 * Fills the dashboard's figures through separate requests and announces each applied result with
 * changed(). Each load takes a ticket from its own LoadSlot before it suspends and tests it
 * afterwards, so the loads run side by side and an outdated reply is dropped. The range and period
 * are stored before their searches start, because the request bodies are built from those members.
 * A failed reply keeps the earlier figures, except for the theatre rows, which are emptied when
 * their search begins.
 */
#include "core/theatre/ot_dashboard_provider.h"

#include <string>
#include <utility>

#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/list_response.h"
#include "core/net/guarded_reply.h"
#include "core/store/translator.h"
#include "core/templates/template_bodies.h"
#include "core/theatre/operation_bodies.h"
#include "core/theatre/ot_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// One day is sent as a range with the same date at both ends, without a time; rangeBody() sends
// full ISO date-times instead.
StartEndDateBody dayBody(const DateTime& day) {
    return StartEndDateBody(day.toDateString(), day.toDateString());
}

} // namespace HIS_LOCAL
} // namespace

// A single clock reading serves all three dates. The copies rely on today_ being declared before
// startDate_ and endDate_, as members are initialised in declaration order.
OtDashboardProvider::OtDashboardProvider(QObject* parent, bool load)
    : QObject(parent), today_(Clock::now()), startDate_(today_), endDate_(today_) {
    if (load) onInit();
}

void OtDashboardProvider::onInit() {
    // Starts the totals, procedure and period searches. The rooms and the schedules do not depend
    // on the range, so they are started separately and not repeated when it changes.
    onChangeDateRange(startDate_, endDate_);
    (void)searchOtRoom();
    (void)searchDashboardDoctorSchedule(HIS_LOCAL::dayBody(today_));
    (void)searchDashboardNurseSchedule(HIS_LOCAL::dayBody(today_));
}

StartEndDateBody OtDashboardProvider::rangeBody() const {
    return StartEndDateBody(startDate_.toIsoString(), endDate_.toIsoString());
}

void OtDashboardProvider::onChangeDateRange(DateTime start, DateTime end) {
    startDate_ = start;
    endDate_ = end;
    (void)searchDashboardTotal();
    (void)searchDashboardProcedure();
    (void)searchDashboardPeriod(period_);
}

QCoro::Task<void> OtDashboardProvider::searchDashboardTotal() {
    const LoadSlot::Ticket ticket = totalSearch_.begin();
    ResponseHelper<OtDashboardTotal> reply = co_await guardedReply(OtRepoImpl::searchDashboardTotal(rangeBody()));
    // The ticket is tested first, since no member may be touched once the provider is gone.
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    totals_ = std::move(*reply.result);
    emit changed();
}

QCoro::Task<void> OtDashboardProvider::searchDashboardProcedure() {
    const LoadSlot::Ticket ticket = procedureSearch_.begin();
    ResponseHelper<OtDashboardProcedureList> reply =
        co_await guardedReply(OtRepoImpl::searchDashboardProcedure(rangeBody()));
    // The list itself is optional: an absent one keeps the procedures held, while a present but
    // empty one replaces them.
    if (!ticket || !reply.isSuccess || !reply.result || !reply.result->data) co_return;
    procedures_ = std::move(*reply.result->data);
    emit changed();
}

QCoro::Task<void> OtDashboardProvider::searchDashboardPeriod(QString period) {
    // Stored before the request, so a later range change reuses this period even if the search
    // fails. The parameter is a copy, which lets onChangeDateRange() pass period_ itself.
    period_ = std::move(period);
    const LoadSlot::Ticket ticket = periodSearch_.begin();
    const OtDashboardPeriodBody body(startDate_, endDate_, period_.toStdString());
    ResponseHelper<OtDashboardPeriodList> reply = co_await guardedReply(OtRepoImpl::searchDashboardPeriod(body));
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    // An empty reply clears the chart too, unlike the schedules, which keep their list.
    chartPoints_.clear();
    // A period without a count is plotted as 0.
    for (const OtDashboardPeriod& entry : reply.result->data)
        chartPoints_.emplace_back(static_cast<double>(entry.count.value_or(0)), 0, std::nullopt, entry.periodStart);
    emit changed();
}

// A missing surgeon or procedure leaves its translated label in place with an empty name after it.
std::string OtDashboardProvider::fullInfoOf(const Surgery& surgery) {
    const std::string surgeon = surgery.mainPractitioner ? surgery.mainPractitioner->fullName() : std::string();
    const std::string procedure =
        surgery.procedure ? surgery.procedure->name.value_or(std::string()) : std::string();
    return translate("Surgeon").toStdString() + ": " + surgeon + " " + translate("Procedure").toStdString() + ": " +
           procedure;
}

QCoro::Task<void> OtDashboardProvider::searchOtRoom() {
    const LoadSlot::Ticket ticket = roomSearch_.begin();
    theatreRows_.clear();
    BaseFilter filter;
    filter.setRange(100, 0);
    ResponseHelper<ListResponse<OperationTheatre>> reply = co_await guardedReply(OtRepoImpl::searchOt(filter));
    if (!ticket || !reply.isSuccess || !reply.result || reply.result->data.empty()) co_return;
    // Collected aside because the loop suspends between theatres; a search that is overtaken then
    // leaves no partial table behind.
    std::vector<OtWithSurgery> rows;
    for (OperationTheatre& theatre : reply.result->data) {
        OtWithSurgery row;
        if (theatre.status == std::optional<std::string>("OCCUPIED")) {
            ResponseHelper<ListResponse<Surgery>> found =
                co_await guardedReply(OtRepoImpl::instance().searchSurgeryByOtId(theatre.id));
            // Tested after each wait inside the loop, as a newer search may start during any of
            // them. A failed surgery lookup does not stop the loop: the theatre still gets its
            // row, without a surgery.
            if (!ticket) co_return;
            if (found.isSuccess && found.result && !found.result->data.empty()) {
                // The text has to be made before the next line moves the surgery out of the reply.
                row.fullInfo = fullInfoOf(found.result->data.front());
                row.surgery = std::move(found.result->data.front());
            }
        }
        // Moved last, because the theatre's status and id are read above.
        row.ot = std::move(theatre);
        rows.push_back(std::move(row));
    }
    theatreRows_ = std::move(rows);
    emit changed();
}

QCoro::Task<void> OtDashboardProvider::searchDashboardDoctorSchedule(StartEndDateBody body) {
    // Not a coroutine itself: it creates the request and hands it on with the slot and the list
    // that belong to the doctors.
    return applySchedule(OtRepoImpl::searchDashboardDoctorSchedule(body), doctorSearch_, doctors_);
}

QCoro::Task<void> OtDashboardProvider::searchDashboardNurseSchedule(StartEndDateBody body) {
    return applySchedule(OtRepoImpl::searchDashboardNurseSchedule(body), nurseSearch_, nurses_);
}

QCoro::Task<void> OtDashboardProvider::applySchedule(QCoro::Task<ResponseHelper<OtDashboardPractitionerList>> call,
                                                     LoadSlot& slot, std::vector<OtDashboardPractitioner>& into) {
    // Doctors and nurses pass different slots, so starting one search does not outdate the other.
    const LoadSlot::Ticket ticket = slot.begin();
    // A QCoro task cannot be copied, so it is moved into the guard.
    ResponseHelper<OtDashboardPractitionerList> reply = co_await guardedReply(std::move(call));
    // The holder owns both the slot and the list: a current ticket means they still exist.
    if (!ticket || !reply.isSuccess || !reply.result || reply.result->data.empty()) co_return;
    into = std::move(reply.result->data);
    emit changed();
}

} // namespace his

#include "moc_ot_dashboard_provider.cpp"
