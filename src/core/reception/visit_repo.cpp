/*
 * Reads two kinds of visit reply strictly and runs the all-booked query. checkAllBooked awaits the
 * send and passes the finished reply to bookedOf, while registeredVisitId works on reply text
 * alone and sends nothing.
 */
#include "core/reception/visit_repo.h"

#include "core/base/json_parse.h"
#include "core/orders/order_bodies.h"
#include "core/reception/reception_endpoints.h"
#include "core/reception/visit.h"

namespace his {

std::optional<std::string> registeredVisitId(const std::optional<std::string>& replyText) {
    if (!replyText || replyText->empty()) return std::nullopt;
    const Json visit = parseJsonOrDiscarded(*replyText);
    if (!visit.is_object()) return std::nullopt;
    const auto id = visit.find("id");
    if (id == visit.end() || !id->is_string()) return std::nullopt;
    return id->get<std::string>();
}

namespace visit_detail {

std::optional<bool> bookedOf(const ResponseHelper<bool>& reply) {
    if (!reply.isSuccess || !reply.body) return std::nullopt;
    if (*reply.body == "true") return true;
    if (*reply.body == "false") return false;
    return std::nullopt;
}

} // namespace visit_detail

VisitRepoImpl& VisitRepoImpl::instance() {
    static VisitRepoImpl repo;
    return repo;
}

// The id is taken by value so that the coroutine frame owns it while the call is suspended; the
// caller's string may be gone by then.
QCoro::Task<std::optional<bool>> VisitRepoImpl::checkAllBooked(std::string visitId) {
    const auto reply = co_await send(VisitEndpoints::checkAllBooked(visitId));
    co_return visit_detail::bookedOf(reply);
}
} // namespace his
