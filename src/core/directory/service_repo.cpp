/*
 * Provides the one shared service repository, built at the first call of instance() and reused by
 * later calls.
 */
#include "core/directory/service_repo.h"

#include "core/directory/service.h"
#include "core/directory/service_package.h"
#include "core/directory/registry_records.h"
#include "core/directory/directory_endpoints.h"

namespace his {

ServiceRepoImpl& ServiceRepoImpl::instance() {
    static ServiceRepoImpl repo;
    return repo;
}


} // namespace his
