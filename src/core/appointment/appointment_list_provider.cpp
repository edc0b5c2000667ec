/*
 * Runs the slot list from one long-lived filter, so a term written by one choice still holds in
 * later searches. Calls that change the list edit this filter and then reach searchAppointment(),
 * some directly and some through reload(). Only reload() writes the kind term and the start-time
 * order, so it has to run before the narrower choice searches can rely on them. A LoadSlot ticket
 * guards the search and another the specialty lookup, and each is checked after the wait, before
 * members are touched. The static helpers at the end work on a single row and need no list state.
 */
#include "core/appointment/appointment_list_provider.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/appointment/appointment_provider.h"
#include "core/appointment/appointment_repo.h"
#include "core/appointment/appointment_statuses.h"
#include "core/base/date_extensions.h"
#include "core/base/list_response.h"
#include "core/directory/practitioner_repo.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr const char* kActive = "ACTIVE";
constexpr const char* kDisabled = "DISABLED";
constexpr const char* kPaid = "PAID";
constexpr const char* kPractitionerId = "practitionerId";
constexpr const char* kEquipmentId = "equipmentId";
constexpr const char* kStart = "startDateTime";
constexpr const char* kBookingPatient = "appointment/patient";
constexpr const char* kBooking = "appointment";

// A missing status is looked up as "", so callers need no check of their own.
bool isBooked(const std::optional<std::string>& status) {
    return fromWire<AppointmentStatus>(status.value_or("")) == AppointmentStatus::Booked;
}

// The value of the table's first term with that key, null when there is none.
Json termValue(const BaseFilter& filter, const std::string& key) {
    // The first match ends the search even if its value is null, which the caller then treats as
    // no term.
    for (const auto& group : filter.filter)
        for (const auto& term : group)
            if (term.key.value_or("") == key) return term.value;
    return Json();
}

} // namespace HIS_LOCAL
} // namespace

// A given provider overrides start and end. The range set here lasts until reload() writes the
// real page size.
AppointmentListProvider::AppointmentListProvider(bool practitionerMode, AppointmentProvider* provider, DateTime start,
                                                 DateTime end, QObject* parent)
    : QObject(parent), practitionerMode_(practitionerMode), provider_(provider), start_(start), end_(end) {
    filter_.setRange(100, 0);
    if (provider) {
        start_ = provider->startDate();
        end_ = provider->endDate();
        // The screen's period moved: the list follows it.
        connect(provider, &AppointmentProvider::changed, this, [this] {
            // The provider also emits changed for a new layout; setPeriod() sees equal dates then
            // and sends nothing.
            if (provider_) setPeriod(provider_->startDate(), provider_->endDate());
        });
    }
}

// While the provider lives its text wins over start_ and end_, which serve as the fallback once it
// is gone.
std::string AppointmentListProvider::periodText() const {
    return provider_ ? provider_->dateFilter() : Helper::dateToBaseFilterBet(start_, end_);
}

void AppointmentListProvider::writeDateTerm() { filter_.setFilterAnd(HIS_LOCAL::kStart, "BET", periodText()); }

// Without obj, terms of that key go whatever their obj; with it, only those of that obj, a missing
// one counting as "". So "patientId" can be dropped for "appointment" alone.
void AppointmentListProvider::removeTerms(const std::string& key, const std::optional<std::string>& obj) {
    for (auto& group : filter_.filter)
        std::erase_if(group, [&](const BaseFilterMapRequest& term) {
            return term.key.value_or("") == key && (!obj || term.obj.value_or("") == *obj);
        });
}

// Rows are emptied before the request, so the old page is not shown while loading. The kind term
// is written on each run because clearing a practitioner or device removes it along with the
// choice.
QCoro::Task<void> AppointmentListProvider::reload() {
    loading_ = true;
    rows_.clear();
    emit changed();
    filter_.setFilterAnd(practitionerMode_ ? HIS_LOCAL::kPractitionerId : HIS_LOCAL::kEquipmentId, "INN", true);
    writeDateTerm();
    filter_.setSort(true, HIS_LOCAL::kStart);
    filter_.setRange(pageSize_, pageIndex_);
    co_await searchAppointment();
}

QCoro::Task<void> AppointmentListProvider::fetchFromStart() {
    pageIndex_ = 0;
    co_await reload();
}

// A negative page becomes the first, so -1 asks for page 0.
QCoro::Task<void> AppointmentListProvider::onChangePage(int page) {
    pageIndex_ = std::max(0, page);
    co_await reload();
}

// A count of 0 or less keeps the page size but still reloads from the first page, since an old
// index would point at different rows under a new size.
QCoro::Task<void> AppointmentListProvider::onChangeItemCount(int count) {
    if (count > 0) pageSize_ = count;
    co_await fetchFromStart();
}

// Only the date term is rewritten; the range and the other terms go out as the filter last had
// them.
QCoro::Task<void> AppointmentListProvider::setPeriod(DateTime start, DateTime end) {
    if (start_.sameFields(start) && end_.sameFields(end)) co_return;
    start_ = start;
    end_ = end;
    writeDateTerm();
    co_await searchAppointment();
}

// Shared end of the list's searches. Starting a new one makes the earlier ticket stale, so replies
// that arrive out of order cannot overwrite newer rows.
QCoro::Task<void> AppointmentListProvider::searchAppointment() {
    const LoadSlot::Ticket ticket = search_.begin();
    loading_ = true;
    emit changed();
    // The body is taken now: the filter may change while the reply is on its way.
    const BaseFilter body = filter_;
    ResponseHelper<ListResponse<SlotWithAppointment>> reply;
    try {
        reply = co_await AppointmentRepoImpl::searchAppointmentSlotWithAppointment(body);
    } catch (const std::exception& e) {
        // An exception becomes a failed reply, so both kinds of failure clear the list and end the
        // loading state below.
        reply.fail(e.what());
    }
    // A stale reply leaves loading_ set, as the newer search is still running and will reset it.
    if (!ticket) co_return;
    // A successful reply without rows takes the other branch too, so both totals drop to 0
    // whatever the server counted.
    if (reply.isSuccess && reply.result && !reply.result->data.empty()) {
        rows_ = std::move(reply.result->data);
        totalCount_ = reply.result->totalCount;
        totalPage_ = reply.result->totalPage;
    } else {
        rows_.clear();
        totalCount_ = 0;
        totalPage_ = 0;
    }
    loading_ = false;
    emit changed();
}

// The specialty is stored and announced before the lookup, so the views can show it at once. The
// lookup has its own slot, so a list search started meanwhile does not cancel it.
QCoro::Task<void> AppointmentListProvider::onChooseSpecialty(Specialty specialty) {
    specialty_ = std::move(specialty);
    emit changed();
    const LoadSlot::Ticket ticket = specialtySearch_.begin();
    BaseFilter body;
    body.setRange(kSpecialtyPractitioners, 0);
    body.setFilterAnd("id", "EQ", specialty_->id.value_or(""), "speciality");
    ResponseHelper<ListResponse<Practitioner>> reply;
    try {
        reply = co_await PractitionerRepoImpl::searchPractitioner(body);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!ticket) co_return;
    // A failed lookup leaves the filter as it was.
    if (!reply.isSuccess || !reply.result) co_return;
    specialtyPractitionerIds_.clear();
    for (const Practitioner& p : reply.result->data)
        if (p.id) specialtyPractitionerIds_.push_back(*p.id);
    // A practitioner chosen earlier still takes precedence here over the ids just read.
    co_await searchByPractitioner();
}

QCoro::Task<void> AppointmentListProvider::choosePractitioner(Practitioner practitioner) {
    practitioner_ = std::move(practitioner);
    co_await searchByPractitioner();
}

// A chosen practitioner gives a single string, "" if it has no id; otherwise the value is an array
// of the specialty's ids, such as ["a","b"].
QCoro::Task<void> AppointmentListProvider::searchByPractitioner() {
    Json value;
    if (practitioner_) {
        value = practitioner_->id.value_or("");
    } else {
        value = Json::array();
        for (const std::string& id : specialtyPractitionerIds_) value.push_back(id);
    }
    filter_.setFilterAnd(HIS_LOCAL::kPractitionerId, "EQ", value);
    filter_.setRange(kChoiceRows, 0);
    co_await searchAppointment();
}

QCoro::Task<void> AppointmentListProvider::clearPractitioner() {
    practitioner_.reset();
    // This takes the kind term as well, so the list must load through reload(), which puts it
    // back.
    removeTerms(HIS_LOCAL::kPractitionerId, std::nullopt);
    co_await fetchFromStart();
}

QCoro::Task<void> AppointmentListProvider::clearSpecialty() {
    // A lookup still on its way must not bring the specialty's term back.
    specialtySearch_.cancel();
    practitioner_.reset();
    removeTerms(HIS_LOCAL::kPractitionerId, std::nullopt);
    specialty_.reset();
    co_await fetchFromStart();
}

QCoro::Task<void> AppointmentListProvider::chooseEquipment(std::optional<Equipment> equipment) {
    equipment_ = std::move(equipment);
    // A device without an id cannot narrow the list and is handled as no choice.
    if (!equipment_ || !equipment_->id) {
        equipment_.reset();
        removeTerms(HIS_LOCAL::kEquipmentId, std::nullopt);
        co_await fetchFromStart();
        co_return;
    }
    filter_.setFilterAnd(HIS_LOCAL::kEquipmentId, "EQ", *equipment_->id);
    filter_.setRange(kChoiceRows, 0);
    co_await searchAppointment();
}

// Terms from the previous table filter are removed first, so a header search the user has emptied
// stops applying. Date, practitioner and device terms stay. A "patientFull" term with "An" becomes
// "fullName" "LI" "An" on "appointment/patient"; keys not named here are ignored.
QCoro::Task<void> AppointmentListProvider::onChangeTableFilter(BaseFilter tableFilter) {
    removeTerms("fullName", std::string(HIS_LOCAL::kBookingPatient));
    removeTerms("code", std::string(HIS_LOCAL::kBookingPatient));
    removeTerms("serviceId", std::nullopt);
    removeTerms("patientId", std::string(HIS_LOCAL::kBooking));
    removeTerms("paymentStatus", std::string(HIS_LOCAL::kBooking));
    for (const auto& group : tableFilter.filter)
        for (const auto& term : group) {
            const std::string key = term.key.value_or("");
            if (key == "patientFull")
                filter_.setFilterAnd("fullName", "LI", term.value, HIS_LOCAL::kBookingPatient);
            else if (key == "appointment/patient/code")
                filter_.setFilterAnd("code", "LI", term.value, HIS_LOCAL::kBookingPatient);
            else if (key == "appointmentSlot/serviceFull")
                filter_.setFilterAnd("serviceId", "EQ", term.value);
        }
    // The header searches the table makes itself: the found patients and the payment status.
    if (const Json ids = HIS_LOCAL::termValue(tableFilter, "patientId"); !ids.is_null())
        filter_.setFilterAnd("patientId", "EQ", ids, HIS_LOCAL::kBooking);
    // Payment status keeps the operation the table chose, with "EQ" when it names none.
    for (const auto& group : tableFilter.filter)
        for (const auto& term : group)
            if (term.key.value_or("") == "paymentStatus")
                filter_.setFilterAnd("paymentStatus", term.operation.value_or("EQ"), term.value, HIS_LOCAL::kBooking);
    filter_.setRange(kChoiceRows, 0);
    co_await searchAppointment();
}

// The guard is needed because the list may be destroyed during the request; the result is then
// false even if the slot was enabled. A failed reload still gives true.
QCoro::Task<bool> AppointmentListProvider::enableSlot(std::string slotId) {
    const QPointer<AppointmentListProvider> self(this);
    ResponseHelper<AppointmentSlot> reply;
    try {
        reply = co_await AppointmentRepoImpl::enableAppointmentSlot(slotId);
    } catch (const std::exception& e) {
        reply.fail(e.what());
    }
    if (!self || !reply.isSuccess) co_return false;
    co_await self->reload();
    co_return true;
}

// Goes through JSON so the three related records can be set by key. One missing from the row is
// written as null, replacing what the booking held.
Appointment AppointmentListProvider::getFullAppointment(const SlotWithAppointment& row) {
    if (!row.appointment) return Appointment();
    Json map = row.appointment->toJson();
    map["patient"] = row.patient ? row.patient->toJson() : Json();
    map["service"] = row.service ? row.service->toJson() : Json();
    map["practitioner"] = row.practitioner ? row.practitioner->toJson() : Json();
    return Appointment::fromJson(map);
}

// The order of the checks is the order offered. An "ACTIVE" bookable slot without a booking gives
// booking, disable, history. Transfer looks at the booking's own status, cancel at the row's.
std::vector<AppointmentListAction> AppointmentListProvider::rowActions(const SlotWithAppointment& row) {
    using A = AppointmentListAction;
    std::vector<A> out;
    const std::string status = row.status.value_or("");
    const bool booking = row.appointment.has_value();
    if (booking && HIS_LOCAL::isBooked(row.appointment->status)) out.push_back(A::transfer);
    if (status == HIS_LOCAL::kActive && row.appointmentSlot && row.appointmentSlot->canBook()) out.push_back(A::booking);
    if (status == HIS_LOCAL::kActive) out.push_back(A::disable);
    if (status == HIS_LOCAL::kDisabled) out.push_back(A::enable);
    out.push_back(A::history);
    if (booking && HIS_LOCAL::isBooked(row.status)) out.push_back(A::cancel);
    if (booking) out.push_back(A::notes);
    // A missing payment status counts as unpaid, and an unset verified flag passes; only an
    // explicit false withholds payment.
    if (booking && row.appointment->paymentStatus.value_or("") != HIS_LOCAL::kPaid && row.patient &&
        row.patient->verified != std::optional<bool>(false))
        out.push_back(A::toPay);
    return out;
}

// A disabled slot without a reason gives "", not the booking's note.
std::string AppointmentListProvider::notesText(const SlotWithAppointment& row) {
    if (row.appointmentSlot && row.appointmentSlot->status.value_or("") == HIS_LOCAL::kDisabled)
        return row.appointmentSlot->reason.value_or("");
    if (row.appointment && row.appointment->lastNote) return row.appointment->lastNote->note.value_or("");
    return {};
}

} // namespace his

#include "moc_appointment_list_provider.cpp"
