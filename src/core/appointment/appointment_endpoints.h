#pragma once

// The appointment endpoints, one line each.

#include "core/net/pms_api.h"

namespace his {

struct DailyAppointmentPatientCount;

namespace RequestHelperFactory {

// The date goes into the path as "yyyy-MM-dd".
inline constexpr Call<DailyAppointmentPatientCount> getDailyAppointmentPatientCount{
    "GET", "BASE_URL/appointment/dashboard/daily-appointment-patient-count/{}", {}, BodyRule::asGiven};

} // namespace RequestHelperFactory

namespace PmsApi {

inline constexpr Sending<RequestHelperFactory::getDailyAppointmentPatientCount> getDailyAppointmentPatientCount{};

} // namespace PmsApi

} // namespace his
