#pragma once

// The endpoints of visits and reception, one line each.

#include "core/net/pms_api.h"

namespace his {

struct Visit;

namespace RequestHelperFactory {

inline constexpr Call<Visit> getVisitDetail{"GET", "BASE_URL/main/visit/{}", {}, BodyRule::asGiven};

} // namespace RequestHelperFactory

namespace PmsApi {

inline constexpr Sending<RequestHelperFactory::getVisitDetail> getVisitDetail{};

} // namespace PmsApi

// The visit repository's own endpoints.
namespace VisitEndpoints {

// The reply text is "true" or "false".
inline constexpr Call<bool> checkAllBooked{"GET", "BASE_URL/main/visit/{}/check-all-booked"};
// The reply text is the registered visit.
inline constexpr Call<NoResult> complete{"POST", "BASE_URL/main/visit/complete"};
inline constexpr PageCall<Visit> searchVisit{"POST", "BASE_URL/main/visit/search"};
inline constexpr Call<Visit> getVisit{"GET", "BASE_URL/main/visit/{}"};
inline constexpr Call<Visit> updateVisit{"PUT", "BASE_URL/main/visit/{}"};

} // namespace VisitEndpoints

} // namespace his
