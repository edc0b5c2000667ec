/*
 * Turns a queue booking into the primary order of a new visit and registers it, through one
 * repository object that is created on first use.
 */
#include "core/appointment/queue_repo.h"

#include "core/appointment/appointment_bodies.h"
#include "core/appointment/appointment_endpoints.h"
#include "core/appointment/appointment_slot.h"
#include "core/appointment/visit_registration.h"

namespace his {

QueueRepoImpl& QueueRepoImpl::instance() {
    static QueueRepoImpl repo;
    return repo;
}

QueueRepoImpl::One<std::string> QueueRepoImpl::createQueueEntry(const CreateBodyAppointmentQueue& body) {
    return registerPrimaryOrder(primaryOrderOf(body));
}

} // namespace his
