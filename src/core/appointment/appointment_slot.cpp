#include "core/appointment/appointment_slot.h"

#include <QString>

#include "core/base/date_extensions.h"
#include "core/base/schema.h"
#include "core/directory/practitioner.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his {
void AppointmentSlot::describe(Schema<AppointmentSlot>& s) {
    using A = AppointmentSlot;
    s.keepWhole(&A::raw)
        .field("id", &A::id)
        .date("startDateTime", &A::startDateTime)
        .date("endDateTime", &A::endDateTime)
        .field("slotCount", &A::slotCount)
        .field("status", &A::status)
        .field("practitionerId", &A::practitionerId)
        .field("locationId", &A::locationId)
        .field("equipmentId", &A::equipmentId)
        .field("activeSlotCount", &A::activeSlotCount)
        .field("serviceId", &A::serviceId)
        .field("specialityId", &A::specialityId)
        .field("reason", &A::reason);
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
        .field("priority", &Q::priority)
        .field("basedOnId", &Q::basedOnId)
        .field("service", &Q::service)
        .field("practitioner", &Q::practitioner)
        .field("patientId", &Q::patientId)
        .field("patient", &Q::patient)
        .field("speciality", &Q::speciality)
        .field("organization", &Q::organization)
        .field("visit", &Q::visit)
        .field("lastNote", &Q::lastNote)
        .field("paymentStatus", &Q::paymentStatus);
}
HIS_RECORD_DEFAULTS(QueueEntry)

EmrTableCells QueueEntry::cells() const {
    const std::string statusText =
        status ? translate(capitalizeCode(QString::fromStdString(*status))).toStdString() : std::string();
    const std::string day = checkInAt ? DateTimeFormatting::formatPattern(*checkInAt, "MMM dd yyyy") : std::string();
    const std::string number = priority ? std::to_string(*priority) : std::string();
    EmrTableCells out;
    out.add(service ? service->code.value_or("") : "").add(service ? service->name.value_or("") : "");
    out.add(statusText).add(day).add(practitioner ? practitioner->fullName() : "").add(number);
    return out;
}

std::string QueueEntry::toStringLine() const { return cells().line(); }

std::vector<EmrTableRowItem> QueueEntry::toStringLineList(std::optional<std::string>) const {
    return cells().items();
}

} // namespace his
