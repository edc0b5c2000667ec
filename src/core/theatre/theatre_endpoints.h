#pragma once

// The operating-theatre endpoints, one line each.

#include "core/net/call.h"

namespace his {

struct Surgery;
struct OperationTheatre;
struct OtEnums;
struct OtDashboardTotal;
struct OtDashboardPeriodList;
struct OtDashboardProcedureList;
struct OtDashboardPractitionerList;

namespace OtEndpoints {
inline constexpr PageCall<OperationTheatre> searchOt{"POST", "BASE_URL/ot/operation-theatre/search"};
inline constexpr Call<Surgery> updateSurgery{"PUT", "BASE_URL/ot/surgery/{}"};
inline constexpr Call<Surgery> createSurgeryRequest{"POST", "BASE_URL/ot/surgery/"};
inline constexpr PageCall<Surgery> searchSurgeries{"POST", "BASE_URL/ot/surgery/search"};
inline constexpr Call<OtEnums> getOtEnums{"GET", "BASE_URL/ot/enums/all"};
inline constexpr Call<NoResult> surgeryCancel{"PUT", "BASE_URL/ot/surgery/cancel"};
inline constexpr Call<NoResult> surgeryConfirm{"POST", "BASE_URL/ot/surgery/confirm"};
inline constexpr Call<Surgery> updateOtRoomStatus{"PUT", "BASE_URL/ot/operation-theatre/{}/status"};
inline constexpr Call<OtDashboardPractitionerList> searchDashboardNurseSchedule{"POST", "BASE_URL/ot/dashboard/schedule/nurses"};
inline constexpr Call<OtDashboardPractitionerList> searchDashboardDoctorSchedule{"POST", "BASE_URL/ot/dashboard/schedule/doctors"};
inline constexpr Call<OtDashboardPeriodList> searchDashboardPeriod{"POST", "BASE_URL/ot/dashboard/periods"};
inline constexpr Call<OtDashboardProcedureList> searchDashboardProcedure{"POST", "BASE_URL/ot/dashboard/procedures"};
inline constexpr Call<OtDashboardTotal> searchDashboardTotal{"POST", "BASE_URL/ot/dashboard/totals"};
inline constexpr Call<Surgery> getSurgery{"GET", "BASE_URL/ot/surgery/{}"};
inline constexpr Call<NoResult> surgeryComplete{"PUT", "BASE_URL/ot/surgery/complete"};
inline constexpr Call<NoResult> surgeryStart{"PUT", "BASE_URL/ot/surgery/start"};
} // namespace OtEndpoints

} // namespace his
