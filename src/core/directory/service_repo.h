#pragma once

// The service catalogue: services, services at locations, packages and package types.

#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct LocationService;
struct Service;
struct ServicePackage;
struct ServicePackageType;

class ServiceRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual Page<LocationService> searchLocationService(const BaseFilter& filter) = 0;
    virtual Page<Service> searchService(const BaseFilter& filter) = 0;
    virtual One<Service> getService(std::string id) = 0;
    virtual Page<ServicePackage> searchServicePackage(const BaseFilter& filter) = 0;
    virtual Page<ServicePackageType> searchPackagesTypes(const BaseFilter& filter) = 0;
};

class ServiceRepoImpl : public ServiceRepo {
public:
    static ServiceRepoImpl& instance();

    Page<LocationService> searchLocationService(const BaseFilter& filter) override;
    Page<Service> searchService(const BaseFilter& filter) override;
    One<Service> getService(std::string id) override;
    Page<ServicePackage> searchServicePackage(const BaseFilter& filter) override;
    Page<ServicePackageType> searchPackagesTypes(const BaseFilter& filter) override;
};

} // namespace his
