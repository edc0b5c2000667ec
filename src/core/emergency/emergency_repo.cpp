/*
 * Gives callers one shared repository object, built on the first call and reused after that.
 */
#include "core/emergency/emergency_repo.h"

#include "core/emergency/emergency_endpoints.h"
#include "core/emergency/emergency_records.h"
#include "core/emergency/emergency_bodies.h"

namespace his {

EmergencyRepoImpl& EmergencyRepoImpl::instance() {
    static EmergencyRepoImpl repo;
    return repo;
}


} // namespace his
