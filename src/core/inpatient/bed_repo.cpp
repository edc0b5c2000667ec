#include "core/inpatient/bed_repo.h"

#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_endpoints.h"
#include "core/inpatient/inpatient_records.h"

namespace his {

BedRepoImpl& BedRepoImpl::instance() {
    static BedRepoImpl repo;
    return repo;
}

BedRepo::Page<Bed> BedRepoImpl::searchBed(const BaseFilter& filter) { return send(BedEndpoints::searchBed(filter)); }
BedRepo::Page<BedCount> BedRepoImpl::searchBedSlotCount(const Json& body) {
    return send(BedEndpoints::searchBedSlotCount(body));
}
BedRepo::One<NoResult> BedRepoImpl::bedDashboardBedOccupancyRate(const CreateBodyBedDashboard& body) {
    return send(BedEndpoints::bedDashboardBedOccupancyRate(body));
}
BedRepo::One<NoResult> BedRepoImpl::bedDashboardAvgLOS(const CreateBodyBedDashboard& body) {
    return send(BedEndpoints::bedDashboardAvgLOS(body));
}
BedRepo::One<NoResult> BedRepoImpl::bedDashboardTurnOverInterval(const CreateBodyBedDashboard& body) {
    return send(BedEndpoints::bedDashboardTurnOverInterval(body));
}
BedRepo::One<NoResult> BedRepoImpl::bedDashboardTurnOverRate(const CreateBodyBedDashboard& body) {
    return send(BedEndpoints::bedDashboardTurnOverRate(body));
}
BedRepo::Page<BedTag> BedRepoImpl::searchBedTag(const BaseFilter& filter) { return send(BedEndpoints::searchBedTag(filter)); }
BedRepo::Page<BedPatient> BedRepoImpl::searchBedPatient(const BaseFilter& filter) {
    return send(BedEndpoints::searchBedPatient(filter));
}
BedRepo::One<Bed> BedRepoImpl::updateBed(std::string id, const UpdateBodyBed& body) {
    return send(BedEndpoints::updateBed(id, body));
}
BedRepo::Page<BedPatientAssignmentMap> BedRepoImpl::searchBedPatientAssignmentMap(const BaseFilter& filter) {
    return send(BedEndpoints::searchBedPatientAssignmentMap(filter));
}
BedRepo::One<BedPatientAssignmentMap> BedRepoImpl::createBedPatientAssignmentMap(const CreateBodyBedPatientAssignmentMap& body) {
    return send(BedEndpoints::createBedPatientAssignmentMap(body));
}
BedRepo::Page<BedLocationMapModel> BedRepoImpl::searchBedLocationMap(const BaseFilter& filter) {
    return send(BedEndpoints::searchBedLocationMap(filter));
}

} // namespace his
