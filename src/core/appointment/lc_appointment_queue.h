#pragma once

// One row of the outpatient work list: an appointment or a queue entry of the practitioner,
// with the source's keys the list reads lifted out.

#include <optional>
#include <string>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/record.h"

namespace his {

struct LcAppointmentQueue : BaseBody {
    // Exactly one of the two is present.
    std::optional<Appointment> appointment;
    std::optional<QueueEntry> queueEntry;
    bool emd = false;
    std::optional<std::string> visitId;
    std::string itemType;  // "Appointment" or "Queue"
    std::string id;        // "" when the source has none
    std::optional<std::string> status;

    static LcAppointmentQueue of(Appointment appointment);
    static LcAppointmentQueue of(QueueEntry entry);

    // An appointment's slot start "yyyy-MM-dd HH:mm"; a queue entry's check-in day "yyyy-MM-dd",
    // " / " and its priority; a missing part stays empty.
    std::string dateOrPriority() const;
    // `read` of the row's source, the appointment or the queue entry; none without a source.
    template <class F> auto fromSource(F read) const -> std::optional<decltype(read(*appointment))> {
        if (appointment) return read(*appointment);
        if (queueEntry) return read(*queueEntry);
        return std::nullopt;
    }

    // The source's map with "dateOrPriority", "id", "visitId", "itemType", "emd" and "status"
    // set over it. "dateOrPriority": an appointment's slot start "yyyy-MM-dd HH:mm"; a queue
    // entry's check-in day "yyyy-MM-dd", " / " and its priority; a missing part stays empty.
    Json toJson() const override;
    // False while a call is under way or the row is served, closed or booking; a row without a
    // status and one back in "BOOKED" can be called.
    bool canCall() const;
};

} // namespace his
