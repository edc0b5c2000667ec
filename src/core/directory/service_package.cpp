/*
 * Ties the JSON keys of a service package and of its package type to the struct members that hold
 * them. Each describe function calls audit::strict on the schema first and then adds its own keys.
 */
#include "core/directory/service_package.h"

#include "core/base/audit_forms.h"
#include "core/base/schema.h"

namespace his {

void ServicePackageType::describe(Schema<ServicePackageType>& s) {
    audit::strict(s);
    s.field("name", &ServicePackageType::name).field("description", &ServicePackageType::description);
}
HIS_RECORD_DEFAULTS(ServicePackageType)

void ServicePackage::describe(Schema<ServicePackage>& s) {
    using P = ServicePackage;
    audit::strict(s);
    // The ids and the nested records are separate keys: typeId beside type, practitionerId beside
    // practitioner. Nothing here keeps a pair in step.
    s.field("name", &P::name)
        .date("startDate", &P::startDate, DateRead::KeepZoneLenient)
        .date("endDate", &P::endDate, DateRead::KeepZoneLenient)
        .field("practitionerId", &P::practitionerId)
        .field("typeId", &P::typeId)
        .field("packagePrice", &P::packagePrice)
        .field("servicePrice", &P::servicePrice)
        .field("active", &P::active)
        .field("type", &P::type)
        .field("practitioner", &P::practitioner)
        .field("categories", &P::categories)
        .field("services", &P::services);
}
HIS_RECORD_DEFAULTS(ServicePackage)

} // namespace his
