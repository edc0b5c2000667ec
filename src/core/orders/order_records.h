#pragma once

// The order that groups the ordered services of a visit or episode, and its ordered service lines.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/json_record.h"
#include "core/base/money.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/directory/registry_records.h"
#include "core/directory/service.h"
#include "core/directory/service_package.h"
#include "core/erp/odoo_records.h"
#include "core/patient/patient.h"

namespace his {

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

struct OrderDetails;

// An order: its amounts, status, payment status and, for a package, the package it belongs to.
// "preAmount" and "totalAmount" are required.
struct Order : BaseTableVoid {
    HIS_RECORD(Order, BaseTableVoid)
    std::optional<bool> paid;
    std::optional<Money> preAmount;
    std::optional<Money> totalAmount;
    std::optional<std::string> connectedReason;
    std::optional<std::string> packageNotes;
    std::optional<std::string> episodeId;
    std::optional<std::string> patientId;
    std::optional<std::string> visitId;
    std::optional<std::string> organizationId;
    std::optional<std::string> orderPackageId;
    std::optional<std::string> status;
    std::optional<std::string> paymentStatus;
    std::optional<std::string> packageStatus;
    std::optional<std::string> requestId;
    std::optional<Patient> patient;
    std::optional<std::string> visit;
    std::optional<Organization> organization;
    std::optional<ServicePackageType> orderPackage;
    std::vector<OrderDetails> details;  // empty when absent
    std::optional<Request> request;
};

// One ordered service line: its price, quantity, state and the server's payment status ("PAID"
// or "UNPAID"), and the slot or queue entry it was booked through.
struct OrderDetails : BaseTableVoid {
    HIS_RECORD(OrderDetails, BaseTableVoid)
    std::optional<std::string> serviceName;
    std::optional<bool> paid;
    std::optional<Money> unitPrice;
    std::optional<Money> totalAmount;
    std::optional<DateTime> dateTime;  // local time
    std::optional<std::string> comment;
    std::optional<Json> connectedReason;     // as sent
    std::optional<Json> cancellationReason;  // as sent
    std::optional<bool> isPackage;
    std::optional<bool> isEmergency;
    std::optional<Money> servicePrice;
    std::optional<double> quantity;
    std::optional<Json> orderId;  // as sent, when the server sends it
    std::optional<std::string> appointmentSlotId;
    // Ids kept as the JSON value received.
    std::optional<Json> encounterId;
    std::optional<Json> episodeId;
    std::optional<std::string> patientId;
    std::optional<Json> serviceId;
    std::optional<Json> organizationId;
    std::optional<Json> locationId;
    std::optional<Json> practitionerId;
    std::optional<std::string> equipmentId;
    std::optional<std::string> orderDetailStatus;
    std::optional<std::string> paymentStatus;
    std::optional<std::string> serviceBaseType;
    std::optional<Order> order;
    std::optional<Patient> patient;
    std::optional<Service> service;
    std::optional<Organization> organization;
    std::optional<Location> location;
    std::optional<Practitioner> practitioner;
    std::optional<Equipment> equipment;
    std::vector<Json> equipmentUsages;  // the entries as received; empty when absent
    std::optional<std::string> visitId;
    std::optional<std::int64_t> saleOrderLineId;
    std::optional<std::string> queueEntryId;  // read, never written
    std::optional<bool> emd;
    std::optional<SaleOrderLine> saleOrderLine;  // never read: attached by its caller

    OrderDetails() = default;
    // A line made in memory: the id, then any of the fields by name.
    struct Fields;
    OrderDetails(std::optional<std::string> id, Fields fields);

    // "appointment" or "queue" for a booked line (the queue when both are set); none otherwise.
    std::optional<std::string> examinationType() const;
};

// The named fields of a line made in memory.
struct OrderDetails::Fields {
    std::optional<std::string> serviceName;
    std::optional<bool> paid;
    std::optional<Money> unitPrice;
    std::optional<Money> totalAmount;
    std::optional<DateTime> dateTime;
    std::optional<double> quantity;
    std::optional<std::string> patientId;
    std::optional<Json> serviceId;
    std::optional<std::string> orderDetailStatus;
    std::optional<std::string> paymentStatus;
    std::optional<std::string> serviceBaseType;
    std::optional<Service> service;
    std::optional<std::string> visitId;
    std::optional<std::int64_t> saleOrderLineId;
    std::optional<SaleOrderLine> saleOrderLine;
};

} // namespace his
