/*
 * Gives the program its single DietRepoImpl, built when instance() is first called.
 */
#include "core/diet/diet_repo.h"

#include "core/base/base_bodies.h"
#include "core/diet/diet_bodies.h"
#include "core/diet/diet_endpoints.h"
#include "core/diet/diet_records.h"

namespace his {

DietRepoImpl& DietRepoImpl::instance() {
    static DietRepoImpl repo;
    return repo;
}


} // namespace his
