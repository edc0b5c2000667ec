#include "core/orders/order_records.h"

#include "core/base/schema.h"

namespace his {

void OrderDetails::describe(Schema<OrderDetails>& s) {
    using O = OrderDetails;
    s.keepWhole(&O::raw)
        .field("id", &O::id)
        .date("dateCreated", &O::dateCreated, DateRead::LocalLenient)
        .field("serviceName", &O::serviceName)
        .field("paid", &O::paid)
        .field("unitPrice", &O::unitPrice)
        .field("totalAmount", &O::totalAmount)
        .date("dateTime", &O::dateTime)
        .codec("quantity", &schema_detail::numberCodec, &O::quantity)
        .field("appointmentSlotId", &O::appointmentSlotId)
        .field("patientId", &O::patientId)
        .field("orderDetailStatus", &O::orderDetailStatus)
        .field("paymentStatus", &O::paymentStatus)
        .field("serviceBaseType", &O::serviceBaseType)
        .field("patient", &O::patient)
        .field("service", &O::service)
        .field("visitId", &O::visitId)
        .field("queueEntryId", &O::queueEntryId);
}
HIS_RECORD_DEFAULTS(OrderDetails)

void Request::describe(Schema<Request>& s) {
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
