/*
 * Hands out the one shared repository and turns a bed position page with a left-out row into a
 * failed reply.
 */
#include "core/inpatient/bed_repo.h"

#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_endpoints.h"
#include "core/inpatient/inpatient_records.h"

namespace his {

BedRepoImpl& BedRepoImpl::instance() {
    static BedRepoImpl repo;
    return repo;
}

BedRepoImpl::Page<BedLocationMapModel> BedRepoImpl::searchBedLocationMap(BaseFilter filter) {
    auto found = co_await send(BedEndpoints::searchBedLocationMap(filter));
    if (found.isSuccess && found.result && found.result->leftOut) {
        // The text is built before reset(), which destroys the result that holds the first error.
        const std::string error = "Unreadable bed position: " + found.result->leftOut.firstError;
        found.result.reset();
        found.fail(error);
    }
    co_return found;
}


} // namespace his
