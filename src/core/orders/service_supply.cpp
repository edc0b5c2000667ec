/*
 * Maps a service's supply line to its JSON keys and builds new lines from a catalogue product,
 * which start without supply id, quantity, size or odoo id until the setters or a read fill them.
 */
#include "core/orders/service_supply.h"

#include <utility>

#include "core/base/audit_forms.h"
#include "core/base/schema.h"

namespace his {

void ServiceSupply::describe(Schema<ServiceSupply>& s) {
    using S = ServiceSupply;
    audit::common(s)
        .field("serviceId", &S::serviceId)
        .field("supplyId", &S::supplyId)
        .field("quantity", &S::quantity)
        .field("size", &S::size)
        .field("odooId", &S::odooId)
        .field("service", &S::service);
}
HIS_RECORD_DEFAULTS(ServiceSupply)

ServiceSupply::ServiceSupply(const Service& product) : serviceId(product.id), service(product) {
    id = "new";
    voided = false;
}

void ServiceSupply::setQuantity(double value) { quantity = value; }

void ServiceSupply::setSize(std::string value) { size = std::move(value); }

} // namespace his
