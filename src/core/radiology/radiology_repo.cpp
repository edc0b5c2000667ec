/*
 * Provides the one shared repository object, made on first use and kept until the program ends.
 */
#include "core/radiology/radiology_repo.h"

#include "core/orders/radiology_bodies.h"
#include "core/radiology/radiology_endpoints.h"
#include "core/radiology/radiology_records.h"

namespace his {

RadiologyRepoImpl& RadiologyRepoImpl::instance() {
    static RadiologyRepoImpl repo;
    return repo;
}


} // namespace his
