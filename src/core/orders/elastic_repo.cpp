/*
 * Provides the one shared search repository, built on the first call of instance(); the searches
 * themselves are constants of the class declaration.
 */
#include "core/orders/elastic_repo.h"

#include "core/directory/directory_endpoints.h"
#include "core/directory/organization.h"
#include "core/directory/reference_records.h"
#include "core/orders/orders_endpoints.h"
#include "core/orders/solr_response.h"
#include "core/patient/patient.h"
#include "core/patient/patient_endpoints.h"

namespace his {

ElasticRepoImpl& ElasticRepoImpl::instance() {
    static ElasticRepoImpl repo;
    return repo;
}


} // namespace his
