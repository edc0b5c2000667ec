#pragma once

// The patient visit: its patient, doctor, nurse, place, dates, status, amounts, ordered service
// lines, insurance claim line and ERP sale order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/money.h"
#include "core/base/wire_enum.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/erp/odoo_records.h"
#include "core/orders/emd_records.h"
#include "core/orders/order_records.h"
#include "core/patient/patient.h"

namespace his {

// A visit's "status".
enum class VisitStatus { Unknown, Scheduled, InProgress, OnHold, Complete };
HIS_WIRE_ENUM(VisitStatus, {VisitStatus::Scheduled, "SCHEDULED"}, {VisitStatus::InProgress, "IN_PROGRESS"},
              {VisitStatus::OnHold, "ON_HOLD"}, {VisitStatus::Complete, "COMPLETE"});

// The values a partial visit (a status or time change sent with the visit update) may carry.
struct PartialVisit {
    std::optional<DateTime> dateCreated;
    std::optional<std::string> status;
    std::optional<std::string> notes;
    std::optional<std::string> patientId;
    std::optional<std::string> practitionerId;
    std::optional<DateTime> actualStartDateTime;
    std::optional<DateTime> actualEndDateTime;
    std::optional<std::int64_t> duration;  // seconds
    std::optional<std::string> nurseId;
};

// The visit. Its writer gives every key (empty ones as null) in the server's order; it is both
// the row map of the tables and the body of the visit update. The joined users are read, not
// written. The records it holds are shared and unchangeable (Shared): a change goes through edit().
struct Visit : BaseTableVoid {
    HIS_RECORD(Visit, BaseTableVoid)

    // A change of some values: the rest stay empty, "orderDetails" empty, "voided" false. The
    // update's cleaning keeps its empty keys off the wire, but "voided": false goes with every
    // one: that is how the server takes these changes, not a value to drop.
    static Visit partial(std::string id, PartialVisit values = {});

    std::optional<std::string> locationId;
    std::optional<DateTime> visitDate;  // local time; text that does not read leaves it empty
    std::optional<std::string> type;    // the service base type
    std::optional<std::string> purpose;
    std::optional<std::string> status;  // as sent; a status object gives its "nameEn"
    std::optional<std::string> outcome;
    Shared<Patient> patient;
    Shared<Practitioner> practitioner;  // the doctor
    Shared<Practitioner> user;
    Shared<Location> location;
    std::optional<DateTime> startDate;  // in the zone it came in; unreadable text leaves it empty
    std::optional<std::string> serviceName;
    std::optional<Money> totalAmount;
    std::optional<Money> totalPaidAmount;
    std::optional<std::string> notes;
    std::optional<std::string> patientId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> serviceTypeId;
    std::optional<std::string> serviceId;
    std::optional<std::string> organizationId;
    std::optional<std::string> parentId;
    std::optional<std::string> specialityId;
    std::optional<std::string> saleOrderName;  // the reference of the ERP sale order
    Shared<Specialty> speciality;
    std::optional<bool> emd;  // an insurance visit
    std::optional<std::int64_t> saleOrderId;  // the ERP id of the sale order
    std::vector<OrderDetails> orderDetails;   // empty when absent or null
    std::optional<std::string> basedOnId;
    std::optional<std::string> paymentStatus;
    Shared<EmdDiagnosis> emdDiagnosis;
    Shared<SaleOrder> saleOrder;
    std::optional<std::string> episodeId;
    std::optional<bool> urgent;
    std::optional<DateTime> actualStartDateTime;  // local time, as visitDate
    std::optional<DateTime> actualEndDateTime;    // local time, as visitDate
    std::optional<std::int64_t> duration;         // seconds
    std::optional<std::string> nurseId;
    Shared<Practitioner> nurse;
};

} // namespace his
