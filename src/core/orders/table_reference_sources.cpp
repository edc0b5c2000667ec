/*
 * Chooses, by a record name, the repository search that a table's header search runs. Each branch
 * wraps one repository call in a page source, so choosing a source sends no request; the search
 * runs when the table calls the source with its filter.
 */
#include "core/orders/table_reference_sources.h"

#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/directory/practitioner_repo.h"
#include "core/directory/reference_records.h"
#include "core/directory/service.h"
#include "core/directory/service_repo.h"
#include "core/orders/elastic_repo.h"
#include "core/orders/solr_response.h"
#include "core/patient/patient.h"
#include "core/patient/patient_repo.h"

namespace his {

// Names are compared exactly, so "Patient" matches no branch. A new kind of reference needs its
// own branch here.
TablePageSource tableReferenceSource(const std::string& object) {
    if (object == "patient")
        return pageSource([](BaseFilter f) { return PatientRepoImpl::instance().searchPatient(f); });
    if (object == "practitioner")
        return pageSource([](BaseFilter f) { return PractitionerRepoImpl::instance().searchPractitioner(f); });
    if (object == "service")
        return pageSource([](BaseFilter f) { return ServiceRepoImpl::instance().searchService(f); });
    // The filter is passed on as it came; nothing here narrows the general search to locations.
    if (object == "location")
        return pageSource([](BaseFilter f) { return ElasticRepoImpl::instance().searchGeneral(f); });
    if (object == "speciality")
        return pageSource([](BaseFilter f) { return ElasticRepoImpl::instance().searchSpeciality(f); });
    if (object == "organization")
        return pageSource([](BaseFilter f) { return ElasticRepoImpl::instance().searchOrganization(f); });
    // An unknown name gives an empty source and no exception, so the caller has to test it before
    // use.
    return {};
}

// Hands out the function itself, so the choice by name is made later, for each name the holder
// asks about.
TableReferenceSources repositoryReferenceSources() { return &tableReferenceSource; }

} // namespace his
