#pragma once

// The emergency department's endpoints, one line each. A case is closed by a GET.

#include "core/net/call.h"

namespace his {

struct EmergencyCase;
struct EmergencyTriageQueue;

// The emergency repository's own endpoints.
namespace EmergencyEndpoints {

inline constexpr PageCall<EmergencyCase> searchEmergencyCase{"POST", "BASE_URL/emergency/emergency-case/search"};
inline constexpr Call<EmergencyTriageQueue> createTriageQueue{"POST", "BASE_URL/emergency/emergency-triage-queue/"};
inline constexpr PageCall<EmergencyTriageQueue> searchEmergencyTriageQueue{"POST", "BASE_URL/emergency/emergency-triage-queue/search"};
inline constexpr Call<EmergencyCase> closeCase{"GET", "BASE_URL/emergency/emergency-case/close/{}", {}, BodyRule::asGiven};

} // namespace EmergencyEndpoints

} // namespace his
