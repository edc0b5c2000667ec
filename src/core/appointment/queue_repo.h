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

class QueueRepoImpl : public BaseRepo {
public:
    static QueueRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static constexpr Sends<PageCall<QueueEntry>(const BaseFilter&)> searchQueueEntry{
        "POST", "BASE_URL/queue/queue-entry/search"};
    static constexpr Sends<PageCall<QueueRoom>(const BaseFilter&)> searchQueueRoom{
        "POST", "BASE_URL/queue/queue/search"};
    // Registers a visit whose primary order is the queue entry (visit_registration.h); the result
    // is the visit's id.
    One<std::string> createQueueEntry(const CreateBodyAppointmentQueue& body);
    static constexpr Sends<Call<QueueEntry>(std::string)> getQueueEntry{"GET", "BASE_URL/queue/queue-entry/{}"};
    // Sent without a body.
    static constexpr Sends<Call<QueueEntry>(std::string)> calling{
        "PUT", "BASE_URL/queue/queue-entry/{}/status/calling", {}, BodyRule::asGiven};
    static constexpr Sends<Call<QueueEntry>(std::string, const UpdateBodyQueueEntry&)> updateQueueEntry{
        "PUT", "BASE_URL/queue/queue-entry/{}"};
};

} // namespace his
