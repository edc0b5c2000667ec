/*
 * Names the server calls of the service catalogue as compile-time constants, each tying a call
 * signature to an HTTP method and a path under BASE_URL. The searches POST a BaseFilter and are
 * typed to a page of records, while the single read is a GET whose string argument belongs to the
 * {} in its path.
 */
#pragma once

// The service catalogue: services, services at locations, packages and package types.

#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

// Forward declarations suffice to name the record types here; code that reads a record's fields
// needs that record's own header.
struct LocationService;
struct Service;
struct ServicePackage;
struct ServicePackageType;

class ServiceRepoImpl : public BaseRepo {
public:
    static ServiceRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static constexpr Sends<PageCall<LocationService>(const BaseFilter&)> searchLocationService{
        "POST", "BASE_URL/main/location-service/search"};
    static constexpr Sends<PageCall<Service>(const BaseFilter&)> searchService{
        "POST", "BASE_URL/main/service/search", "services"};
    static constexpr Sends<Call<Service>(std::string)> getService{"GET", "BASE_URL/main/service/{}", "services"};
    static constexpr Sends<PageCall<ServicePackage>(const BaseFilter&)> searchServicePackage{
        "POST", "BASE_URL/main/service-package/search"};
    static constexpr Sends<PageCall<ServicePackageType>(const BaseFilter&)> searchPackagesTypes{
        "POST", "BASE_URL/main/service-package-type/search"};
};

} // namespace his
