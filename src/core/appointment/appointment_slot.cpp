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

} // namespace his
