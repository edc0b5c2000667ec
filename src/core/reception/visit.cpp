/*
 * Maps a visit to and from JSON through one schema that names each key with its member, and builds
 * partial visits for updates. Two keys need their own functions: "status", which may arrive as
 * text or as an object, and "orderDetails", whose empty list is written as null.
 */
#include "core/reception/visit.h"

#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// "status": its text, or a status object's "nameEn" (nothing without one).
void readStatus(Visit& v, const Json& value) {
    if (value.is_string()) {
        v.status = value.get<std::string>();
        return;
    }
    // Anything that is neither text nor an object, a number for example, is an error. {"nameEn":
    // "Open"} reads as "Open" and is written back as plain text, not as an object.
    if (!value.is_object()) throw JsonTypeMismatch{"text or status object"};
    const auto name = value.find("nameEn");
    if (name == value.end() || name->is_null()) {
        // Clears a status held from before, so an object without a name does not leave the old one
        // standing.
        v.status.reset();
        return;
    }
    if (!name->is_string()) throw JsonTypeMismatch{"text", jsonKindName(*name), ".nameEn"};
    v.status = name->get<std::string>();
}

bool writeOrderDetails(const Visit& v, Json& out) {
    out = v.orderDetails.empty() ? Json() : JsonCodec<std::vector<OrderDetails>>::write(v.orderDetails);
    return true;
}

} // namespace HIS_LOCAL
} // namespace

void Visit::describe(Schema<Visit>& s) {
    using V = Visit;
    // fieldFor() is dereferenced unchecked, so both keys must already be in the schema, from the
    // base record, when this runs.
    s.fieldFor("creatorUser")->write = nullptr;
    s.fieldFor("modifierUser")->write = nullptr;
    // The keys stand in the order the server expects, so put a new one in its place. startDate
    // alone keeps the zone it came in; the other three dates are read as local time.
    s.field("locationId", &V::locationId)
        .date("visitDate", &V::visitDate, DateRead::LocalLenient)
        .field("type", &V::type)
        .field("purpose", &V::purpose)
        .custom("status", &HIS_LOCAL::readStatus, FieldWriter<V>::computed([](const V& v) { return v.status ? Json(*v.status) : Json(); }))
        .field("saleOrderName", &V::saleOrderName)
        .field("outcome", &V::outcome)
        .field("patient", &V::patient)
        .field("practitioner", &V::practitioner)
        .field("location", &V::location)
        .date("startDate", &V::startDate, DateRead::KeepZoneLenient)
        .field("serviceName", &V::serviceName)
        .field("totalAmount", &V::totalAmount)
        .field("totalPaidAmount", &V::totalPaidAmount)
        .field("user", &V::user)
        .field("notes", &V::notes)
        .field("patientId", &V::patientId)
        .field("practitionerId", &V::practitionerId)
        .field("serviceTypeId", &V::serviceTypeId)
        .field("serviceId", &V::serviceId)
        .field("organizationId", &V::organizationId)
        .field("parentId", &V::parentId)
        .field("specialityId", &V::specialityId)
        .field("speciality", &V::speciality)
        .field("emd", &V::emd)
        .field("saleOrderId", &V::saleOrderId)
        .field("paymentStatus", &V::paymentStatus)
        .field("orderDetails", &V::orderDetails)
        .field("basedOnId", &V::basedOnId)
        .field("saleOrder", &V::saleOrder)
        .field("episodeId", &V::episodeId)
        .field("emdDiagnosis", &V::emdDiagnosis)
        .field("urgent", &V::urgent)
        .date("actualStartDateTime", &V::actualStartDateTime, DateRead::LocalLenient)
        .date("actualEndDateTime", &V::actualEndDateTime, DateRead::LocalLenient)
        .field("duration", &V::duration)
        .field("nurseId", &V::nurseId)
        .field("nurse", &V::nurse);
    // Has to follow the chain, because the field must exist before its writer can be replaced.
    s.fieldFor("orderDetails")->write = &HIS_LOCAL::writeOrderDetails;
}
HIS_RECORD_DEFAULTS(Visit)

Visit Visit::partial(std::string id, PartialVisit values) {
    // Values are carried over one by one, so a member added to PartialVisit needs a line here or
    // it is silently lost. With only status "COMPLETE" given, the visit holds the id and that
    // status.
    Visit v;
    v.id = std::move(id);
    v.dateCreated = values.dateCreated;
    v.status = std::move(values.status);
    v.notes = std::move(values.notes);
    v.patientId = std::move(values.patientId);
    v.practitionerId = std::move(values.practitionerId);
    v.actualStartDateTime = values.actualStartDateTime;
    v.actualEndDateTime = values.actualEndDateTime;
    v.duration = values.duration;
    v.nurseId = std::move(values.nurseId);
    return v;
}

} // namespace his
