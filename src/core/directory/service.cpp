#include "core/directory/service.h"

#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Each id as text; a number is taken as its text.
void readServiceIds(PractitionerPackageService& p, const Json& value) {
    if (!value.is_array()) throw JsonTypeMismatch{"list"};
    p.serviceIds.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Json& id = value[i];
        if (id.is_string()) p.serviceIds.push_back(id.get<std::string>());
        else if (id.is_number()) p.serviceIds.push_back(id.dump());
        else throw JsonTypeMismatch{"text", jsonKindName(id), "[" + std::to_string(i) + "]"};
    }
}

} // namespace HIS_LOCAL
} // namespace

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
    s.field("name", &P::name)
        .field("practitionerId", &P::practitionerId)
        .custom("serviceIds", &HIS_LOCAL::readServiceIds,
                FieldWriter<P>::computed([](const P& p) { return JsonCodec<std::vector<std::string>>::write(p.serviceIds); }))
        .readOnly("services", &P::services);
}
HIS_RECORD_DEFAULTS(PractitionerPackageService)

} // namespace his
