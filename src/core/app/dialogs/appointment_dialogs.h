#pragma once

// The booking dialogs and drawers (ui/appointment registers them).
// Each key is declared here only; openers and the registration use it.

#include "core/app/dialog_key.h"
#include "core/base/json.h"

namespace his::appointment_dialogs {

// Takes {"patient", "allowSlot", "type", "showTitle", "showPatient"}; true after a booking.
inline constexpr DialogKey<Json, bool> kCreateAppointment{"CreateAppointmentDrawer"};
// Takes {"patient"}; the signed-in doctor's slots, true after a booking.
inline constexpr DialogKey<Json, bool> kBookByPractitioner{"CreateAppointmentByPractitioner"};
// Takes {"practitioner", "slot", "location", "patient"}; true after a booking.
inline constexpr DialogKey<Json, bool> kBookSlot{"CreateAppointmentPatientDrawer"};
// Takes {"patient", "slot"}; true after a booking.
inline constexpr DialogKey<Json, bool> kBookEquipment{"CreateEquipmentAppointmentDrawer"};
// Takes {"appointment", "startTime"}; true after a cancellation.
inline constexpr DialogKey<Json, bool> kCancelBooking{"DialogBookingCancel"};
// Takes {"appointment"}; true after an update.
inline constexpr DialogKey<Json, bool> kUpdateBooking{"DialogBookingUpdate"};
// Takes {"patients"}; true after a booking.
inline constexpr DialogKey<Json, bool> kChooseType{"DialogChooseAppointmentType"};
// Takes {"appointment"}; true after a confirmation.
inline constexpr DialogKey<Json, bool> kConfirmRequest{"ConfirmAppointmentRequestDrawer"};
// Takes {"appointment"}; answers nothing.
inline constexpr DialogKey<Json, Json> kDetails{"DialogAppointmentDetails"};
// Takes {"slotId"}; answers nothing.
inline constexpr DialogKey<Json, Json> kHistory{"DialogAppointmentHistory"};
// Takes {"appointmentId"}; true after a note was added.
inline constexpr DialogKey<Json, bool> kNotes{"DialogViewNotes"};

} // namespace his::appointment_dialogs
