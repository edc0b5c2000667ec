#pragma once

// The endpoints of the nurse station and the care plans, one line each. "duty-Type" is spelt so
// by the server.

#include "core/net/call.h"

namespace his {

// What the nursing repository's hand-written methods send (its plain endpoints are its members).
namespace NursingEndpoints {

// The reply is a list of care plans, read by the repository.
inline constexpr Call<NoResult> createCarePlanMany{"POST", "BASE_URL/main/careplan/many"};

} // namespace NursingEndpoints

// The care-plan repository's own endpoints: state changes of plans, activities and tasks.
namespace CarePlanEndpoints {

// The activity id, then the status; sent without a body.
inline constexpr Call<NoResult> changeActivityStatus{"POST", "BASE_URL/main/careplan/activity/{}/status/{}", {}, BodyRule::asGiven};

} // namespace CarePlanEndpoints

} // namespace his
