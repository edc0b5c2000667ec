/*
 * Lists the JSON keys of one observation column and of a whole adverse reaction. The reaction's
 * description takes the common audit keys first and its own after them, and its detail list is
 * made of the observation records described above it. Ids pass through one shared helper, so they
 * are read and written alike.
 */
#include "core/blood_bank/blood_adverse.h"

#include "core/base/audit_forms.h"
#include "core/base/schema.h"
#include "core/blood_bank/blood_order.h"

namespace his {

void ObservationDetail::describe(Schema<ObservationDetail>& s) {
    using D = ObservationDetail;
    s.field("observationTime", &D::observationTime)
        .field("pulse", &D::pulse)
        .field("respiratoryRate", &D::respiratoryRate)
        .field("bodyTemperature", &D::bodyTemperature)
        .field("rigor", &D::rigor)
        .field("chills", &D::chills)
        .field("myalgia", &D::myalgia)
        .field("urticaria", &D::urticaria)
        .field("otherObservation", &D::otherObservation)
        .field("bloodPressure", &D::bloodPressure);
}
HIS_RECORD_DEFAULTS(ObservationDetail)

void BloodAdverse::describe(Schema<BloodAdverse>& s) {
    using A = BloodAdverse;
    // Registers the key first, because the write step replaced next belongs to the field that
    // fieldFor finds. The id stays text in memory and takes its outgoing form only here. The
    // stored lambda copies the member pointer, as it outlives this call.
    const auto reference = [&s](const char* key, std::optional<std::string> A::*member) {
        s.textOrNumber(key, member);
        s.fieldFor(key)->write = [member](const A& a, Json& out) {
            out = bloodBankReferenceJson(a.*member);
            return true;
        };
    };
    audit::common(s);
    reference("patientId", &A::patientId);
    s.date("transfusionDate", &A::transfusionDate, DateRead::LocalLenient);
    s.field("status", &A::status);
    reference("practitionerId", &A::practitionerId);
    reference("organizationId", &A::organizationId);
    reference("locationId", &A::locationId);
    reference("bedId", &A::bedId);
    s.field("procedurName", &A::procedurName)
        .field("detail", &A::detail)
        .field("patient", &A::patient)
        .field("location", &A::location)
        .object("bed", &A::bed)
        .field("practitioner", &A::practitioner);
}
HIS_RECORD_DEFAULTS(BloodAdverse)

} // namespace his
