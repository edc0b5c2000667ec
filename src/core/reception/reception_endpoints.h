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

// What the visit repository's hand-written methods send (its plain endpoints are its members).
namespace VisitEndpoints {

// The reply text is "true" or "false".
inline constexpr Call<bool> checkAllBooked{"GET", "BASE_URL/main/visit/{}/check-all-booked"};

} // namespace VisitEndpoints

} // namespace his
