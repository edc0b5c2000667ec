/*
 * Builds the booking request for another hospital, whose address comes with the call.
 */
#include "core/appointment/appointment_endpoints.h"

#include "core/appointment/appointment.h"

namespace his {

RequestHelper<Appointment> AppointmentEndpoints::createPublicAppointment(const std::string& url, const BaseBody& body) {
    // The appended path starts with "/", so url comes without one.
    return buildRequest<Appointment>("POST", RequestHelperFactory::getUrl(url + "/appointment/public/appointment/"),
                                     body.toJson(), BodyRule::cleaned, std::nullopt, false);
}

} // namespace his
