/*
 * Builds a work-list row from an appointment or a queue entry and writes it out as JSON. Each of()
 * lifts the common keys from its source and then stores the source in the row. dateOrPriority()
 * and toJson() look for the appointment first and the queue entry second, while canCall() needs
 * just the lifted status.
 */
#include "core/appointment/lc_appointment_queue.h"

#include <string_view>

#include "core/appointment/appointment_statuses.h"
#include "core/base/date_extensions.h"

namespace his {
namespace {
namespace HIS_LOCAL {

std::string dayTime(const std::optional<DateTime>& value, std::string_view pattern) {
    return value ? DateTimeFormatting::formatPattern(*value, pattern) : std::string();
}

// An appointment without a slot gives "", but a queue entry keeps its separator: with neither
// check-in nor priority the result is " / ".
std::string dateOrPriorityOf(const LcAppointmentQueue& row) {
    if (row.appointment) {
        const auto& slot = row.appointment->appointmentSlot;
        return slot ? dayTime(slot->startDateTime, "yyyy-MM-dd HH:mm") : std::string();
    }
    if (row.queueEntry) {
        const auto& entry = *row.queueEntry;
        const std::string priority = entry.priority ? std::to_string(*entry.priority) : std::string();
        return dayTime(entry.checkInAt, "yyyy-MM-dd") + " / " + priority;
    }
    return {};
}

// A missing text becomes JSON null, so its key is still present in the map.
Json optionalText(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

} // namespace HIS_LOCAL
} // namespace

std::string LcAppointmentQueue::dateOrPriority() const { return HIS_LOCAL::dateOrPriorityOf(*this); }

LcAppointmentQueue LcAppointmentQueue::of(Appointment appointment) {
    LcAppointmentQueue row;
    row.emd = appointment.emd.value_or(false);
    row.visitId = appointment.visitId;
    row.itemType = "Appointment";
    row.id = appointment.id.value_or("");
    row.status = appointment.status;
    // The move comes last because the lines above still read the source.
    row.appointment = std::move(appointment);
    return row;
}

LcAppointmentQueue LcAppointmentQueue::of(QueueEntry entry) {
    LcAppointmentQueue row;
    row.emd = entry.emd.value_or(false);
    row.visitId = entry.visitId;
    row.itemType = "Queue";
    row.id = entry.id.value_or("");
    row.status = entry.status;
    row.queueEntry = std::move(entry);
    return row;
}

Json LcAppointmentQueue::toJson() const {
    Json map = appointment ? appointment->toJson() : queueEntry ? queueEntry->toJson() : Json::object();
    if (!map.is_object()) map = Json::object();
    // From here the row's values replace source keys of the same name; a source without an id ends
    // up with "".
    map["dateOrPriority"] = dateOrPriority();
    map["id"] = id;
    map["visitId"] = HIS_LOCAL::optionalText(visitId);
    map["itemType"] = itemType;
    map["emd"] = emd;
    map["status"] = HIS_LOCAL::optionalText(status);
    return map;
}

bool LcAppointmentQueue::canCall() const {
    using S = AppointmentStatus;
    // The cases list what blocks a call, so a status value not named here leaves the row callable.
    switch (fromWire<S>(status)) {
    case S::Calling:
    case S::Booking:
    case S::InService:
    case S::Fulfilled:
    case S::Cancelled:
    case S::Postponed:
    case S::EnteredInError:
    case S::Completed: return false;
    default: return true;
    }
}

} // namespace his
