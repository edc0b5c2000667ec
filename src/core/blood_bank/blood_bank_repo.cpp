/*
 * Provides the one repository object of the process, built on the first call of instance() and
 * shared by every later caller.
 */
#include "core/blood_bank/blood_bank_repo.h"

#include "core/base/base_bodies.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/blood_bank_endpoints.h"
#include "core/blood_bank/blood_bank_records.h"
#include "core/blood_bank/blood_request.h"
#include "core/templates/template_bodies.h"

namespace his {

DivavEduvRepoImpl& DivavEduvRepoImpl::instance() {
    static DivavEduvRepoImpl repo;
    return repo;
}


} // namespace his
