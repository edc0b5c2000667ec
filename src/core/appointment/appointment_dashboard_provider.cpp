/*
 * Keeps one shown day and turns the server's answers about it into counts. Changing the day clears
 * the figures and starts three loads together; the slot search follows once the appointment search
 * has succeeded. An answer is used only while its ticket holds and its day is still shown; it is
 * then counted into the members and changed() is emitted. Appointments, slots and queue tickets
 * meet in the practitioner rows, which rowOf finds or adds by id, so the answers may arrive in
 * different orders and each fills its own figures.
 */
#include "core/appointment/appointment_dashboard_provider.h"

#include <algorithm>
#include <exception>
#include <map>
#include <utility>

#include "core/appointment/appointment_endpoints.h"
#include "core/appointment/appointment_repo.h"
#include "core/appointment/queue_repo.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr std::int64_t kSecondsPerDay = 86400;

} // namespace HIS_LOCAL
} // namespace

Json LcAppointmentDashboardCancelledCount::toJson() const {
    Json out = Json::object();
    out["reason"] = reason;
    out["count"] = count;
    return out;
}

// The first changed() goes out before anyone can be connected, so a view has to read the state
// once after construction instead of waiting for that signal.
AppointmentDashboardProvider::AppointmentDashboardProvider(QObject* parent)
    : QObject(parent), currentDate_(Clock::now()) {
    onChangeDate();
}

void AppointmentDashboardProvider::addDate() {
    currentDate_ = currentDate_.addSeconds(HIS_LOCAL::kSecondsPerDay);
    onChangeDate();
}

void AppointmentDashboardProvider::subtractDate() {
    currentDate_ = currentDate_.addSeconds(-HIS_LOCAL::kSecondsPerDay);
    onChangeDate();
}

// Data is cleared and announced before the loads start, so a view never shows the old day's
// figures under the new date. practitionerIds_ must be cleared together with practitionerCounts_,
// because rowOf uses a position in one as the index into the other.
void AppointmentDashboardProvider::onChangeDate() {
    counts_.reset();
    appointments_.clear();
    cancelledCounts_.clear();
    practitionerCounts_.clear();
    practitionerIds_.clear();
    wardCounts_.clear();
    // The other three loads begin anew just below, but a slot search begins only after an
    // appointment answer. Without the cancel, going a day on and back at once would let the first
    // slot search pass stillShown, as its day is shown again.
    slotLoad_.cancel();  // a slot search of the day before changes nothing
    emit changed();
    getDashboardStats(currentDate_);
    searchAppointment(currentDate_);
    searchQueueEntries(currentDate_);
}

// Compares the calendar date only, so the time of day carried in currentDate_ plays no part.
bool AppointmentDashboardProvider::stillShown(const DateTime& day) const {
    return day.toDateString() == currentDate_.toDateString();
}

// No further page is requested after this one, so the row range has to cover a whole day for the
// counts to be complete. The same holds for the other two filters.
BaseFilter AppointmentDashboardProvider::appointmentFilter(const DateTime& day) {
    BaseFilter filter;
    filter.setRange(kDayRows, 0);
    filter.setFilterAnd("dateTime", "DATE", Json(day.toDateString()));
    return filter;
}

BaseFilter AppointmentDashboardProvider::slotFilter(const DateTime& day) {
    BaseFilter filter;
    filter.setRange(kDayRows, 0);
    filter.setFilterAnd("startDateTime", "DATE", Json(day.toDateString()));
    return filter;
}

BaseFilter AppointmentDashboardProvider::queueFilter(const DateTime& day) {
    BaseFilter filter;
    filter.setRange(kQueueRows, 0);
    filter.setFilterAnd("checkInAt", "DATE", Json(day.toDateString()));
    return filter;
}

// The day is taken by value: the copy lives in the coroutine while it waits, whereas currentDate_
// may move on in the meantime.
QCoro::Task<void> AppointmentDashboardProvider::getDashboardStats(DateTime day) {
    const LoadSlot::Ticket ticket = statsLoad_.begin();
    ResponseHelper<DailyAppointmentPatientCount> reply;
    try {
        reply = co_await PmsApi::getDailyAppointmentPatientCount(day);
    } catch (const std::exception& e) {
        // An exception becomes a failed reply, so both kinds of failure take the same path below.
        reply.fail(e.what());
    }
    if (!ticket || !stillShown(day)) co_return;
    // On failure counts_ stays empty as onChangeDate left it, yet loading_ still ends, so a view
    // does not wait forever.
    if (reply.isSuccess && reply.result) counts_ = std::move(*reply.result);
    loading_ = false;
    emit changed();
}

QCoro::Task<void> AppointmentDashboardProvider::searchAppointment(DateTime day) {
    const LoadSlot::Ticket ticket = appointmentLoad_.begin();
    const BaseFilter filter = appointmentFilter(day);
    ResponseHelper<ListResponse<Appointment>> reply;
    try {
        reply = co_await AppointmentRepoImpl::searchAppointment(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket || !stillShown(day)) co_return;
    // A failed search also stops the chain: no slot search is started, and the rows' slotCount
    // stays absent rather than 0.
    if (!reply.isSuccess) co_return;
    // A successful reply without a result counts as a day with no appointments, and the slot
    // search still runs.
    appointments_ = reply.result ? std::move(reply.result->data) : std::vector<Appointment>();
    processAppointment();
    searchAppointmentSlots(day);
}

QCoro::Task<void> AppointmentDashboardProvider::searchAppointmentSlots(DateTime day) {
    const LoadSlot::Ticket ticket = slotLoad_.begin();
    const BaseFilter filter = slotFilter(day);
    ResponseHelper<ListResponse<AppointmentSlot>> reply;
    try {
        reply = co_await AppointmentRepoImpl::searchAppointmentSlot(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket || !stillShown(day)) co_return;
    if (!reply.isSuccess) co_return;
    processSlots(reply.result ? reply.result->data : std::vector<AppointmentSlot>());
}

QCoro::Task<void> AppointmentDashboardProvider::searchQueueEntries(DateTime day) {
    const LoadSlot::Ticket ticket = queueLoad_.begin();
    const BaseFilter filter = queueFilter(day);
    ResponseHelper<ListResponse<QueueEntry>> reply;
    try {
        reply = co_await QueueRepoImpl::searchQueueEntry(filter);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket || !stillShown(day)) co_return;
    if (!reply.isSuccess) co_return;
    processQueueEntries(reply.result ? reply.result->data : std::vector<QueueEntry>());
}

// The returned reference is good only until the next call, since adding a row may move the
// vector's storage. An existing row keeps the practitioner record it was created with; the
// argument matters for a new row only. With ids {"a", "b"}, "b" is found at position 1 and gives
// practitionerCounts_[1].
LcAppointmentDashboardPractitionerCount& AppointmentDashboardProvider::rowOf(const std::string& id,
                                                                              const Practitioner& practitioner) {
    const auto it = std::find(practitionerIds_.begin(), practitionerIds_.end(), id);
    if (it != practitionerIds_.end()) return practitionerCounts_[std::size_t(it - practitionerIds_.begin())];
    practitionerIds_.push_back(id);
    LcAppointmentDashboardPractitionerCount row;
    row.practitioner = practitioner;
    practitionerCounts_.push_back(std::move(row));
    return practitionerCounts_.back();
}

// Counts into local lists first and then assigns, so a second run over the same appointments gives
// the same figures instead of doubling them. Cancelled appointments also count towards their ward
// and their practitioner's total: three appointments of one practitioner, one FULFILLED and one
// CANCELLED, give total 3 and fulfilled 1.
void AppointmentDashboardProvider::processAppointment() {
    std::vector<LcAppointmentDashboardCancelledCount> reasons;
    std::vector<LcAppointmentDashboardWardCount> wards;
    struct Counted {
        std::string id;
        Practitioner practitioner;
        std::int64_t total = 0;
        std::int64_t fulfilled = 0;
    };
    std::vector<Counted> practitioners;
    for (const Appointment& appointment : appointments_) {
        const std::string status = appointment.status.value_or(std::string());
        if (status == "CANCELLED") {
            const std::string reason = appointment.cancellationReason.value_or(std::string());
            auto it = std::find_if(reasons.begin(), reasons.end(), [&](const auto& r) { return r.reason == reason; });
            if (it == reasons.end())
                reasons.push_back({reason, 1});
            else
                ++it->count;
        }
        if (appointment.location && appointment.location->parentId) {
            const std::string& wardId = *appointment.location->parentId;
            auto it = std::find_if(wards.begin(), wards.end(), [&](const auto& w) { return w.wardId == wardId; });
            if (it == wards.end()) {
                wards.push_back({wardId, std::nullopt, 0});
                // push_back may have moved the elements, so the iterator is taken afresh before it
                // is used.
                it = wards.end() - 1;
            }
            ++it->count;
            // The last appointment of a ward decides its record, even when that one carries no
            // parent location and so clears an earlier one.
            if (appointment.location->parentLocation)
                it->ward = **appointment.location->parentLocation;
            else
                it->ward.reset();
        }
        if (appointment.practitioner) {
            const std::string id = appointment.practitioner->id.value_or(std::string());
            auto it = std::find_if(practitioners.begin(), practitioners.end(), [&](const auto& p) { return p.id == id; });
            if (it == practitioners.end()) {
                practitioners.push_back({id, *appointment.practitioner, 0, 0});
                it = practitioners.end() - 1;
            } else {
                it->practitioner = *appointment.practitioner;
            }
            ++it->total;
            if (status == "FULFILLED") ++it->fulfilled;
        }
    }
    if (!reasons.empty()) cancelledCounts_ = std::move(reasons);
    if (!wards.empty()) wardCounts_ = std::move(wards);
    for (const Counted& counted : practitioners) {
        auto& row = rowOf(counted.id, counted.practitioner);
        row.total = counted.total;
        row.fulfilled = counted.fulfilled;
    }
    emit changed();
}

void AppointmentDashboardProvider::processSlots(const std::vector<AppointmentSlot>& daySlots) {
    // The map sorts by id, so this list keeps the order in which practitioners were first met.
    // Slots of b, a, b give the order b, a with counts 2 and 1, and new rows are added in that
    // order.
    std::vector<std::pair<std::string, Practitioner>> order;
    std::map<std::string, std::int64_t> counts;
    for (const AppointmentSlot& slot : daySlots) {
        if (!slot.practitioner) continue;
        const std::string id = slot.practitioner->id.value_or(std::string());
        if (!counts.count(id)) order.emplace_back(id, *slot.practitioner);
        ++counts[id];
    }
    for (const auto& [id, practitioner] : order) rowOf(id, practitioner).slotCount = counts[id];
    emit changed();
}

void AppointmentDashboardProvider::processQueueEntries(const std::vector<QueueEntry>& entries) {
    struct Counted {
        std::string id;
        std::optional<Practitioner> practitioner;
        std::int64_t count = 0;
        // Each queue is held once per practitioner, so its capacity is not added again for every
        // ticket. Three tickets in a queue with totalPriority 20 and one in a queue with 10 give
        // queueCount 4 and queueCapacity 30, not 70.
        std::vector<std::pair<std::string, std::optional<QueueRoom>>> rooms;  // by queue id
    };
    std::vector<Counted> practitioners;
    for (const QueueEntry& entry : entries) {
        if (!entry.practitionerId) continue;
        const std::string& id = *entry.practitionerId;
        auto it = std::find_if(practitioners.begin(), practitioners.end(), [&](const auto& p) { return p.id == id; });
        if (it == practitioners.end()) {
            practitioners.push_back({id, std::nullopt, 0, {}});
            it = practitioners.end() - 1;
        }
        ++it->count;
        // Tickets are grouped by practitionerId, while the record may be present on some of them
        // only; the last one present is kept.
        if (entry.practitioner) it->practitioner = *entry.practitioner;
        const std::string queueId = entry.queueId.value_or(std::string());
        auto room = std::find_if(it->rooms.begin(), it->rooms.end(), [&](const auto& r) { return r.first == queueId; });
        if (room == it->rooms.end())
            it->rooms.emplace_back(queueId, entry.queue);
        else
            room->second = entry.queue;
    }
    for (const Counted& counted : practitioners) {
        // A row needs a practitioner record, so an id whose tickets all came without one gets no
        // row.
        if (!counted.practitioner) continue;
        std::int64_t capacity = 0;
        for (const auto& [queueId, room] : counted.rooms)
            if (room) capacity += room->totalPriority.value_or(0);
        auto& row = rowOf(counted.id, *counted.practitioner);
        row.queueCount = counted.count;
        row.queueCapacity = capacity;
    }
    emit changed();
}

} // namespace his

#include "moc_appointment_dashboard_provider.cpp"
