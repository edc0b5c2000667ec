/*
 * Holds the appointment calls that need a step before sending, such as wrapping an argument in a
 * body; the rest are constants in the class.
 */
#include "core/appointment/appointment_repo.h"

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_bodies.h"
#include "core/appointment/appointment_endpoints.h"
#include "core/appointment/appointment_slot.h"
#include "core/appointment/visit_registration.h"

namespace his {

// Created on first use and shared by later callers.
AppointmentRepoImpl& AppointmentRepoImpl::instance() {
    static AppointmentRepoImpl repo;
    return repo;
}

// The booking is turned into a primary order first, so the reply carries a visit's id, not an
// appointment.
AppointmentRepoImpl::One<std::string> AppointmentRepoImpl::createAppointment(const CreateBodyAppointment& body) {
    return registerPrimaryOrder(primaryOrderOf(body));
}
AppointmentRepoImpl::One<Appointment> AppointmentRepoImpl::createPublicAppointment(std::string url, const CreateBodyAppointment& body) {
    return send(AppointmentEndpoints::createPublicAppointment(url, body));
}
AppointmentRepoImpl::One<AppointmentSlot> AppointmentRepoImpl::disableAppointmentSlot(std::string id, std::optional<std::string> reason) {
    return send(AppointmentEndpoints::disableAppointmentSlot(id, CreateBodySlotDisable(std::move(reason))));
}

} // namespace his
