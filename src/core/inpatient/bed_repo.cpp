#include "core/inpatient/bed_repo.h"

#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_endpoints.h"
#include "core/inpatient/inpatient_records.h"

namespace his {

BedRepoImpl& BedRepoImpl::instance() {
    static BedRepoImpl repo;
    return repo;
}


} // namespace his
