#pragma once

// Order records. The server's map is kept whole and given back as it came; the keys read are
// typed.

#include <optional>
#include <string>

#include "core/base/base_table.h"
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

// The request an order was made from. Its dates keep the zone they came in; text that does not
// read leaves them empty.
struct Request : BaseTableId {
    HIS_RECORD(Request, BaseTableId)
    std::optional<std::string> patientId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> organizationId;
    std::optional<std::string> locationId;
    std::optional<std::string> serviceId;
    std::optional<std::string> status;
};

} // namespace his
