/*
 * Handles the two nursing calls that need more than a plain send: creating a care plan for many
 * patients and changing an activity's status. The creation awaits the raw reply, then hands it to
 * a plain function that turns its JSON list into plans, so an unreadable reply ends as an error in
 * the answer instead of an exception.
 */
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
    out.message = reply.ownMessage();
    out.validation = reply.validation;
    // Filled before the first return, so a failed reply still carries an empty list. If one plan
    // does not read, this empty list stays, because the assignment below happens only after the
    // whole list was converted.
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

NursingRepoImpl::One<std::vector<CarePlan>> NursingRepoImpl::createCarePlanMany(CreateBodyCarePlan body) {
    const auto reply = co_await send(NursingEndpoints::createCarePlanMany(body));
    co_return nursing_repo_detail::carePlansAnswer(reply);
}

CarePlanRepoImpl& CarePlanRepoImpl::instance() {
    static CarePlanRepoImpl repo;
    return repo;
}

CarePlanRepoImpl::One<NoResult> CarePlanRepoImpl::changeActivityStatus(std::string status, std::string activityId) {
    // Both arguments are strings, so a swap would compile: for ("complete", "a1") the endpoint
    // gets "a1" first.
    return send(CarePlanEndpoints::changeActivityStatus(activityId, status));
}

} // namespace his
