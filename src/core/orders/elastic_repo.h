#pragma once

// The general search engine: patients, organizations, specialities, the quick-action search and
// the lookup of referenced records. Every search runs the entity join.

#include <QCoroTask>

#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/net/response_helper.h"

namespace his {

struct Patient;
struct Organization;
struct Specialty;
struct ElasticGeneral;
struct ElasticSearchGeneral;

class ElasticRepo {
public:
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual ~ElasticRepo() = default;
    virtual Page<Patient> searchPatient(const BaseFilter& filter) = 0;
    // The referenced records (the audit lookup asks by "id" "EQ" a list of ids).
    virtual Page<ElasticGeneral> searchElasticGeneral(const BaseFilter& filter) = 0;
    // The quick-action search.
    virtual Page<ElasticSearchGeneral> searchGeneral(const BaseFilter& filter) = 0;
    virtual Page<Organization> searchOrganization(const BaseFilter& filter) = 0;
    // The organization search with its items read as specialities.
    virtual Page<Specialty> searchSpeciality(const BaseFilter& filter) = 0;
};

class ElasticRepoImpl : public ElasticRepo {
public:
    static ElasticRepoImpl& instance();

    Page<Patient> searchPatient(const BaseFilter& filter) override;
    Page<ElasticGeneral> searchElasticGeneral(const BaseFilter& filter) override;
    Page<ElasticSearchGeneral> searchGeneral(const BaseFilter& filter) override;
    Page<Organization> searchOrganization(const BaseFilter& filter) override;
    Page<Specialty> searchSpeciality(const BaseFilter& filter) override;
};

} // namespace his
