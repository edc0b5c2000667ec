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

QueueRepo::Page<QueueEntry> QueueRepoImpl::searchQueueEntry(const BaseFilter& filter) {
    return send(QueueEndpoints::searchQueueEntry(filter));
}
QueueRepo::Page<QueueRoom> QueueRepoImpl::searchQueueRoom(const BaseFilter& filter) {
    return send(QueueEndpoints::searchQueueRoom(filter));
}
QueueRepo::One<std::string> QueueRepoImpl::createQueueEntry(const CreateBodyAppointmentQueue& body) {
    return registerPrimaryOrder(primaryOrderOf(body));
}
QueueRepo::One<QueueEntry> QueueRepoImpl::getQueueEntry(std::string id) { return send(QueueEndpoints::getQueueEntry(id)); }
QueueRepo::One<QueueEntry> QueueRepoImpl::calling(std::string id) { return send(QueueEndpoints::calling(id)); }
QueueRepo::One<QueueEntry> QueueRepoImpl::updateQueueEntry(std::string id, const UpdateBodyQueueEntry& body) {
    return send(QueueEndpoints::updateQueueEntry(id, body));
}

} // namespace his
