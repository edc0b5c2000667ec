#pragma once

// The radiology endpoints, one line each.

#include "core/net/call.h"

namespace his {

struct RadiologyOrder;
struct RadiologyStudy;
struct RadiologyStudyReport;
struct RadiologyService;

namespace RadiologyEndpoints {
inline constexpr PageCall<RadiologyOrder> searchRadiologyOrder{"POST", "BASE_URL/radiology/order/search"};
inline constexpr PageCall<RadiologyStudyReport> searchStudyReport{"POST", "BASE_URL/radiology/report/search"};
inline constexpr Call<RadiologyStudyReport> createRadiologyStudyReport{"POST", "BASE_URL/radiology/report/"};
inline constexpr Call<RadiologyStudy> getStudy{"GET", "BASE_URL/radiology/study/{}"};
inline constexpr PageCall<RadiologyStudy> searchRadiologyStudy{"POST", "BASE_URL/radiology/study/search"};
inline constexpr Call<RadiologyOrder> createRadiologyOrder{"POST", "BASE_URL/radiology/order/"};
// The study id travels in the body.
inline constexpr Call<RadiologyStudy> radiologyStudyChangeStatus{"POST", "BASE_URL/radiology/study/change-status"};
inline constexpr PageCall<RadiologyService> searchRadiologyService{"POST", "BASE_URL/radiology/rad_service/search"};
} // namespace RadiologyEndpoints

} // namespace his
