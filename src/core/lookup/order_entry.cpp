/*
 * Turns the values of an order dialog into request bodies: date-times become text first, then the
 * service id joins them and the entry is wrapped with the visit, patient and practitioner. The
 * laboratory route sets its own keys after the values, so they win; the radiology route sets the
 * service id before them, so a value of that name wins.
 */
#include "core/lookup/order_entry.h"

namespace his {

FormValues OrderEntryBuilder::datesAsText(const FormValues& values) {
    FormValues out;
    for (const auto& [key, value] : values.entries()) {
        if (value.isDateTime())
            out.set(key, value.dateTime().toLocal().toIsoString());
        else
            out.set(key, value);
    }
    return out;
}

FormValues OrderEntryBuilder::labEntry(const FormValues& values, const std::string& serviceId) {
    FormValues entry = datesAsText(values);
    const FormValue* priority = values.find("priority");
    // The match is exact: "Urgent" gives "U", while "urgent", a missing key or a date-time under
    // this key gives "R". The date-time test comes first, so json() is asked only of other values.
    const bool urgent = priority && !priority->isDateTime() && priority->json() == Json("Urgent");
    entry.set("priority", urgent ? "U" : "R");
    entry.set("serviceId", serviceId);
    return entry;
}

CreateBodyLabOrder OrderEntryBuilder::labOrder(const OrderEntryParties& parties, const FormValues& values,
                                               const std::string& serviceId) {
    CreateBodyLabOrder body;
    body.visitId = parties.visitId;
    body.patientId = parties.patientId;
    body.practitionerId = parties.practitionerId;
    body.services.push_back(labEntry(values, serviceId).toJson());
    return body;
}

FormValues OrderEntryBuilder::radiologyEntry(const FormValues& values, const std::string& serviceId) {
    FormValues entry;
    entry.set("serviceId", serviceId);
    const FormValues dated = datesAsText(values);
    for (const auto& [key, value] : dated.entries()) entry.set(key, value);
    return entry;
}

CreateBodyRadiologyOrder OrderEntryBuilder::radiologyOrder(const OrderEntryParties& parties, const FormValues& values,
                                                           const std::string& serviceId) {
    CreateBodyRadiologyOrder body;
    body.patientId = parties.patientId;
    body.practitionerId = parties.practitionerId;
    body.visitId = parties.visitId;
    body.serviceId = serviceId;
    body.extra = radiologyEntry(values, serviceId);
    return body;
}

} // namespace his
