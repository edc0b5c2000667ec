/*
 * Supplies what the appointment dialogs show: menu entries for a slot cell, and state objects for
 * an appointment's details, a slot's history and an appointment's notes. Each state object starts
 * its load in the constructor and emits changed() as answers are taken in, so a dialog can draw at
 * once and refresh later. A load holds a ticket and tests it after each wait, before touching
 * members, so a superseded load leaves no trace. The history is the longest path: slot revisions
 * and bookings load side by side, then each booking's revisions, then the records that turn ids
 * into names.
 */
#include "core/appointment/appointment_dialog_states.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <QUrlQuery>

#include "core/appointment/appointment_repo.h"
#include "core/directory/service_repo.h"
#include "core/net/pms_api.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Only the label is translated; the value stays a fixed text, so code that handles the choice does
// not depend on the language.
DropdownItem item(const char* labelKey, const char* value) {
    return DropdownItem(translate(labelKey), QString::fromLatin1(value));
}

// Keeps first-met order and drops missing and empty ids, so the request body carries neither
// blanks nor repeats.
void addOnce(std::vector<std::string>& ids, const std::optional<std::string>& id) {
    if (!id || id->empty()) return;
    if (std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
}

std::map<std::string, Json> mapOf(const IdsMapResponse::Records& records) {
    std::map<std::string, Json> out;
    for (const auto& [id, record] : records) out.emplace(id, record);
    return out;
}

// The text under `key` of the record with that id; "" when either is missing or not a text.
QString mapText(const std::map<std::string, Json>& records, const std::optional<std::string>& id, const char* key) {
    if (!id) return {};
    const auto record = records.find(*id);
    if (record == records.end() || !record->second.is_object()) return {};
    const auto it = record->second.find(key);
    // A null or a number under the key counts as no text, so the conversion below runs on strings
    // only.
    if (it == record->second.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

} // namespace HIS_LOCAL
} // namespace

// ---- Slot cell menus

std::vector<DropdownItem> bookedSlotMenu(const Appointment& appointment) {
    // A missing status is neither BOOKED nor CANCELLED, so it gives Notes but no cancelling. A
    // BOOKED, unpaid appointment with a visit gets all five entries; a CANCELLED and PAID one gets
    // only View and History.
    std::vector<DropdownItem> items;
    const std::string status = appointment.status.value_or(std::string());
    if (status == "BOOKED") items.push_back(HIS_LOCAL::item("Cancel_appointment", "Cancel_appointment"));
    if (status != "CANCELLED") items.push_back(HIS_LOCAL::item("Notes", "Notes"));
    items.push_back(HIS_LOCAL::item("View", "View"));
    // A missing payment status counts as unpaid. An empty path means there is no visit to pay for,
    // so the entry is left out.
    if (appointment.paymentStatus.value_or(std::string()) != "PAID" && !toPayPath(appointment.visitId).empty())
        items.push_back(HIS_LOCAL::item("To_pay", "To_pay"));
    // The label is the same as in freeSlotMenu, but the value differs ("Status_history" here,
    // "history" there), so a handler can tell the two apart.
    items.push_back(HIS_LOCAL::item("History", "Status_history"));
    return items;
}

std::vector<DropdownItem> freeSlotMenu(const AppointmentSlot& slot) {
    std::vector<DropdownItem> items;
    if (slot.canBook()) {
        items.push_back(HIS_LOCAL::item("Appointment_booking", "Appointment_booking"));
        items.push_back(HIS_LOCAL::item("Disable", "Disable"));
    } else {
        items.push_back(HIS_LOCAL::item("Enable", "Enable"));
    }
    items.push_back(HIS_LOCAL::item("History", "history"));
    return items;
}

// The empty result doubles as the sign for "no visit", which bookedSlotMenu relies on. The id is
// encoded for the query: "a b" gives "/visitDetail?visitId=a%20b".
std::string toPayPath(const std::optional<std::string>& visitId) {
    if (!visitId || visitId->empty()) return {};
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("visitId"), QString::fromStdString(*visitId));
    return "/visitDetail?" + query.toString(QUrl::FullyEncoded).toStdString();
}

// ---- Details

AppointmentDetailsState::AppointmentDetailsState(Appointment appointment, QObject* parent)
    : QObject(parent), appointment_(std::move(appointment)) {
    (void)load();
}

QString AppointmentDetailsState::statusHint() const {
    // A missing status also differs from "CANCELLED" and gives no hint.
    if (appointment_.status != "CANCELLED") return {};
    return QString::fromStdString(appointment_.cancellationReason.value_or(std::string()));
}

QCoro::Task<void> AppointmentDetailsState::load() {
    const LoadSlot::Ticket ticket = slot_.begin();
    const std::string serviceId = appointment_.serviceId.value_or(std::string());
    // Without a service there is nothing to fetch, and the load ends without a signal.
    if (serviceId.empty()) co_return;
    auto reply = co_await ServiceRepoImpl::instance().getService(serviceId);
    if (!ticket) co_return;
    // A failed reply leaves service_ as it was; changed() is emitted either way.
    if (reply.isSuccess && reply.result) service_ = std::move(reply.result);
    emit changed();
}

// ---- History

BaseFilter slotBookingsFilter(const std::string& slotId) {
    BaseFilter filter;
    filter.setFilterAnd("appointmentSlotId", "EQ", Json(slotId));
    filter.setSort(false, "dateCreated");
    // One request and no further page. Every booking found costs loadAppointments two more
    // requests, its revisions and the id lookup, so 100 bookings mean up to 200.
    filter.setRange(100, 0);
    return filter;
}

// Collects ids from every revision, not just the latest, so that a practitioner or patient since
// replaced can still be named. Both inputs share the lists: booking revisions with p1, p1, p2 and
// a slot revision with p2 give the practitioners p1, p2.
CreateBodyIdsMap historyIdsMap(const std::vector<AppointmentAudit>& bookings,
                               const std::vector<AppointmentSlotAudit>& slotRevisions) {
    std::vector<std::string> patients, practitioners, organizations, locations, equipments, services, specialities;
    for (const AppointmentAudit& entry : bookings) {
        const Appointment& a = entry.record;
        HIS_LOCAL::addOnce(patients, a.patientId);
        HIS_LOCAL::addOnce(practitioners, a.practitionerId);
        HIS_LOCAL::addOnce(organizations, a.organizationId);
        HIS_LOCAL::addOnce(locations, a.locationId);
        HIS_LOCAL::addOnce(equipments, a.equipmentId);
        HIS_LOCAL::addOnce(services, a.serviceId);
    }
    for (const AppointmentSlotAudit& entry : slotRevisions) {
        const AppointmentSlot& s = entry.record;
        HIS_LOCAL::addOnce(practitioners, s.practitionerId);
        HIS_LOCAL::addOnce(locations, s.locationId);
        HIS_LOCAL::addOnce(equipments, s.equipmentId);
        HIS_LOCAL::addOnce(services, s.serviceId);
        HIS_LOCAL::addOnce(specialities, s.specialityId);
    }
    CreateBodyIdsMap body;
    body.patientIds = std::move(patients);
    body.practitionerIds = std::move(practitioners);
    body.organizationIds = std::move(organizations);
    body.locationIds = std::move(locations);
    body.equipmentIds = std::move(equipments);
    body.serviceIds = std::move(services);
    body.specialityIds = std::move(specialities);
    return body;
}

AppointmentHistoryState::AppointmentHistoryState(std::string slotId, QObject* parent)
    : QObject(parent), slotId_(std::move(slotId)) {
    (void)load();
}

QCoro::Task<void> AppointmentHistoryState::load() {
    const LoadSlot::Ticket ticket = slot_.begin();
    // Both tasks are started before the first wait, so they run side by side; the awaits below
    // only wait for both to end. They share one ticket, so a newer load() drops them together.
    QCoro::Task<void> slotAudits = loadSlotAudits(ticket);
    QCoro::Task<void> bookings = loadAppointments(ticket);
    co_await std::move(slotAudits);
    co_await std::move(bookings);
    if (!ticket) co_return;
    // The two loads return normally on a failed reply as well, so loading ends even when nothing
    // came back.
    isLoading_ = false;
    emit changed();
}

QCoro::Task<void> AppointmentHistoryState::loadSlotAudits(LoadSlot::Ticket ticket) {
    const std::string slotId = slotId_;
    auto reply = co_await AppointmentRepoImpl::instance().getAppointmentSlotAudit(slotId);
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    slotAudits_ = std::move(reply.result->data);
    emit changed();
}

QCoro::Task<void> AppointmentHistoryState::loadAppointments(LoadSlot::Ticket ticket) {
    const BaseFilter filter = slotBookingsFilter(slotId_);
    auto reply = co_await AppointmentRepoImpl::instance().searchAppointment(filter);
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    // The loop below appends, so the old revisions must go first or a second load would list them
    // twice. Clearing waits until the new bookings are here, so a failed search keeps what is
    // shown.
    appointmentAudits_.clear();
    appointments_ = std::move(reply.result->data);
    emit changed();
    // The ids are copied because appointments_ may be replaced by a newer load while the loop
    // waits.
    std::vector<std::string> ids;
    for (const Appointment& a : appointments_) ids.push_back(a.id.value_or(std::string()));
    std::size_t next = 0;
    // One booking at a time, so the revisions stay grouped in the order of the bookings and the
    // view grows with each answer. A failed answer skips that booking only.
    while (next < ids.size()) {
        ResponseHelper<ListResponse<AppointmentAudit>> audits =
            co_await AppointmentRepoImpl::instance().searchAppointmentAudit(ids[next]);
        ++next;
        // Tested before the append: a newer load may have cleared the list already, and its
        // revisions must not mix with these.
        if (!ticket) co_return;
        if (audits.isSuccess && audits.result) {
            auto& found = audits.result->data;
            appointmentAudits_.insert(appointmentAudits_.end(), std::make_move_iterator(found.begin()),
                                      std::make_move_iterator(found.end()));
            emit changed();
        }
        co_await refreshMaps(ticket);
        // refreshMaps returns normally when superseded, so the ticket has to be tested again
        // before the next request.
        if (!ticket) co_return;
    }
}

QCoro::Task<void> AppointmentHistoryState::refreshMaps(LoadSlot::Ticket ticket) {
    // Built from all revisions gathered so far, so replacing the whole maps below loses no earlier
    // name. Slot revisions may arrive between two rounds; the later round then includes their ids.
    const CreateBodyIdsMap body = historyIdsMap(appointmentAudits_, slotAudits_);
    auto reply = co_await PmsApi::getEntityMap(body);
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    patients_ = HIS_LOCAL::mapOf(reply.result->patients);
    practitioners_ = HIS_LOCAL::mapOf(reply.result->practitioners);
    emit changed();
}

// The line break is there even when the id is unknown or the maps have not loaded, so name and
// code keep their places.
QString AppointmentHistoryState::practitionerCell(const std::optional<std::string>& practitionerId) const {
    return HIS_LOCAL::mapText(practitioners_, practitionerId, "fullName") + QLatin1Char('\n') +
           HIS_LOCAL::mapText(practitioners_, practitionerId, "code");
}

QString AppointmentHistoryState::practitionerName(const std::optional<std::string>& practitionerId) const {
    return HIS_LOCAL::mapText(practitioners_, practitionerId, "fullName");
}

QString AppointmentHistoryState::patientCode(const std::optional<std::string>& patientId) const {
    return HIS_LOCAL::mapText(patients_, patientId, "code");
}

// Always three lines: a patient without a nationalityId gives name, empty line, phone.
QString AppointmentHistoryState::patientCell(const std::optional<std::string>& patientId) const {
    return HIS_LOCAL::mapText(patients_, patientId, "fullName") + QLatin1Char('\n') +
           HIS_LOCAL::mapText(patients_, patientId, "nationalityId") + QLatin1Char('\n') +
           HIS_LOCAL::mapText(patients_, patientId, "phone");
}

// ---- Notes

BaseFilter appointmentNotesFilter(const std::string& appointmentId) {
    BaseFilter filter;
    filter.setFilterAnd("appointmentId", "eq", Json(appointmentId));
    filter.setSort(false, "dateCreated");
    filter.setRange(100, 0);
    return filter;
}

// No stored id comes back as "", so a caller must rule that out before matching it against a
// record's id.
std::string loggedInPractitionerId() { return storedPractitionerId().value_or(std::string()); }

AppointmentNotesState::AppointmentNotesState(std::string appointmentId, QObject* parent)
    : QObject(parent), appointmentId_(std::move(appointmentId)) {
    (void)load();
}

// Sets the flag and signals only; notes_ is left alone until load() runs.
void AppointmentNotesState::markAdded() {
    added_ = true;
    emit changed();
}

QCoro::Task<void> AppointmentNotesState::load() {
    const LoadSlot::Ticket ticket = slot_.begin();
    const BaseFilter filter = appointmentNotesFilter(appointmentId_);
    auto reply = co_await AppointmentRepoImpl::instance().searchAppointmentNote(filter);
    if (!ticket) co_return;
    // A failed search keeps the notes already held, and loading ends all the same.
    if (reply.isSuccess && reply.result) notes_ = std::move(reply.result->data);
    isLoading_ = false;
    emit changed();
}

} // namespace his

#include "moc_appointment_dialog_states.cpp"
