#pragma once

// The order that admits an admission request to a room and a bed: the details form's values and
// the chosen request become one completed order line and the visit-complete body that carries it
// under both "orderDetails" and "details".

#include <optional>
#include <string>

#include "core/app/form/form_values.h"
#include "core/base/date_time.h"
#include "core/inpatient/inpatient_records.h"
#include "core/orders/order_bodies.h"

namespace his {

struct AdmitOrderBuilder {
    // The details form's values as the form keeps them ("locationService" and "bed" hold the
    // picked records' maps, "practitionerId", "los", "notes", "startDate").
    FormValues details;
    AdmissionQueue request;
    std::optional<std::string> requestedBy;

    // The "startDate" value read as a local date and time: a date-time value, or its text form
    // parsed as ISO-8601; nothing when absent or unreadable.
    static std::optional<DateTime> startOf(const FormValues& details);
    // The "los" value as a whole number of days: digits in a text or a whole number; nothing
    // when absent, empty, negative or beyond an int.
    static std::optional<int> losOf(const FormValues& details);

    // A copy of every details value, then the room's location and speciality, the bed's id, the
    // note, the ward, the request, the requester and the dates "admissionDate" (the start's own
    // day), "dischargeDate" (the start plus LOS days; the start's day without LOS) and
    // "startDate", each "yyyy-MM-dd" (null without a start).
    FormValues dataMap() const;
    // The room's service, speciality and location, the doctor and the data map; not primary.
    OrderDetailComplete detail() const;
    // That one line for the request's patient.
    CreateBodyMultipleOrder body() const;
};

} // namespace his
