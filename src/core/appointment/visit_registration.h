#pragma once

// Appointments and queue entries are created as the one primary order line of a newly
// registered visit ("BASE_URL/main/visit/complete").

#include <optional>
#include <string>

#include <QCoroTask>

#include "core/base/json.h"
#include "core/net/response_helper.h"
#include "core/reception/visit_repo.h"

namespace his {

struct CreateBodyMultipleOrder;
struct CreateBodyAppointment;
struct CreateBodyAppointmentQueue;

// What the primary order line is made of: the booking body's JSON becomes the line's extra
// entries, ahead of the line's own keys.
struct PrimaryOrder {
    std::optional<std::string> patientId;
    std::optional<std::string> serviceId;
    std::optional<std::string> specialityId;
    std::optional<bool> emd;
    Json body = Json::object();
};

// The primary order of a booking into a slot, or of an entry into a queue.
PrimaryOrder primaryOrderOf(const CreateBodyAppointment& body);
PrimaryOrder primaryOrderOf(const CreateBodyAppointmentQueue& body);

// The registration of a new visit with the one primary line.
CreateBodyMultipleOrder primaryOrderRegistration(const PrimaryOrder& order);

// Sends the registration through the visit repository. The answer has status 200 whatever the
// server said, the registration's success flag and message, and the visit id as its result.
QCoro::Task<ResponseHelper<std::string>> registerPrimaryOrder(PrimaryOrder order);

} // namespace his
