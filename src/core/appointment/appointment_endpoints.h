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
struct AppointmentNote;
struct SlotWithAppointment;
struct QueueEntry;
struct QueueRoom;

namespace RequestHelperFactory {

// The date goes into the path as "yyyy-MM-dd".
inline constexpr Call<DailyAppointmentPatientCount> getDailyAppointmentPatientCount{
    "GET", "BASE_URL/appointment/dashboard/daily-appointment-patient-count/{}", {}, BodyRule::asGiven};

} // namespace RequestHelperFactory

namespace PmsApi {

inline constexpr Sending<RequestHelperFactory::getDailyAppointmentPatientCount> getDailyAppointmentPatientCount{};

} // namespace PmsApi

// The appointment repository's own endpoints.
namespace AppointmentEndpoints {

inline constexpr PageCall<Appointment> searchAppointment{"POST", "BASE_URL/appointment/appointment/search"};
inline constexpr PageCall<AppointmentSlot> searchAppointmentSlot{"POST", "BASE_URL/appointment/appointment-slot/search"};
inline constexpr PageCall<SlotWithAppointment> searchAppointmentSlotWithAppointment{"POST", "BASE_URL/appointment/appointment-slot/get-appointment-slot-list"};
// The reply text is the new invoice's id.
inline constexpr Call<NoResult> createInvoice{"POST", "BASE_URL/odoo/account/create-invoice/{}"};
inline constexpr RowsCall<AppointmentAudit> searchAppointmentAudit{"BASE_URL/appointment/appointment-audit/entity/audit/{}"};
inline constexpr RowsCall<AppointmentSlotAudit> getAppointmentSlotAudit{"BASE_URL/appointment/appointment-slot-audit/entity/audit/{}"};
inline constexpr PageCall<AppointmentNote> searchAppointmentNote{"POST", "BASE_URL/appointment/appointment-note/search"};
inline constexpr Call<AppointmentNote> createAppointmentNote{"POST", "BASE_URL/appointment/appointment-note/"};
inline constexpr Call<Appointment> book{"PUT", "BASE_URL/appointment/appointment/{}/book"};
inline constexpr Call<Appointment> updateAppointment{"PUT", "BASE_URL/appointment/appointment/{}"};
inline constexpr Call<Appointment> cancelAppointment{"POST", "BASE_URL/appointment/appointment/cancel-appointment"};
inline constexpr Call<AppointmentSlot> enableAppointmentSlot{"PUT", "BASE_URL/appointment/appointment-slot/{}/enable"};
inline constexpr Call<AppointmentSlot> disableAppointmentSlot{"PUT", "BASE_URL/appointment/appointment-slot/{}/disable"};
inline constexpr Call<Appointment> transferAppointment{"POST", "BASE_URL/appointment/appointment/transfer-appointment"};
inline constexpr Call<Appointment> calling{"PUT", "BASE_URL/appointment/appointment/{}/status/calling"};
inline constexpr Call<Appointment> getAppointment{"GET", "BASE_URL/appointment/appointment/{}"};

// The booking at another hospital: its address, no "Authorization" header.
RequestHelper<Appointment> createPublicAppointment(const std::string& url, const BaseBody& body);

} // namespace AppointmentEndpoints

// The queue repository's own endpoints.
namespace QueueEndpoints {

inline constexpr PageCall<QueueEntry> searchQueueEntry{"POST", "BASE_URL/queue/queue-entry/search"};
inline constexpr PageCall<QueueRoom> searchQueueRoom{"POST", "BASE_URL/queue/queue/search"};
inline constexpr Call<QueueEntry> getQueueEntry{"GET", "BASE_URL/queue/queue-entry/{}"};
inline constexpr Call<QueueEntry> calling{"PUT", "BASE_URL/queue/queue-entry/{}/status/calling"};
inline constexpr Call<QueueEntry> updateQueueEntry{"PUT", "BASE_URL/queue/queue-entry/{}"};

} // namespace QueueEndpoints

} // namespace his
