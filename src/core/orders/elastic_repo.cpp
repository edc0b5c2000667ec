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

ElasticRepo::Page<Patient> ElasticRepoImpl::searchPatient(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchElasticPatient(filter));
}
ElasticRepo::Page<ElasticGeneral> ElasticRepoImpl::searchElasticGeneral(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchElasticGeneral(filter));
}
ElasticRepo::Page<ElasticSearchGeneral> ElasticRepoImpl::searchGeneral(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchGeneral(filter));
}
ElasticRepo::Page<Organization> ElasticRepoImpl::searchOrganization(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchElasticOrganization(filter));
}
ElasticRepo::Page<Specialty> ElasticRepoImpl::searchSpeciality(const BaseFilter& filter) {
    return send(RequestHelperFactory::searchElasticSpecialty(filter));
}

} // namespace his
