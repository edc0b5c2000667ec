#pragma once

// The "status" of appointments and queue entries, which the work lists show side by side; the
// records keep the text as it came.

#include "core/base/wire_enum.h"

namespace his {

enum class AppointmentStatus {
    Unknown,
    Proposed,
    Pending,
    Booked,
    Booking,
    Arrived,
    CheckedIn,
    Waitlisted,
    Waiting,
    Calling,
    InService,
    OnHold,
    Fulfilled,
    Completed,
    Postponed,
    Cancelled,
    NoShow,
    EnteredInError,
};
HIS_WIRE_ENUM(AppointmentStatus, {AppointmentStatus::Proposed, "PROPOSED"}, {AppointmentStatus::Pending, "PENDING"},
              {AppointmentStatus::Booked, "BOOKED"}, {AppointmentStatus::Booking, "BOOKING"},
              {AppointmentStatus::Arrived, "ARRIVED"}, {AppointmentStatus::CheckedIn, "CHECKED_IN"},
              {AppointmentStatus::Waitlisted, "WAITLISTED"}, {AppointmentStatus::Waiting, "WAITING"},
              {AppointmentStatus::Calling, "CALLING"}, {AppointmentStatus::InService, "IN_SERVICE"},
              {AppointmentStatus::OnHold, "ON_HOLD"}, {AppointmentStatus::Fulfilled, "FULFILLED"},
              {AppointmentStatus::Completed, "COMPLETED"}, {AppointmentStatus::Postponed, "POSTPONED"},
              {AppointmentStatus::Cancelled, "CANCELLED"}, {AppointmentStatus::NoShow, "NO_SHOW"},
              {AppointmentStatus::EnteredInError, "ENTERED_IN_ERROR"});

} // namespace his
