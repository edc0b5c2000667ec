/*
 * Holds a nurse's chosen period and a paged list of outpatient appointments with clinical values
 * joined to it. The list searches by a period text, and a new text, page or filter starts another
 * search. Once rows arrive, a separate lookup fetches values by visit id, and vitalSignsOf joins
 * them to a row on demand. Appointment search, value lookup and arrival each have their own
 * LoadSlot, so they do not overtake each other.
 */
#include "core/nursing/nurse_patients_provider.h"

#include <exception>
#include <utility>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/appointment/appointment_bodies.h"
#include "core/appointment/appointment_repo.h"
#include "core/appointment/appointment_statuses.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/list_response.h"
#include "core/net/reply_message.h"
#include "core/net/response_helper.h"
#include "core/store/translator.h"

namespace his {

NursePatientsProvider::NursePatientsProvider(QObject* parent)
    : QObject(parent), startDate_(Clock::now()), endDate_(startDate_),
      periodText_(Helper::dateToBaseFilterBet(startDate_, endDate_)) {}

void NursePatientsProvider::onChangeDate(DateTime start, DateTime end) {
    startDate_ = start;
    endDate_ = end;
    // Rebuilt before the signal, so a listener reads a text that matches the new dates.
    periodText_ = Helper::dateToBaseFilterBet(startDate_, endDate_);
    emit changed();
}

NurseOpdAppointmentsProvider::NurseOpdAppointmentsProvider(std::string periodText, OpenEhrLookup openEhrLookup,
                                                           QObject* parent)
    : QObject(parent), periodText_(std::move(periodText)), openEhrLookup_(std::move(openEhrLookup)) {}

// The values are one object keyed by visit id. An absent entry, one that is no object and an empty
// one all count as no values.
std::optional<Json> NurseOpdAppointmentsProvider::vitalSignsOf(const Appointment& appointment) const {
    if (!appointment.visitId || !openEhrData_.is_object()) return std::nullopt;
    const auto found = openEhrData_.find(*appointment.visitId);
    if (found == openEhrData_.end() || !found->is_object() || found->empty()) return std::nullopt;
    return *found;
}

std::string NurseOpdAppointmentsProvider::openEhrValue(const Appointment& appointment, const char* key) const {
    const std::optional<Json> values = vitalSignsOf(appointment);
    if (!values) return {};
    const auto found = values->find(key);
    if (found == values->end() || found->is_null()) return {};
    // Strings are returned as they are, because dump would put quotes around them; other kinds use
    // their JSON form, so the number 37.5 becomes "37.5".
    return found->is_string() ? found->get<std::string>() : found->dump();
}

BaseFilter NurseOpdAppointmentsProvider::searchFilter() const {
    // Works on a copy, so the page, period and sort order are laid over the chosen filter without
    // being stored in it.
    BaseFilter filter = filter_;
    filter.setRange(kPageSize, page_);
    filter.setFilterAnd("dateTime", "BET", Json(periodText_));
    filter.setSort(false, "dateTime");
    return filter;
}

QCoro::Task<void> NurseOpdAppointmentsProvider::searchAppointments() {
    const LoadSlot::Ticket ticket = search_.begin();
    loading_ = true;
    notify();
    ResponseHelper<ListResponse<Appointment>> found;
    try {
        found = co_await AppointmentRepoImpl::searchAppointment(searchFilter());
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!ticket) co_return;
    // On failure the previous rows and totals stay, and only the loading flag changes. The rows
    // must be stored before the lookup starts, since it reads its visit ids from them.
    if (found.isSuccess && found.result) {
        appointments_ = std::move(found.result->data);
        totalPage_ = found.result->totalPage;
        totalCount_ = found.result->totalCount;
        // Not awaited: the rows show before their clinical values.
        (void)getOpenEhrData();
    }
    loading_ = false;
    notify();
}

QCoro::Task<void> NurseOpdAppointmentsProvider::getOpenEhrData() {
    // Taken even when there are no rows, so a lookup still running for the previous rows cannot
    // bring its values back.
    const LoadSlot::Ticket ticket = openEhr_.begin();
    if (appointments_.empty()) {
        openEhrData_ = Json::object();
        notify();
        co_return;
    }
    std::vector<std::string> visitIds;
    visitIds.reserve(appointments_.size());
    for (const Appointment& row : appointments_) visitIds.push_back(row.visitId.value_or(""));
    Json values = Json::object();
    try {
        // Without a lookup function the values stay an empty object, as they do after a failed
        // lookup.
        if (openEhrLookup_) values = co_await openEhrLookup_(std::move(visitIds));
    } catch (const std::exception&) {
        values = Json::object();
    }
    if (!ticket) co_return;
    openEhrData_ = values.is_object() ? std::move(values) : Json::object();
    notify();
}

void NurseOpdAppointmentsProvider::setPeriodText(std::string periodText) {
    // An unchanged text starts no search, so repeated calls with the same period cost nothing.
    if (periodText == periodText_) return;
    periodText_ = std::move(periodText);
    (void)searchAppointments();
}

void NurseOpdAppointmentsProvider::onChangePage(int page) {
    page_ = page;
    (void)searchAppointments();
}

void NurseOpdAppointmentsProvider::onChangeFilter(BaseFilter filter) {
    filter_ = std::move(filter);
    (void)searchAppointments();
}

QCoro::Task<bool> NurseOpdAppointmentsProvider::confirmArrived(Appointment appointment) {
    const std::string id = appointment.id.value_or("");
    // Without an id there is nothing to update, so it answers false with no request and no popup.
    if (id.empty()) co_return false;
    const LoadSlot::Ticket ticket = arrival_.begin();
    UpdateBodyAppointment body;
    body.status = toWireString(AppointmentStatus::Arrived);
    ResponseHelper<Appointment> reply;
    try {
        reply = co_await AppointmentRepoImpl::updateAppointment(id, body);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    // Asks only whether the provider still exists, not whether the ticket is current: a second
    // confirmation started meanwhile must not swallow this one's error or reload.
    if (!ticket.holderAlive()) co_return reply.isSuccess;
    if (!reply.isSuccess) {
        co_await Ports::popup().error(replyMessageOr(reply, translate("Error")));
        co_return false;
    }
    // Awaited, so the caller gets its answer after the reload attempt. The answer reports the
    // update itself, and stays true even if this search fails.
    co_await searchAppointments();
    co_return true;
}

// The selection is its own copy, so it survives a reload or page change that replaces the rows,
// and keeps the values it was picked with.
void NurseOpdAppointmentsProvider::select(Appointment appointment) {
    selected_ = std::move(appointment);
    notify();
}

void NurseOpdAppointmentsProvider::clearSelection() {
    selected_.reset();
    notify();
}

// Both limits are exclusive, and a drag beyond them is refused whole, not cut to the limit. The
// result tells the caller whether the width changed; a refusal sends no signal.
bool NurseOpdAppointmentsProvider::onUpdateListWidth(double drag, double screenWidth) {
    const double width = panelWidth_ + drag;
    if (width <= kPanelMinWidth || width >= screenWidth - kPanelScreenMargin) return false;
    panelWidth_ = width;
    notify();
    return true;
}

} // namespace his

#include "moc_nurse_patients_provider.cpp"
