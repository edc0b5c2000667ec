#include "core/directory/service_repo.h"

#include "core/directory/service.h"
#include "core/directory/registry_records.h"
#include "core/directory/directory_endpoints.h"

namespace his {

ServiceRepoImpl& ServiceRepoImpl::instance() {
    static ServiceRepoImpl repo;
    return repo;
}

ServiceRepo::Page<LocationService> ServiceRepoImpl::searchLocationService(const BaseFilter& filter) {
    return send(ServiceEndpoints::searchLocationService(filter));
}
ServiceRepo::Page<Service> ServiceRepoImpl::searchService(const BaseFilter& filter) {
    return send(ServiceEndpoints::searchService(filter));
}
ServiceRepo::One<Service> ServiceRepoImpl::getService(std::string id) {
    return send(ServiceEndpoints::getService(id));
}
ServiceRepo::Page<ServicePackage> ServiceRepoImpl::searchServicePackage(const BaseFilter& filter) {
    return send(ServiceEndpoints::searchServicePackage(filter));
}
ServiceRepo::Page<ServicePackageType> ServiceRepoImpl::searchPackagesTypes(const BaseFilter& filter) {
    return send(ServiceEndpoints::searchPackagesTypes(filter));
}

} // namespace his
