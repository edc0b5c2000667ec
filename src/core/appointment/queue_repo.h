#pragma once

// The waiting-room queues and their entries.

#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct QueueEntry;
struct QueueRoom;
struct CreateBodyAppointmentQueue;
struct UpdateBodyQueueEntry;

class QueueRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual Page<QueueEntry> searchQueueEntry(const BaseFilter& filter) = 0;
    virtual Page<QueueRoom> searchQueueRoom(const BaseFilter& filter) = 0;
    // Registers a visit whose primary order is the queue entry (visit_registration.h); the result
    // is the visit's id.
    virtual One<std::string> createQueueEntry(const CreateBodyAppointmentQueue& body) = 0;
    virtual One<QueueEntry> getQueueEntry(std::string id) = 0;
    virtual One<QueueEntry> calling(std::string id) = 0;
    virtual One<QueueEntry> updateQueueEntry(std::string id, const UpdateBodyQueueEntry& body) = 0;
};

class QueueRepoImpl : public QueueRepo {
public:
    static QueueRepoImpl& instance();

    Page<QueueEntry> searchQueueEntry(const BaseFilter& filter) override;
    Page<QueueRoom> searchQueueRoom(const BaseFilter& filter) override;
    One<std::string> createQueueEntry(const CreateBodyAppointmentQueue& body) override;
    One<QueueEntry> getQueueEntry(std::string id) override;
    One<QueueEntry> calling(std::string id) override;
    One<QueueEntry> updateQueueEntry(std::string id, const UpdateBodyQueueEntry& body) override;
};

} // namespace his
