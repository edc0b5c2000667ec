#include "core/nursing/nursing_repo.h"

#include "core/base/base_bodies.h"
#include "core/base/json_parse.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/nursing/nursing_endpoints.h"
#include "core/nursing/nursing_records.h"

namespace his {
namespace nursing_repo_detail {

// The plans of a successful reply to the creation for many patients.
std::vector<CarePlan> carePlansOf(const std::optional<std::string>& replyText) {
    const JsonParsed parsed = parseJsonLimited(replyText.value_or(""));
    if (!parsed.ok()) throw std::runtime_error("the reply is not JSON: " + parsed.error);
    if (!parsed.value.is_array()) throw RecordReadError(CarePlan::kRecordName, "", "list", "value");
    std::vector<CarePlan> plans;
    plans.reserve(parsed.value.size());
    for (const auto& item : parsed.value) plans.push_back(CarePlan::fromJson(item));
    return plans;
}

ResponseHelper<std::vector<CarePlan>> carePlansAnswer(const ResponseHelper<>& reply) {
    ResponseHelper<std::vector<CarePlan>> out;
    out.statusCode = 200;
    out.message = reply.message;
    out.validation = reply.validation;
    out.result.emplace();
    if (!reply.isSuccess) return out;
    try {
        out.result = carePlansOf(reply.body);
        out.isSuccess = true;
    } catch (const std::exception& e) {
        out.fail(e.what());
    }
    return out;
}

} // namespace nursing_repo_detail

NursingRepoImpl& NursingRepoImpl::instance() {
    static NursingRepoImpl repo;
    return repo;
}

NursingRepo::One<CarePlan> NursingRepoImpl::getCarePlan(std::string id) { return send(NursingEndpoints::getCarePlan(id)); }
NursingRepo::One<CarePlan> NursingRepoImpl::createNursingCarePlan(const CreateBodyCarePlan& body) {
    return send(NursingEndpoints::createNursingCarePlan(body));
}
NursingRepo::Page<NursingPlan> NursingRepoImpl::searchPlan(const BaseFilter& filter) {
    return send(NursingEndpoints::searchPlan(filter));
}
NursingRepo::Page<NursingCarePlan> NursingRepoImpl::searchNursingCarePlan(const BaseFilter& filter) {
    return send(NursingEndpoints::searchNursingCarePlan(filter));
}
NursingRepo::Page<DutyRoster> NursingRepoImpl::searchDutyRoster(const BaseFilter& filter) {
    return send(NursingEndpoints::searchDutyRoster(filter));
}
NursingRepo::One<std::vector<CarePlan>> NursingRepoImpl::createCarePlanMany(CreateBodyCarePlan body) {
    const auto reply = co_await send(NursingEndpoints::createCarePlanMany(body));
    co_return nursing_repo_detail::carePlansAnswer(reply);
}
NursingRepo::One<NursingPlan> NursingRepoImpl::createPlan(const CreateBodyNursingPlan& body) {
    return send(NursingEndpoints::createPlan(body));
}
NursingRepo::One<DutyRoster> NursingRepoImpl::createDutyRoster(const CreateBodyDutyRoster& body) {
    return send(NursingEndpoints::createDutyRoster(body));
}
NursingRepo::Page<DutyType> NursingRepoImpl::searchDutyType(const BaseFilter& filter) {
    return send(NursingEndpoints::searchDutyType(filter));
}
NursingRepo::One<NoResult> NursingRepoImpl::deleteDutyRoster(std::string id, const DeleteBody& body) {
    return send(NursingEndpoints::deleteDutyRoster(id, body));
}
NursingRepo::One<NoResult> NursingRepoImpl::deleteEvaluation(std::string id) {
    return send(NursingEndpoints::deleteEvaluation(id));
}
NursingRepo::One<NoResult> NursingRepoImpl::deletePlan(std::string id) { return send(NursingEndpoints::deletePlan(id)); }
NursingRepo::Page<CarePlanTask> NursingRepoImpl::searchCarePlanTask(const BaseFilter& filter) {
    return send(NursingEndpoints::searchCarePlanTask(filter));
}
NursingRepo::One<NursingOvertime> NursingRepoImpl::createNursingOvertime(const CreateBodyNursingOvertime& body) {
    return send(NursingEndpoints::createNursingOvertime(body));
}
NursingRepo::One<NursingTask> NursingRepoImpl::createNursingTask(const NursingTask& task) {
    return send(NursingEndpoints::createNursingTask(task));
}
NursingRepo::Page<CarePlan> NursingRepoImpl::searchCarePlan(const BaseFilter& filter) {
    return send(NursingEndpoints::searchCarePlan(filter));
}
NursingRepo::Page<NursingOvertime> NursingRepoImpl::searchNursingOvertime(const BaseFilter& filter) {
    return send(NursingEndpoints::searchNursingOvertime(filter));
}

CarePlanRepoImpl& CarePlanRepoImpl::instance() {
    static CarePlanRepoImpl repo;
    return repo;
}

CareplanRepo::One<NoResult> CarePlanRepoImpl::taskBatchStatus(const Json& changes) {
    return send(CarePlanEndpoints::taskBatchStatus(changes));
}
CareplanRepo::One<CarePlan> CarePlanRepoImpl::onHold(std::string planId) { return send(CarePlanEndpoints::onHold(planId)); }
CareplanRepo::One<CarePlan> CarePlanRepoImpl::active(std::string planId) { return send(CarePlanEndpoints::active(planId)); }
CareplanRepo::One<CarePlan> CarePlanRepoImpl::complete(std::string planId) {
    return send(CarePlanEndpoints::complete(planId));
}
CareplanRepo::One<CarePlan> CarePlanRepoImpl::revoke(std::string planId) { return send(CarePlanEndpoints::revoke(planId)); }
CareplanRepo::One<NoResult> CarePlanRepoImpl::changeActivityStatus(std::string status, std::string activityId) {
    return send(CarePlanEndpoints::changeActivityStatus(activityId, status));
}
CareplanRepo::One<NoResult> CarePlanRepoImpl::taskAssignPractitioner(const Json& assignments) {
    return send(CarePlanEndpoints::taskAssignPractitioner(assignments));
}

} // namespace his
