#pragma once

// The general search engine: patients, organizations, specialities, the quick-action search and
// the lookup of referenced records. Every search runs the entity join.

#include <QCoroTask>

#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/net/base_repo.h"
#include "core/net/response_helper.h"
#include "core/directory/directory_endpoints.h"
#include "core/orders/orders_endpoints.h"
#include "core/patient/patient_endpoints.h"

namespace his {

class ElasticRepoImpl {
public:
    static ElasticRepoImpl& instance();
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static constexpr Sends<PageCall<Patient>(const BaseFilter&)> searchPatient{
        RequestHelperFactory::searchElasticPatient};
    // The referenced records (the audit lookup asks by "id" "EQ" a list of ids).
    static constexpr Sends<PageCall<ElasticGeneral>(const BaseFilter&)> searchElasticGeneral{
        RequestHelperFactory::searchElasticGeneral};
    // The quick-action search.
    static constexpr Sends<PageCall<ElasticSearchGeneral>(const BaseFilter&)> searchGeneral{
        RequestHelperFactory::searchGeneral};
    static constexpr Sends<PageCall<Organization>(const BaseFilter&)> searchOrganization{
        RequestHelperFactory::searchElasticOrganization};
    // The organization search with its items read as specialities.
    static constexpr Sends<PageCall<Specialty>(const BaseFilter&)> searchSpeciality{
        RequestHelperFactory::searchElasticSpecialty};
};

} // namespace his
