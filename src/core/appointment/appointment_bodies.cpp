/*
 * Ties the members of each appointment and queue body to the JSON keys they travel under. A body's
 * describe() registers its keys on a Schema, either bound to a member with field() or date(), or
 * computed from the body with derived(). Keys for which a body has no member are registered with a
 * helper that yields JSON null, so the list of keys stays complete while the body holds just what
 * it can fill. The daily counts at the end go the other way: their describe() serves fromJson(),
 * which reads a reply.
 */
#include "core/appointment/appointment_bodies.h"

#include "core/base/schema.h"

namespace his {

namespace {
// A template because derived() is given a function taking the body's own type; each describe()
// that needs null keys takes the address of its own instance.
template <class B> Json appointmentBodyNull(const B&) { return Json(); }
} // namespace

// Several neighbouring parameters share the type optional string, so swapping two of them, such as
// serviceId and serviceType, still compiles and sends values under the wrong keys. The order here
// has to match the declaration in the header.
CreateBodyAppointment::CreateBodyAppointment(std::optional<std::string> appointmentSlotId_, DateTime dateTime_,
                                             bool emd_, std::optional<std::string> locationId_,
                                             std::shared_ptr<const Patient> patient_,
                                             std::optional<std::string> patientId_,
                                             std::optional<std::string> serviceId_,
                                             std::optional<std::string> serviceType_,
                                             std::optional<std::string> specialityId_,
                                             std::optional<std::string> description_,
                                             std::optional<std::string> externalHospitalId_,
                                             std::optional<bool> isOnline_)
    : appointmentSlotId(std::move(appointmentSlotId_)), dateTime(dateTime_), emd(emd_),
      locationId(std::move(locationId_)), patient(std::move(patient_)), patientId(std::move(patientId_)),
      serviceId(std::move(serviceId_)), serviceType(std::move(serviceType_)),
      specialityId(std::move(specialityId_)), description(std::move(description_)),
      externalHospitalId(std::move(externalHospitalId_)), isOnline(isOnline_) {}

// The patient record has no key here: just patientId identifies the patient in the JSON. A member
// added to the struct stays out of the JSON until it is registered here as well.
void CreateBodyAppointment::describe(Schema<CreateBodyAppointment>& s) {
    using B = CreateBodyAppointment;
    // One function pointer serves all the null keys below, since the result does not depend on the
    // body.
    const auto null = &appointmentBodyNull<B>;
    // dateTime is a plain DateTime and not an optional, so it goes through derived() and
    // toIsoString() and has a value in every body. practitionerId is registered as null because
    // this body has no practitioner member; the slot id is what names the booked time.
    s.field("patientId", &B::patientId)
        .field("appointmentSlotId", &B::appointmentSlotId)
        .derived("dateTime", [](const B& b) { return Json(b.dateTime.toIsoString()); })
        .derived("practitionerId", null)
        .derived("checkInTime", null)
        .derived("duration", null)
        .derived("purpose", null)
        .field("description", &B::description)
        .derived("comments", null)
        .derived("orderId", null)
        .field("serviceId", &B::serviceId)
        .derived("equipmentId", null)
        .field("isOnline", &B::isOnline)
        .field("serviceType", &B::serviceType)
        .derived("status", null)
        .field("specialityId", &B::specialityId)
        .field("emd", &B::emd)
        .derived("parentVisitId", null)
        .derived("basedOnId", null)
        .field("externalHospitalId", &B::externalHospitalId)
        .field("locationId", &B::locationId);
}
HIS_BODY_DEFAULTS(CreateBodyAppointment)

CreateBodyAppointmentQueue::CreateBodyAppointmentQueue(
    std::optional<DateTime> checkInAt_, std::optional<bool> emd_, std::optional<std::string> locationId_,
    std::shared_ptr<const Patient> patient_, std::optional<std::string> patientId_,
    std::optional<std::string> practitionerId_, std::optional<std::string> queueId_,
    std::optional<std::string> serviceId_, std::optional<std::string> specialityId_)
    : queueId(std::move(queueId_)), patientId(std::move(patientId_)), practitionerId(std::move(practitionerId_)),
      serviceId(std::move(serviceId_)), checkInAt(checkInAt_), specialityId(std::move(specialityId_)), emd(emd_),
      locationId(std::move(locationId_)), patient(std::move(patient_)) {}

// Unlike the slot body, this one carries the practitioner's id as a real value.
void CreateBodyAppointmentQueue::describe(Schema<CreateBodyAppointmentQueue>& s) {
    using B = CreateBodyAppointmentQueue;
    // priorityComment, parentVisitId and basedOnId are not constructor parameters. They keep their
    // initial values, an empty string for the first and no value for the other two, unless the
    // caller assigns them after construction. checkInAt is an optional DateTime and is registered
    // through date() instead of a hand-written conversion.
    s.field("queueId", &B::queueId)
        .field("patientId", &B::patientId)
        .field("practitionerId", &B::practitionerId)
        .field("serviceId", &B::serviceId)
        .field("priorityComment", &B::priorityComment)
        .date("checkInAt", &B::checkInAt)
        .field("specialityId", &B::specialityId)
        .field("parentVisitId", &B::parentVisitId)
        .field("emd", &B::emd)
        .field("basedOnId", &B::basedOnId)
        .field("locationId", &B::locationId);
}
HIS_BODY_DEFAULTS(CreateBodyAppointmentQueue)

void UpdateBodyAppointment::describe(Schema<UpdateBodyAppointment>& s) {
    using B = UpdateBodyAppointment;
    // The same null helper as for booking, instantiated for the update body because the function
    // type includes the body type.
    const auto null = &appointmentBodyNull<B>;
    // dateTime is null here even though an appointment has one: the struct has no member for it,
    // so a different time can be expressed just by naming another slot in appointmentSlotId.
    s.field("patientId", &B::patientId)
        .field("practitionerId", &B::practitionerId)
        .field("status", &B::status)
        .field("description", &B::description)
        .derived("dateTime", null)
        .field("serviceId", &B::serviceId)
        .field("comments", &B::comments)
        .derived("purpose", null)
        .derived("orderId", null)
        .field("appointmentSlotId", &B::appointmentSlotId)
        .derived("checkInTime", null)
        .derived("duration", null)
        .derived("equipmentId", null);
}
HIS_BODY_DEFAULTS(UpdateBodyAppointment)

void CreateBodyAppointmentNote::describe(Schema<CreateBodyAppointmentNote>& s) {
    using B = CreateBodyAppointmentNote;
    // All three members are registered, so nothing in a note body stays behind on the client.
    s.field("appointmentId", &B::appointmentId).field("note", &B::note).field("practitionerId", &B::practitionerId);
}
HIS_BODY_DEFAULTS(CreateBodyAppointmentNote)

void CreateBodyCancelAppointment::describe(Schema<CreateBodyCancelAppointment>& s) {
    using B = CreateBodyCancelAppointment;
    // The constructor calls its second parameter reason, but the key is cancellationReason, like
    // the member.
    s.field("appointmentId", &B::appointmentId).field("cancellationReason", &B::cancellationReason);
}
HIS_BODY_DEFAULTS(CreateBodyCancelAppointment)

void CreateBodyAppointmentTransfer::describe(Schema<CreateBodyAppointmentTransfer>& s) {
    using B = CreateBodyAppointmentTransfer;
    // transferToSlotId names the target slot; the body has no member for the slot the appointment
    // leaves.
    s.field("appointmentId", &B::appointmentId)
        .field("transferToSlotId", &B::transferToSlotId)
        .field("description", &B::description);
}
HIS_BODY_DEFAULTS(CreateBodyAppointmentTransfer)

void CreateBodySlotDisable::describe(Schema<CreateBodySlotDisable>& s) {
    // The reason is the whole body; the slot being disabled has no key here.
    s.field("reason", &CreateBodySlotDisable::reason);
}
HIS_BODY_DEFAULTS(CreateBodySlotDisable)

void UpdateBodyQueueEntry::describe(Schema<UpdateBodyQueueEntry>& s) {
    using B = UpdateBodyQueueEntry;
    // checkInAt has no member in this struct, so a queue entry's check-in time cannot be changed
    // by filling this body.
    s.field("queueId", &B::queueId)
        .field("patientId", &B::patientId)
        .field("priority", &B::priority)
        .field("priorityComment", &B::priorityComment)
        .field("status", &B::status)
        .field("practitionerId", &B::practitionerId)
        .field("locationId", &B::locationId)
        .derived("checkInAt", &appointmentBodyNull<B>);
}
HIS_BODY_DEFAULTS(UpdateBodyQueueEntry)

void DailyAppointmentPatientCount::describe(Schema<DailyAppointmentPatientCount>& s) {
    using D = DailyAppointmentPatientCount;
    // The keys equal the member names, so renaming a member needs no change to the string beside
    // it, while changing the string changes what is looked up in the reply.
    s.field("appointments", &D::appointments)
        .field("totalPatients", &D::totalPatients)
        .field("newPatients", &D::newPatients)
        .field("confirmed", &D::confirmed)
        .field("cancelled", &D::cancelled);
}
// Reading goes through the same describe() mapping, so a new count needs a member and a field()
// entry and no change here.
DailyAppointmentPatientCount DailyAppointmentPatientCount::fromJson(const Json& json) {
    return readRecord<DailyAppointmentPatientCount>(json);
}

} // namespace his
