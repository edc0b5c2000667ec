#include "core/radiology/radiology_repo.h"

#include "core/orders/radiology_bodies.h"
#include "core/radiology/radiology_endpoints.h"
#include "core/radiology/radiology_records.h"

namespace his {

RadiologyRepoImpl& RadiologyRepoImpl::instance() {
    static RadiologyRepoImpl repo;
    return repo;
}

RadiologyRepo::Page<RadiologyOrder> RadiologyRepoImpl::searchRadiologyOrder(const BaseFilter& filter) {
    return send(RadiologyEndpoints::searchRadiologyOrder(filter));
}
RadiologyRepo::Page<RadiologyStudyReport> RadiologyRepoImpl::searchStudyReport(const BaseFilter& filter) {
    return send(RadiologyEndpoints::searchStudyReport(filter));
}
RadiologyRepo::One<RadiologyStudyReport> RadiologyRepoImpl::createRadiologyStudyReport(
    const CreateBodyRadiologyStudyReport& body) {
    return send(RadiologyEndpoints::createRadiologyStudyReport(body));
}
RadiologyRepo::One<RadiologyStudy> RadiologyRepoImpl::getStudy(std::string id) {
    return send(RadiologyEndpoints::getStudy(id));
}
RadiologyRepo::Page<RadiologyStudy> RadiologyRepoImpl::searchRadiologyStudy(const BaseFilter& filter) {
    return send(RadiologyEndpoints::searchRadiologyStudy(filter));
}
RadiologyRepo::One<RadiologyOrder> RadiologyRepoImpl::createRadiologyOrder(const CreateBodyRadiologyOrder& body) {
    return send(RadiologyEndpoints::createRadiologyOrder(body));
}
RadiologyRepo::One<RadiologyStudy> RadiologyRepoImpl::radiologyStudyChangeStatus(const CreateBodyRadiologyStudyStatus& body) {
    return send(RadiologyEndpoints::radiologyStudyChangeStatus(body));
}
RadiologyRepo::Page<RadiologyService> RadiologyRepoImpl::searchRadiologyService(const BaseFilter& filter) {
    return send(RadiologyEndpoints::searchRadiologyService(filter));
}

} // namespace his
