#pragma once

// The appointment and queue endpoints, one line each.

#include <string>

#include "core/net/pms_api.h"

namespace his {

struct DailyAppointmentPatientCount;
struct Appointment;
template <class R> struct Audit;
using AppointmentAudit = Audit<Appointment>;
struct AppointmentSlot;
using AppointmentSlotAudit = Audit<AppointmentSlot>;

namespace RequestHelperFactory {

// The date goes into the path as "yyyy-MM-dd".
inline constexpr Call<DailyAppointmentPatientCount> getDailyAppointmentPatientCount{
    "GET", "BASE_URL/appointment/dashboard/daily-appointment-patient-count/{}", {}, BodyRule::asGiven};

} // namespace RequestHelperFactory

namespace PmsApi {

inline constexpr Sending<RequestHelperFactory::getDailyAppointmentPatientCount> getDailyAppointmentPatientCount{};

} // namespace PmsApi

// What the appointment repository's hand-written methods send (its plain endpoints are its members).
namespace AppointmentEndpoints {

// The reply text is the new invoice's id.
inline constexpr Call<AppointmentSlot> disableAppointmentSlot{"PUT", "BASE_URL/appointment/appointment-slot/{}/disable"};

// The booking at another hospital: its address, no "Authorization" header.
RequestHelper<Appointment> createPublicAppointment(const std::string& url, const BaseBody& body);

} // namespace AppointmentEndpoints

} // namespace his
