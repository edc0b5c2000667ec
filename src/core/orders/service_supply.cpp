#include "core/orders/service_supply.h"

#include <utility>

#include "core/base/schema.h"

namespace his {

void ServiceSupply::describe(Schema<ServiceSupply>& s) {
    using S = ServiceSupply;
    s.keepWhole(&S::raw)
        .field("id", &S::id)
        .field("serviceId", &S::serviceId)
        .field("supplyId", &S::supplyId)
        .field("quantity", &S::quantity)
        .field("size", &S::size)
        .field("odooId", &S::odooId)
        .field("service", &S::service);
}
HIS_RECORD_DEFAULTS(ServiceSupply)

void ServiceSupply::setQuantity(double value) {
    quantity = value;
    raw["quantity"] = value;
}

void ServiceSupply::setSize(std::string value) {
    size = std::move(value);
    setText("size", size);
}

} // namespace his
