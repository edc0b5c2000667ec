#pragma once

// The nurse station's server calls (care plans for one or many patients, nursing problems,
// care-plan and nursing tasks, overtime, the duty roster) and the state changes of care plans,
// their activities and tasks.

#include <string>
#include <vector>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct CarePlan;
struct CarePlanTask;
struct NursingPlan;
struct NursingCarePlan;
struct NursingOvertime;
struct NursingTask;
struct DutyRoster;
struct DutyType;
struct DeleteBody;
struct CreateBodyCarePlan;
struct CreateBodyDutyRoster;
struct CreateBodyNursingOvertime;
struct CreateBodyNursingPlan;

class NursingRepoImpl : public BaseRepo {
public:
    static NursingRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static constexpr Sends<Call<CarePlan>(std::string)> getCarePlan{
        "GET", "BASE_URL/main/careplan/{}", {}, BodyRule::asGiven};
    // A plan for one patient.
    static constexpr Sends<Call<CarePlan>(const CreateBodyCarePlan&)> createNursingCarePlan{
        "POST", "BASE_URL/main/careplan/"};
    static constexpr Sends<PageCall<NursingPlan>(const BaseFilter&)> searchPlan{
        "POST", "BASE_URL/nursing/nursing-problem/search"};
    static constexpr Sends<PageCall<NursingCarePlan>(const BaseFilter&)> searchNursingCarePlan{
        "POST", "BASE_URL/nursing/nursing-care-plan/search"};
    static constexpr Sends<PageCall<DutyRoster>(const BaseFilter&)> searchDutyRoster{
        "POST", "BASE_URL/main/duty-roster/search"};
    // The same plan for every patient of the body's patient ids. Status 200 whatever the server
    // answered; on success the plans of the reply's list, in order; otherwise an empty list. The
    // server's message and validation texts pass through; a reply that is no list of plans is a
    // failure with its reason as the error.
    One<std::vector<CarePlan>> createCarePlanMany(CreateBodyCarePlan body);
    static constexpr Sends<Call<NursingPlan>(const CreateBodyNursingPlan&)> createPlan{
        "POST", "BASE_URL/nursing/nursing-problem/"};
    // One shift; a repeated shift is one call per copy.
    static constexpr Sends<Call<DutyRoster>(const CreateBodyDutyRoster&)> createDutyRoster{
        "POST", "BASE_URL/main/duty-roster/"};
    static constexpr Sends<PageCall<DutyType>(const BaseFilter&)> searchDutyType{
        "POST", "BASE_URL/main/duty-Type/search"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deleteDutyRoster{
        "DELETE", "BASE_URL/main/duty-roster/{}"};
    static constexpr Sends<Call<NoResult>(std::string)> deleteEvaluation{
        "DELETE", "BASE_URL/nursing/nursing-problem-evaluation/{}", {}, BodyRule::asGiven};
    static constexpr Sends<Call<NoResult>(std::string)> deletePlan{
        "DELETE", "BASE_URL/nursing/nursing-problem-plan/{}", {}, BodyRule::asGiven};
    static constexpr Sends<PageCall<CarePlanTask>(const BaseFilter&)> searchCarePlanTask{
        "POST", "BASE_URL/main/careplan-task/search"};
    static constexpr Sends<Call<NursingOvertime>(const CreateBodyNursingOvertime&)> createNursingOvertime{
        "POST", "BASE_URL/nursing/nursing-overtime/"};
    static constexpr Sends<Call<NursingTask>(const NursingTask&)> createNursingTask{
        "POST", "BASE_URL/nursing/nursing-task/"};
    static constexpr Sends<PageCall<CarePlan>(const BaseFilter&)> searchCarePlan{
        "POST", "BASE_URL/main/careplan/search"};
    static constexpr Sends<PageCall<NursingOvertime>(const BaseFilter&)> searchNursingOvertime{
        "POST", "BASE_URL/nursing/nursing-overtime/search"};
};

class CarePlanRepoImpl : public BaseRepo {
public:
    static CarePlanRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;

    // A map from task id to the change ({"status", "note"}), sent as given.
    static constexpr Sends<Call<NoResult>(const Json&)> taskBatchStatus{
        "POST", "BASE_URL/main/careplan/activity/task/batch-status", {}, BodyRule::asGiven};
    // The plan's state changes carry no body.
    static constexpr Sends<Call<CarePlan>(std::string)> onHold{
        "POST", "BASE_URL/main/careplan/{}/status/on-hold", {}, BodyRule::asGiven};
    // Starts a draft plan or resumes a held one.
    static constexpr Sends<Call<CarePlan>(std::string)> active{
        "POST", "BASE_URL/main/careplan/{}/status/active", {}, BodyRule::asGiven};
    static constexpr Sends<Call<CarePlan>(std::string)> complete{
        "POST", "BASE_URL/main/careplan/{}/status/complete", {}, BodyRule::asGiven};
    static constexpr Sends<Call<CarePlan>(std::string)> revoke{
        "POST", "BASE_URL/main/careplan/{}/status/revoke", {}, BodyRule::asGiven};
    // The status first ("active", "complete", "on-hold", "entered-in-error", "revoke"), then
    // the activity.
    One<NoResult> changeActivityStatus(std::string status, std::string activityId);
    // A map from task id to the practitioner id to assign, sent as given.
    static constexpr Sends<Call<NoResult>(const Json&)> taskAssignPractitioner{
        "POST", "BASE_URL/main/careplan/activity/task/assign", {}, BodyRule::asGiven};
};

} // namespace his
