#include "core/appointment/appointment_slot.h"

#include "core/base/schema.h"

namespace his {

void AppointmentSlot::describe(Schema<AppointmentSlot>& s) {
    s.keepWhole(&AppointmentSlot::raw).date("startDateTime", &AppointmentSlot::startDateTime);
}
HIS_RECORD_DEFAULTS(AppointmentSlot)

void AppointmentNote::describe(Schema<AppointmentNote>& s) {
    s.keepWhole(&AppointmentNote::raw).field("note", &AppointmentNote::note);
}
HIS_RECORD_DEFAULTS(AppointmentNote)

void QueueEntry::describe(Schema<QueueEntry>& s) {
    using Q = QueueEntry;
    s.keepWhole(&Q::raw)
        .field("id", &Q::id)
        .field("status", &Q::status)
        .field("visitId", &Q::visitId)
        .field("emd", &Q::emd)
        .date("checkInAt", &Q::checkInAt)
        .field("priority", &Q::priority);
}
HIS_RECORD_DEFAULTS(QueueEntry)

} // namespace his
