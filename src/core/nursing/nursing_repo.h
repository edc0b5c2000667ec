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

class NursingRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual One<CarePlan> getCarePlan(std::string id) = 0;
    // A plan for one patient.
    virtual One<CarePlan> createNursingCarePlan(const CreateBodyCarePlan& body) = 0;
    virtual Page<NursingPlan> searchPlan(const BaseFilter& filter) = 0;
    virtual Page<NursingCarePlan> searchNursingCarePlan(const BaseFilter& filter) = 0;
    virtual Page<DutyRoster> searchDutyRoster(const BaseFilter& filter) = 0;
    // The same plan for every patient of the body's patient ids. Status 200 whatever the server
    // answered; on success the plans of the reply's list, in order; otherwise an empty list. The
    // server's message and validation texts pass through; a reply that is no list of plans is a
    // failure with its reason as the error.
    virtual One<std::vector<CarePlan>> createCarePlanMany(CreateBodyCarePlan body) = 0;
    virtual One<NursingPlan> createPlan(const CreateBodyNursingPlan& body) = 0;
    // One shift; a repeated shift is one call per copy.
    virtual One<DutyRoster> createDutyRoster(const CreateBodyDutyRoster& body) = 0;
    virtual Page<DutyType> searchDutyType(const BaseFilter& filter) = 0;
    virtual One<NoResult> deleteDutyRoster(std::string id, const DeleteBody& body) = 0;
    virtual One<NoResult> deleteEvaluation(std::string id) = 0;
    virtual One<NoResult> deletePlan(std::string id) = 0;
    virtual Page<CarePlanTask> searchCarePlanTask(const BaseFilter& filter) = 0;
    virtual One<NursingOvertime> createNursingOvertime(const CreateBodyNursingOvertime& body) = 0;
    virtual One<NursingTask> createNursingTask(const NursingTask& task) = 0;
    virtual Page<CarePlan> searchCarePlan(const BaseFilter& filter) = 0;
    virtual Page<NursingOvertime> searchNursingOvertime(const BaseFilter& filter) = 0;
};

class NursingRepoImpl : public NursingRepo {
public:
    static NursingRepoImpl& instance();

    One<CarePlan> getCarePlan(std::string id) override;
    One<CarePlan> createNursingCarePlan(const CreateBodyCarePlan& body) override;
    Page<NursingPlan> searchPlan(const BaseFilter& filter) override;
    Page<NursingCarePlan> searchNursingCarePlan(const BaseFilter& filter) override;
    Page<DutyRoster> searchDutyRoster(const BaseFilter& filter) override;
    One<std::vector<CarePlan>> createCarePlanMany(CreateBodyCarePlan body) override;
    One<NursingPlan> createPlan(const CreateBodyNursingPlan& body) override;
    One<DutyRoster> createDutyRoster(const CreateBodyDutyRoster& body) override;
    Page<DutyType> searchDutyType(const BaseFilter& filter) override;
    One<NoResult> deleteDutyRoster(std::string id, const DeleteBody& body) override;
    One<NoResult> deleteEvaluation(std::string id) override;
    One<NoResult> deletePlan(std::string id) override;
    Page<CarePlanTask> searchCarePlanTask(const BaseFilter& filter) override;
    One<NursingOvertime> createNursingOvertime(const CreateBodyNursingOvertime& body) override;
    One<NursingTask> createNursingTask(const NursingTask& task) override;
    Page<CarePlan> searchCarePlan(const BaseFilter& filter) override;
    Page<NursingOvertime> searchNursingOvertime(const BaseFilter& filter) override;
};

class CareplanRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;

    // A map from task id to the change ({"status", "note"}), sent as given.
    virtual One<NoResult> taskBatchStatus(const Json& changes) = 0;
    virtual One<CarePlan> onHold(std::string planId) = 0;
    // Starts a draft plan or resumes a held one.
    virtual One<CarePlan> active(std::string planId) = 0;
    virtual One<CarePlan> complete(std::string planId) = 0;
    virtual One<CarePlan> revoke(std::string planId) = 0;
    // The status first ("active", "complete", "on-hold", "entered-in-error", "revoke"), then
    // the activity.
    virtual One<NoResult> changeActivityStatus(std::string status, std::string activityId) = 0;
    // A map from task id to the practitioner id to assign, sent as given.
    virtual One<NoResult> taskAssignPractitioner(const Json& assignments) = 0;
};

class CarePlanRepoImpl : public CareplanRepo {
public:
    static CarePlanRepoImpl& instance();

    One<NoResult> taskBatchStatus(const Json& changes) override;
    One<CarePlan> onHold(std::string planId) override;
    One<CarePlan> active(std::string planId) override;
    One<CarePlan> complete(std::string planId) override;
    One<CarePlan> revoke(std::string planId) override;
    One<NoResult> changeActivityStatus(std::string status, std::string activityId) override;
    One<NoResult> taskAssignPractitioner(const Json& assignments) override;
};

} // namespace his
