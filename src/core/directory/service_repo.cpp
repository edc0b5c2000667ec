#include "core/directory/service_repo.h"

#include "core/directory/service.h"
#include "core/directory/registry_records.h"
#include "core/base/base_audit.h"

namespace his {

ServiceRepoImpl& ServiceRepoImpl::instance() {
    static ServiceRepoImpl repo;
    return repo;
}

ServiceRepo::Page<LocationService> ServiceRepoImpl::searchLocationService(const BaseFilter& filter) {
    return send(requestSearch<LocationService>("POST", "BASE_URL/main/location-service/search", &filter));
}
ServiceRepo::Page<Service> ServiceRepoImpl::searchService(const BaseFilter& filter) {
    return send(requestSearch<Service>("POST", "BASE_URL/main/service/search", &filter, readerOf<Service>(),
                                       {.hiveBoxName = "services"}));
}
ServiceRepo::One<Service> ServiceRepoImpl::getService(std::string id) {
    return send(request<Service>("GET", endpoint("BASE_URL/main/service/{}", {id}), {}, readerOf<Service>(),
                                 {.hiveBoxName = "services"}));
}
ServiceRepo::Page<ServicePackage> ServiceRepoImpl::searchServicePackage(const BaseFilter& filter) {
    return send(requestSearch<ServicePackage>("POST", "BASE_URL/main/service-package/search", &filter));
}
ServiceRepo::Page<ServicePackageType> ServiceRepoImpl::searchPackagesTypes(const BaseFilter& filter) {
    return send(requestSearch<ServicePackageType>("POST", "BASE_URL/main/service-package-type/search", &filter));
}

} // namespace his
