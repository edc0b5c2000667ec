#pragma once

// The laboratory and radiology order entries made from an order dialog's values, and the bodies
// that send them for a visit.

#include <string>

#include "core/app/form/form_values.h"
#include "core/lab/lab_bodies.h"
#include "core/orders/radiology_bodies.h"

namespace his {

// Who orders, for whom: the visit and patient of the panel, the signed-in practitioner.
struct OrderEntryParties {
    std::string visitId;
    std::string patientId;
    std::string practitionerId;
};

class OrderEntryBuilder {
public:
    // The values with every date-time as ISO-8601 text of local time, without a zone.
    static FormValues datesAsText(const FormValues& values);

    // The values, then "priority" ("U" when the values say "Urgent", else "R") and "serviceId".
    static FormValues labEntry(const FormValues& values, const std::string& serviceId);
    // The visit's many-input order holding the one entry.
    static CreateBodyLabOrder labOrder(const OrderEntryParties& parties, const FormValues& values,
                                       const std::string& serviceId);

    // {"serviceId"} then the values (a value under "serviceId" wins, in its place).
    static FormValues radiologyEntry(const FormValues& values, const std::string& serviceId);
    // The fixed keys, the entry laid over them; "serviceId" keeps its place.
    static CreateBodyRadiologyOrder radiologyOrder(const OrderEntryParties& parties, const FormValues& values,
                                                   const std::string& serviceId);
};

} // namespace his
