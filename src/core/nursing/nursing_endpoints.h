#pragma once

// The endpoints of the nurse station and the care plans, one line each. "duty-Type" is spelt so
// by the server.

#include "core/net/call.h"

namespace his {

struct CarePlan;
struct CarePlanTask;
struct NursingPlan;
struct NursingCarePlan;
struct NursingOvertime;
struct NursingTask;
struct DutyRoster;
struct DutyType;

// The nursing repository's own endpoints.
namespace NursingEndpoints {

inline constexpr Call<CarePlan> getCarePlan{"GET", "BASE_URL/main/careplan/{}", {}, BodyRule::asGiven};
inline constexpr Call<CarePlan> createNursingCarePlan{"POST", "BASE_URL/main/careplan/"};
inline constexpr PageCall<NursingPlan> searchPlan{"POST", "BASE_URL/nursing/nursing-problem/search"};
inline constexpr PageCall<NursingCarePlan> searchNursingCarePlan{"POST", "BASE_URL/nursing/nursing-care-plan/search"};
inline constexpr PageCall<DutyRoster> searchDutyRoster{"POST", "BASE_URL/main/duty-roster/search"};
// The reply is a list of care plans, read by the repository.
inline constexpr Call<NoResult> createCarePlanMany{"POST", "BASE_URL/main/careplan/many"};
inline constexpr Call<NursingPlan> createPlan{"POST", "BASE_URL/nursing/nursing-problem/"};
inline constexpr Call<DutyRoster> createDutyRoster{"POST", "BASE_URL/main/duty-roster/"};
inline constexpr PageCall<DutyType> searchDutyType{"POST", "BASE_URL/main/duty-Type/search"};
inline constexpr Call<NoResult> deleteDutyRoster{"DELETE", "BASE_URL/main/duty-roster/{}"};
inline constexpr Call<NoResult> deleteEvaluation{"DELETE", "BASE_URL/nursing/nursing-problem-evaluation/{}", {}, BodyRule::asGiven};
inline constexpr Call<NoResult> deletePlan{"DELETE", "BASE_URL/nursing/nursing-problem-plan/{}", {}, BodyRule::asGiven};
inline constexpr PageCall<CarePlanTask> searchCarePlanTask{"POST", "BASE_URL/main/careplan-task/search"};
inline constexpr Call<NursingOvertime> createNursingOvertime{"POST", "BASE_URL/nursing/nursing-overtime/"};
inline constexpr Call<NursingTask> createNursingTask{"POST", "BASE_URL/nursing/nursing-task/"};
inline constexpr PageCall<CarePlan> searchCarePlan{"POST", "BASE_URL/main/careplan/search"};
inline constexpr PageCall<NursingOvertime> searchNursingOvertime{"POST", "BASE_URL/nursing/nursing-overtime/search"};

} // namespace NursingEndpoints

// The care-plan repository's own endpoints: state changes of plans, activities and tasks.
namespace CarePlanEndpoints {

inline constexpr Call<NoResult> taskBatchStatus{"POST", "BASE_URL/main/careplan/activity/task/batch-status", {}, BodyRule::asGiven};
inline constexpr Call<CarePlan> onHold{"POST", "BASE_URL/main/careplan/{}/status/on-hold", {}, BodyRule::asGiven};
inline constexpr Call<CarePlan> active{"POST", "BASE_URL/main/careplan/{}/status/active", {}, BodyRule::asGiven};
inline constexpr Call<CarePlan> complete{"POST", "BASE_URL/main/careplan/{}/status/complete", {}, BodyRule::asGiven};
inline constexpr Call<CarePlan> revoke{"POST", "BASE_URL/main/careplan/{}/status/revoke", {}, BodyRule::asGiven};
// The activity id, then the status.
inline constexpr Call<NoResult> changeActivityStatus{"POST", "BASE_URL/main/careplan/activity/{}/status/{}", {}, BodyRule::asGiven};
inline constexpr Call<NoResult> taskAssignPractitioner{"POST", "BASE_URL/main/careplan/activity/task/assign", {}, BodyRule::asGiven};

} // namespace CarePlanEndpoints

} // namespace his
