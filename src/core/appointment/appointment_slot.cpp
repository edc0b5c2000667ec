/*
 * Maps the slot, note, waiting-room and queue-entry records to their JSON keys and builds the
 * texts that lists and grids show from them. Each describe() adds a record's keys to a schema; a
 * plain key is bound to a member, while a derived key is computed from the record on demand.
 * LenientBaseTable and QueueEntry also alter keys they did not add, so the base record's keys must
 * already be in the schema when their describe() runs. The text helpers turn a missing value into
 * empty text, so a half-filled record still gives a row.
 */
#include "core/appointment/appointment_slot.h"

#include <QString>

#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/schema.h"
#include "core/directory/practitioner.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The first `n` characters (code points) of UTF-8 text, and its length in characters.
std::string utf8Prefix(const std::string& text, std::size_t n) {
    std::size_t i = 0, chars = 0;
    while (i < text.size() && chars < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The first byte gives the character's length: below 0x80 one byte, 110xxxxx two, 1110xxxx
        // three, 11110xxx four. Any other byte counts as one character of one byte, so malformed
        // text still moves `i` forward and the loop ends. With "Бат" and n = 2, `i` goes 0, 2, 4
        // and the result is "Ба".
        i += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        ++chars;
    }
    // A character cut off at the end of the text can carry `i` past it: a lone byte 0xD0 gives i =
    // 2 for a size of 1. The limit brings the length back to the real size.
    return text.substr(0, std::min(i, text.size()));
}

std::string time(const std::optional<DateTime>& at, const char* pattern) {
    return at ? DateTimeFormatting::formatPattern(*at, pattern) : std::string();
}

} // namespace HIS_LOCAL
} // namespace

Json practitionerShortName(const std::optional<Practitioner>& practitioner, bool pointWithoutLastName) {
    if (!practitioner) return Json();
    // This return must stay ahead of front(), which is undefined on an empty list.
    if (practitioner->name.empty()) return practitioner->fullName();
    const PersonName& first = practitioner->name.front();
    const std::string firstName = first.firstName.value_or("");
    const std::string last = first.lastName.value_or("");
    // A missing last name and an empty one are treated alike. "Бат" and "Болд" give "Ба. Болд";
    // with an empty last name the result is "Болд", or ". Болд" when the point is asked for.
    if (last.empty() && !pointWithoutLastName) return firstName;
    return HIS_LOCAL::utf8Prefix(last, 2) + ". " + firstName;
}

std::string servicePriceLine(const std::string& head, const Service& service) {
    // Without a price the label and the currency sign still appear, with nothing between them.
    const std::string price = service.price ? service.price->decimalText() : std::string();
    return head + " - " + service.name.value_or("") + " \nBase price: " + price + "₮";
}

void AppointmentSlot::describe(Schema<AppointmentSlot>& s) {
    using A = AppointmentSlot;
    // The derived entries take a function instead of a member, so they follow the current fields
    // and nothing has to be kept in step when a time, a service or a practitioner changes.
    s.date("startDateTime", &A::startDateTime)
        .date("endDateTime", &A::endDateTime)
        .field("slotCount", &A::slotCount)
        .field("status", &A::status)
        .field("practitionerId", &A::practitionerId)
        .field("locationId", &A::locationId)
        .field("equipmentId", &A::equipmentId)
        .field("activeSlotCount", &A::activeSlotCount)
        .field("practitioner", &A::practitioner)
        .field("serviceId", &A::serviceId)
        .field("service", &A::service)
        .derived("serviceFull", [](const A& a) { return Json(a.serviceFull()); })
        .derived("fullPractitioner", [](const A& a) { return Json(a.fullPractitioner()); })
        .field("equipment", &A::equipment)
        .derived("slotFullTime", [](const A& a) {
            // A missing time leaves its side blank: a start of 09:00 without an end gives "09:00 -
            // ".
            return Json(HIS_LOCAL::time(a.startDateTime, "HH:mm") + " - " + HIS_LOCAL::time(a.endDateTime, "HH:mm"));
        })
        .derived("slotFullDate", [](const A& a) { return Json(HIS_LOCAL::time(a.startDateTime, "yyyy-MM-dd HH:mm")); })
        .derived("pracNameSm", [](const A& a) { return practitionerShortName(a.practitioner); })
        .field("specialityId", &A::specialityId)
        .field("speciality", &A::speciality)
        .field("reason", &A::reason)
        .field("location", &A::location);
}
HIS_RECORD_DEFAULTS(AppointmentSlot)

bool AppointmentSlot::hasPassed() const {
    if (!startDateTime) return false;
    const auto now = Clock::now().checkedEpochMicros();
    const auto start = startDateTime->checkedEpochMicros();
    // The comparison is strict, so a slot starting exactly now has not passed. If either time has
    // no epoch value, the slot counts as not passed.
    return now && start && *now > *start;
}

// The status is compared exactly, so a missing or lower-case one closes the slot. A slot without a
// start counts as not passed and is judged by its status alone.
bool AppointmentSlot::canBook() const { return status == "ACTIVE" && !hasPassed(); }

std::string AppointmentSlot::serviceFull() const {
    return service ? servicePriceLine("Service code", *service) : std::string();
}

std::string AppointmentSlot::fullPractitioner() const {
    return (practitioner ? practitioner->fullName() : std::string()) + " \n";
}

void LenientBaseTable::describe(Schema<LenientBaseTable>& s) {
    using B = LenientBaseTable;
    // Setting the read mode in this shared base gives it to AppointmentNote and QueueRoom alike.
    // QueueEntry derives from BaseTableVoid directly and is not affected by a change here.
    s.date("dateCreated", &B::dateCreated, DateRead::KeepZoneLenient)
        .date("dateChanged", &B::dateChanged, DateRead::KeepZoneLenient)
        .date("dateVoided", &B::dateVoided, DateRead::KeepZoneLenient)
        .remove("creatorUser")
        .remove("modifierUser");
}
HIS_RECORD_DEFAULTS(LenientBaseTable)

void AppointmentNote::describe(Schema<AppointmentNote>& s) {
    using N = AppointmentNote;
    s.field("appointmentId", &N::appointmentId)
        .field("note", &N::note)
        .field("practitionerId", &N::practitionerId)
        .field("practitioner", &N::practitioner);
}
HIS_RECORD_DEFAULTS(AppointmentNote)

void QueueRoom::describe(Schema<QueueRoom>& s) {
    using Q = QueueRoom;
    // "totalPriority" is the limit that AppointmentTimeState::nextQueueNumber() holds the day's
    // entry count against.
    s.field("name", &Q::name)
        .field("locationId", &Q::locationId)
        .field("organizationId", &Q::organizationId)
        .field("totalPriority", &Q::totalPriority)
        .field("status", &Q::status)
        .field("location", &Q::location)
        .field("organization", &Q::organization)
        .field("baseType", &Q::baseType);
}
HIS_RECORD_DEFAULTS(QueueRoom)

void QueueEntry::describe(Schema<QueueEntry>& s) {
    using Q = QueueEntry;
    // Clearing just the write function keeps the key readable, whereas remove() in
    // LenientBaseTable drops it altogether. The result of fieldFor() is used at once, so both keys
    // have to exist in the schema by now.
    s.fieldFor("creatorUser")->write = nullptr;
    s.fieldFor("modifierUser")->write = nullptr;
    s.field("priority", &Q::priority)
        .field("priorityComment", &Q::priorityComment)
        .date("checkInAt", &Q::checkInAt, DateRead::LocalLenient)
        .field("checkOutAt", &Q::checkOutAt)
        .field("status", &Q::status)
        .field("queueId", &Q::queueId)
        .field("patientId", &Q::patientId)
        .field("serviceId", &Q::serviceId)
        .field("practitionerId", &Q::practitionerId)
        .field("locationId", &Q::locationId)
        .field("location", &Q::location)
        .field("practitioner", &Q::practitioner)
        .field("paymentStatus", &Q::paymentStatus)
        .field("patient", &Q::patient)
        .derived("pracNameSm", [](const Q& q) { return practitionerShortName(q.practitioner); })
        .field("visitId", &Q::visitId)
        .field("orderDetailId", &Q::orderDetailId)
        .field("specialityId", &Q::specialityId)
        .field("emd", &Q::emd)
        .field("speciality", &Q::speciality)
        .field("service", &Q::service)
        .field("visit", &Q::visit)
        .field("queue", &Q::queue)
        .field("basedOnId", &Q::basedOnId)
        .readOnly("organization", &Q::organization)
        .readOnly("lastNote", &Q::lastNote);
}
HIS_RECORD_DEFAULTS(QueueEntry)

EmrTableCells QueueEntry::cells() const {
    // A missing status skips the translation and gives an empty cell.
    const std::string statusText =
        status ? translate(capitalizeCode(QString::fromStdString(*status))).toStdString() : std::string();
    const std::string day = checkInAt ? DateTimeFormatting::formatPattern(*checkInAt, "MMM dd yyyy") : std::string();
    const std::string number = priority ? std::to_string(*priority) : std::string();
    EmrTableCells out;
    // The order of the add() calls is the column order, for the line and the item list alike. A
    // missing source still adds an empty cell; leaving it out would shift the later columns.
    out.add(service ? service->code.value_or("") : "").add(service ? service->name.value_or("") : "");
    out.add(statusText).add(day).add(practitioner ? practitioner->fullName() : "").add(number);
    return out;
}

std::string QueueEntry::toStringLine() const { return cells().line(); }

std::vector<EmrTableRowItem> QueueEntry::toStringLineList(std::optional<std::string>) const {
    return cells().items();
}

} // namespace his
