/*
 * Maps orders, their service lines and the requests behind them to and from JSON. Each describe
 * ties a record's JSON keys to its members, and keys that need more than a plain copy get a custom
 * reader and writer. An order can hold its lines and a line can hold its order, so either record
 * may be nested in the other.
 */
#include "core/orders/order_records.h"

#include "core/base/audit_forms.h"
#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The device usages of a line: objects kept as received.
void readUsages(OrderDetails& r, const Json& v) {
    // A value that is not an array is refused first, so the loop below only ever indexes an array.
    if (!v.is_array()) throw JsonTypeMismatch{"list"};
    // All entries are checked before any is stored, so a bad one leaves the line's usages as they
    // were. The error carries the position: for [{}, 5] it names "[1]".
    for (std::size_t i = 0; i < v.size(); ++i)
        if (!v[i].is_object()) throw JsonTypeMismatch{"object", jsonKindName(v[i]), "[" + std::to_string(i) + "]"};
    r.equipmentUsages = v.get<std::vector<Json>>();
}

bool writeUsages(const OrderDetails& r, Json& out) {
    // A line without usages writes an empty array, not null.
    out = Json(r.equipmentUsages);
    return true;
}

} // namespace HIS_LOCAL
} // namespace

void Order::describe(Schema<Order>& s) {
    using O = Order;
    audit::strict(s);
    s.field("paid", &O::paid);
    // Both amounts must be present in the JSON, yet the members stay optional types: an Order made
    // in memory can lack them, so test before dereferencing.
    requiredReal(s, "preAmount", &O::preAmount);
    requiredReal(s, "totalAmount", &O::totalAmount);
    s.field("connectedReason", &O::connectedReason)
        .field("packageNotes", &O::packageNotes)
        .field("episodeId", &O::episodeId)
        .field("patientId", &O::patientId)
        .field("visitId", &O::visitId)
        .field("organizationId", &O::organizationId)
        .field("orderPackageId", &O::orderPackageId)
        .field("status", &O::status)
        .field("paymentStatus", &O::paymentStatus)
        .field("packageStatus", &O::packageStatus)
        .field("requestId", &O::requestId)
        .field("patient", &O::patient)
        .field("visit", &O::visit)
        .field("organization", &O::organization)
        .field("orderPackage", &O::orderPackage)
        .field("details", &O::details)
        .field("request", &O::request);
}
HIS_RECORD_DEFAULTS(Order)

OrderDetails::OrderDetails(std::optional<std::string> id_, Fields f)
    : serviceName(std::move(f.serviceName)), paid(f.paid), unitPrice(f.unitPrice), totalAmount(f.totalAmount),
      dateTime(f.dateTime), quantity(f.quantity), patientId(std::move(f.patientId)), serviceId(std::move(f.serviceId)),
      orderDetailStatus(std::move(f.orderDetailStatus)), paymentStatus(std::move(f.paymentStatus)),
      serviceBaseType(std::move(f.serviceBaseType)), service(std::move(f.service)), visitId(std::move(f.visitId)),
      saleOrderLineId(f.saleOrderLineId), saleOrderLine(std::move(f.saleOrderLine)) {
    // The id is inherited, and an initializer list can name only a class's own members and direct
    // bases, so it is assigned here. Members that Fields does not offer, such as the slot and
    // queue ids, start empty.
    id = std::move(id_);
}

// Only the presence of an id counts, not its text: a queueEntryId holding "" still gives "queue".
// The queue test must stay first to win over a slot.
std::optional<std::string> OrderDetails::examinationType() const {
    if (queueEntryId) return "queue";
    if (appointmentSlotId) return "appointment";
    return std::nullopt;
}

void OrderDetails::describe(Schema<OrderDetails>& s) {
    using O = OrderDetails;
    s.field("serviceName", &O::serviceName).field("paid", &O::paid);
    real(s, "unitPrice", &O::unitPrice);
    real(s, "totalAmount", &O::totalAmount);
    s.date("dateTime", &O::dateTime)
        .field("comment", &O::comment)
        .field("connectedReason", &O::connectedReason)
        .field("cancellationReason", &O::cancellationReason)
        .field("isPackage", &O::isPackage)
        .field("isEmergency", &O::isEmergency);
    real(s, "servicePrice", &O::servicePrice);
    s.field("quantity", &O::quantity)
        .field("orderId", &O::orderId)
        .field("appointmentSlotId", &O::appointmentSlotId)
        .field("encounterId", &O::encounterId)
        .field("episodeId", &O::episodeId)
        .field("patientId", &O::patientId)
        .field("serviceId", &O::serviceId)
        .field("organizationId", &O::organizationId)
        .field("locationId", &O::locationId)
        .field("practitionerId", &O::practitionerId)
        .field("equipmentId", &O::equipmentId)
        .field("orderDetailStatus", &O::orderDetailStatus)
        .field("paymentStatus", &O::paymentStatus)
        .field("serviceBaseType", &O::serviceBaseType)
        .field("order", &O::order)
        .field("patient", &O::patient)
        .field("service", &O::service)
        .field("organization", &O::organization)
        .field("location", &O::location)
        .field("practitioner", &O::practitioner)
        .field("equipment", &O::equipment)
        .custom("equipmentUsages", HIS_LOCAL::readUsages, HIS_LOCAL::writeUsages)
        .field("visitId", &O::visitId)
        .field("saleOrderLineId", &O::saleOrderLineId)
        .readOnly("queueEntryId", &O::queueEntryId)
        .field("emd", &O::emd)
        .custom("saleOrderLine", nullptr, [](const O& r, Json& out) {
            // With no sale order line attached the key is still written, as an explicit null. The
            // null reader above means that a value in received JSON is not taken over.
            out = r.saleOrderLine ? r.saleOrderLine->toJson() : Json();
            return true;
        })
        .custom("examination_type", nullptr, [](const O& r, Json& out) {
            // The type is worked out at writing time from the two ids and stored nowhere, so it
            // cannot drift from them. A line read with queueEntryId "Q1" writes "queue" here,
            // although the id itself is left out.
            const auto type = r.examinationType();
            // Returning false without setting out marks that there is nothing to write, unlike the
            // null used for saleOrderLine.
            if (!type) return false;
            out = *type;
            return true;
        });
}
HIS_RECORD_DEFAULTS(OrderDetails)

void Request::describe(Schema<Request>& s) {
    // Both dates are inherited members; naming them here is what selects the lenient, zone-keeping
    // read for requests.
    s.date("dateCreated", &Request::dateCreated, DateRead::KeepZoneLenient)
        .date("dateChanged", &Request::dateChanged, DateRead::KeepZoneLenient)
        .field("patientId", &Request::patientId)
        .field("practitionerId", &Request::practitionerId)
        .field("organizationId", &Request::organizationId)
        .field("locationId", &Request::locationId)
        .field("serviceId", &Request::serviceId)
        .field("status", &Request::status);
}
HIS_RECORD_DEFAULTS(Request)

} // namespace his
