/*
 * Turns a booking into a visit registration and sends it. primaryOrderOf() reduces either booking
 * body to a PrimaryOrder, primaryOrderRegistration() wraps that as a single order line, and
 * registerPrimaryOrder() awaits the repository and reshapes its reply.
 */
#include "core/appointment/visit_registration.h"

#include "core/appointment/appointment_bodies.h"
#include "core/app/form/form_values.h"
#include "core/base/json_parse.h"
#include "core/orders/order_bodies.h"
#include "core/reception/visit_repo.h"

namespace his {
namespace visit_registration_detail {

// One template serves both bodies because they share these member names; toJson() keeps the whole
// booking next to the four fields copied out.
template <class Booking> PrimaryOrder bookingOrder(const Booking& body) {
    return PrimaryOrder{body.patientId, body.serviceId, body.specialityId, body.emd, body.toJson()};
}

// Callers must go by isSuccess, not by the status. The visit id is looked up in the body whether
// or not the registration succeeded.
ResponseHelper<std::string> registrationAnswer(const ResponseHelper<>& reply) {
    ResponseHelper<std::string> out;
    out.statusCode = 200;
    out.isSuccess = reply.isSuccess;
    out.message = reply.ownMessage();
    out.result = registeredVisitId(reply.body);
    return out;
}

} // namespace visit_registration_detail

PrimaryOrder primaryOrderOf(const CreateBodyAppointment& body) { return visit_registration_detail::bookingOrder(body); }
PrimaryOrder primaryOrderOf(const CreateBodyAppointmentQueue& body) { return visit_registration_detail::bookingOrder(body); }

CreateBodyMultipleOrder primaryOrderRegistration(const PrimaryOrder& order) {
    OrderDetailComplete line;
    line.serviceId = order.serviceId;
    line.specialityId = order.specialityId;
    line.emd = order.emd;
    line.primary = true;
    line.extraFields = FormValues::fromJson(order.body);
    std::vector<OrderDetailComplete> lines;
    lines.push_back(std::move(line));
    return CreateBodyMultipleOrder(std::move(lines), order.patientId);
}

QCoro::Task<ResponseHelper<std::string>> registerPrimaryOrder(PrimaryOrder order) {
    const auto reply = co_await VisitRepoImpl::instance().complete(primaryOrderRegistration(order));
    co_return visit_registration_detail::registrationAnswer(reply);
}

} // namespace his
