#pragma once

// Order records. The server's map is kept whole and given back as it came; the keys read are
// typed.

#include <optional>
#include <string>

#include "core/base/json_record.h"
#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/directory/service.h"
#include "core/patient/patient.h"

namespace his {

// One ordered or sold service line.
struct OrderDetails : JsonRecordBase {
    HIS_RECORD(OrderDetails, void)
    std::optional<std::string> id;
    std::optional<DateTime> dateCreated;  // local time; text that does not read leaves it empty
    std::optional<std::string> serviceName;
    std::optional<bool> paid;
    std::optional<Money> unitPrice, totalAmount;
    std::optional<DateTime> dateTime;  // local time
    std::optional<Json> quantity;      // a number, kept as sent
    std::optional<std::string> patientId, visitId, appointmentSlotId, queueEntryId;
    std::optional<std::string> orderDetailStatus, paymentStatus, serviceBaseType;
    std::optional<Patient> patient;
    std::optional<Service> service;
};

} // namespace his
