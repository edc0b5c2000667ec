#include "core/directory/service.h"

#include "core/base/schema.h"

namespace his {

void Service::describe(Schema<Service>& s) {
    s.keepWhole(&Service::raw)
        .field("id", &Service::id)
        .field("code", &Service::code)
        .field("name", &Service::name)
        .field("price", &Service::price)
        .field("baseType", &Service::baseType);
}
HIS_RECORD_DEFAULTS(Service)

void PractitionerPackageService::describe(Schema<PractitionerPackageService>& s) {
    using P = PractitionerPackageService;
    s.keepWhole(&P::raw)
        .field("id", &P::id)
        .field("name", &P::name)
        .field("practitionerId", &P::practitionerId)
        .field("serviceIds", &P::serviceIds)
        .field("services", &P::services);
}
HIS_RECORD_DEFAULTS(PractitionerPackageService)

} // namespace his
