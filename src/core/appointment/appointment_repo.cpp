#include "core/appointment/appointment_repo.h"

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_bodies.h"
#include "core/appointment/appointment_endpoints.h"
#include "core/appointment/appointment_slot.h"
#include "core/appointment/visit_registration.h"

namespace his {

AppointmentRepoImpl& AppointmentRepoImpl::instance() {
    static AppointmentRepoImpl repo;
    return repo;
}

AppointmentRepo::Page<Appointment> AppointmentRepoImpl::searchAppointment(const BaseFilter& filter) {
    return send(AppointmentEndpoints::searchAppointment(filter));
}
AppointmentRepo::Page<AppointmentSlot> AppointmentRepoImpl::searchAppointmentSlot(const BaseFilter& filter) {
    return send(AppointmentEndpoints::searchAppointmentSlot(filter));
}
AppointmentRepo::Page<SlotWithAppointment> AppointmentRepoImpl::searchAppointmentSlotWithAppointment(const BaseFilter& filter) {
    return send(AppointmentEndpoints::searchAppointmentSlotWithAppointment(filter));
}
AppointmentRepo::One<NoResult> AppointmentRepoImpl::createInvoice(std::string visitId) {
    return send(AppointmentEndpoints::createInvoice(visitId));
}
AppointmentRepo::Page<AppointmentAudit> AppointmentRepoImpl::searchAppointmentAudit(std::string appointmentId) {
    return send(AppointmentEndpoints::searchAppointmentAudit(appointmentId));
}
AppointmentRepo::Page<AppointmentSlotAudit> AppointmentRepoImpl::getAppointmentSlotAudit(std::string id) {
    return send(AppointmentEndpoints::getAppointmentSlotAudit(id));
}
AppointmentRepo::Page<AppointmentNote> AppointmentRepoImpl::searchAppointmentNote(const BaseFilter& filter) {
    return send(AppointmentEndpoints::searchAppointmentNote(filter));
}
AppointmentRepo::One<AppointmentNote> AppointmentRepoImpl::createAppointmentNote(const CreateBodyAppointmentNote& body) {
    return send(AppointmentEndpoints::createAppointmentNote(body));
}
AppointmentRepo::One<std::string> AppointmentRepoImpl::createAppointment(const CreateBodyAppointment& body) {
    return registerPrimaryOrder(primaryOrderOf(body));
}
AppointmentRepo::One<Appointment> AppointmentRepoImpl::book(std::string id) {
    return send(AppointmentEndpoints::book(id));
}
AppointmentRepo::One<Appointment> AppointmentRepoImpl::updateAppointment(std::string id, const UpdateBodyAppointment& body) {
    return send(AppointmentEndpoints::updateAppointment(id, body));
}
AppointmentRepo::One<Appointment> AppointmentRepoImpl::createPublicAppointment(std::string url, const CreateBodyAppointment& body) {
    return send(AppointmentEndpoints::createPublicAppointment(url, body));
}
AppointmentRepo::One<Appointment> AppointmentRepoImpl::cancelAppointment(const CreateBodyCancelAppointment& body) {
    return send(AppointmentEndpoints::cancelAppointment(body));
}
AppointmentRepo::One<AppointmentSlot> AppointmentRepoImpl::enableAppointmentSlot(std::string id) {
    return send(AppointmentEndpoints::enableAppointmentSlot(id));
}
AppointmentRepo::One<AppointmentSlot> AppointmentRepoImpl::disableAppointmentSlot(std::string id, std::optional<std::string> reason) {
    return send(AppointmentEndpoints::disableAppointmentSlot(id, CreateBodySlotDisable(std::move(reason))));
}
AppointmentRepo::One<Appointment> AppointmentRepoImpl::transferAppointment(const CreateBodyAppointmentTransfer& body) {
    return send(AppointmentEndpoints::transferAppointment(body));
}
AppointmentRepo::One<Appointment> AppointmentRepoImpl::calling(std::string id) {
    return send(AppointmentEndpoints::calling(id));
}
AppointmentRepo::One<Appointment> AppointmentRepoImpl::getAppointment(std::string id) {
    return send(AppointmentEndpoints::getAppointment(id));
}

} // namespace his
