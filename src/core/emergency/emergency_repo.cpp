#include "core/emergency/emergency_repo.h"

#include "core/emergency/emergency_endpoints.h"
#include "core/emergency/emergency_records.h"
#include "core/inpatient/inpatient_bodies.h"

namespace his {

EmergencyRepoImpl& EmergencyRepoImpl::instance() {
    static EmergencyRepoImpl repo;
    return repo;
}

EmergencyRepo::Page<EmergencyCase> EmergencyRepoImpl::searchEmergencyCase(const BaseFilter& filter) {
    return send(EmergencyEndpoints::searchEmergencyCase(filter));
}
EmergencyRepo::One<EmergencyTriageQueue> EmergencyRepoImpl::createTriageQueue(const CreateBodyEmergencyQueue& body) {
    return send(EmergencyEndpoints::createTriageQueue(body));
}
EmergencyRepo::Page<EmergencyTriageQueue> EmergencyRepoImpl::searchEmergencyTriageQueue(const BaseFilter& filter) {
    return send(EmergencyEndpoints::searchEmergencyTriageQueue(filter));
}
EmergencyRepo::One<EmergencyCase> EmergencyRepoImpl::closeCase(std::string caseId) {
    return send(EmergencyEndpoints::closeCase(caseId));
}

} // namespace his
