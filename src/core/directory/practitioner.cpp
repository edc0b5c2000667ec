/*
 * Maps practitioners, their roles and their qualifications to and from JSON, and turns them into
 * text for display or logging. Names come from Person, so a change to fullName() also changes the
 * "full" key written here. The toString() methods write "null" for an unset value, while the two
 * name lists write nothing for it.
 */
#include "core/directory/practitioner.h"

#include "core/base/schema.h"
#include "core/base/field_readers.h"

namespace his {

PractitionerRole::PractitionerRole(std::optional<std::string> id_, std::optional<std::string> role_)
    : role(std::move(role_)) {
    // id belongs to the base, so it cannot stand in the initializer list and is assigned here.
    id = std::move(id_);
}

void PractitionerRole::describe(Schema<PractitionerRole>& s) { s.field("role", &PractitionerRole::role); }
HIS_RECORD_DEFAULTS(PractitionerRole)

std::string PractitionerRole::toString() const { return "name: " + role.value_or("null") + ","; }

std::string toString(EMRPractitionerRole role) {
    // Any value other than doctor gives the nursing text, so a new enumerator needs its own case.
    return role == EMRPractitionerRole::doctor ? "EMRPractitionerRole.doctor"
                                               : "EMRPractitionerRole.nursing";
}

void PractitionerQualification::describe(Schema<PractitionerQualification>& s) {
    using Q = PractitionerQualification;
    s.field("practitionerId", &Q::practitionerId)
        .field("identifier", &Q::identifier)
        .field("qualificationCode", &Q::qualificationCode)
        .field("qualificationText", &Q::qualificationText)
        .field("issuer", &Q::issuer)
        .date("dateStart", &Q::dateStart, DateRead::KeepZone)
        .date("endTime", &Q::endTime, DateRead::KeepZone);
}
HIS_RECORD_DEFAULTS(PractitionerQualification)

namespace {
// The word "null" keeps an unset value distinct from an empty text in the output.
std::string practitionerTextOrNull(const std::optional<std::string>& v) { return v ? *v : "null"; }
std::string practitionerDateOrNull(const std::optional<DateTime>& v) {
    return v ? v->toIsoString() : "null";
}
} // namespace

std::string PractitionerQualification::toString() const {
    // The qualified call runs the base's version; a plain toString() would call this method again
    // without end.
    return "PractitionerQualification(" + BaseTableVoid::toString() +
           ", practitionerId: " + practitionerTextOrNull(practitionerId) +
           ", identifier: " + practitionerTextOrNull(identifier) +
           ", qualificationCode: " + practitionerTextOrNull(qualificationCode) +
           ", qualificationText: " + practitionerTextOrNull(qualificationText) +
           ", issuer: " + practitionerTextOrNull(issuer) +
           ", dateStart: " + practitionerDateOrNull(dateStart) +
           ", endTime: " + practitionerDateOrNull(endTime) + ")";
}

void Practitioner::describe(Schema<Practitioner>& s) {
    using P = Practitioner;
    s.field("code", &P::code)
        .custom(
            "practitionerId", [](P& p, const Json& v) { p.practitionerId = field_readers::textOf(v); },
            [](const P& p, Json& out) {
                // An unset id is written as null, and the writer returns true in both cases.
                out = p.practitionerId ? Json(*p.practitionerId) : Json();
                return true;
            })
        .field("practitionerRole", &P::practitionerRole)
        .field("services", &P::services)
        .field("qualifications", &P::qualifications)
        .derived("appointments", [](const P&) { return Json(); })
        .field("availability", &P::availability)
        .field("nationalityId", &P::nationalityId)
        .field("specialities", &P::specialities)
        .field("organizationId", &P::organizationId)
        .field("organization", &P::organization)
        .derived("full",
                 [](const P& p) {
                     // The name and the organization's name are joined by a line break: "Anna
                     // Berg" at "North" gives "Anna Berg\nNorth". Without an organization, or with
                     // an unnamed one, the break stays and nothing follows it.
                     const std::string org =
                         p.organization ? p.organization->name.value_or("") : std::string();
                     return Json(p.fullName() + "\n" + org);
                 })
        .field("signatureImage", &P::signatureImage)
        .field("locationPractitioners", &P::locationPractitioners);
}
HIS_RECORD_DEFAULTS(Practitioner)

std::string Practitioner::getPractitionerRoleNames() const {
    std::string out;
    for (std::size_t i = 0; i < practitionerRole.size(); ++i) {
        // The separator depends on the position, not on the text: "doctor" and "nurse" give
        // "doctor, nurse", and an entry without a role still takes its place between commas.
        if (i) out += ", ";
        out += practitionerRole[i].role.value_or("");
    }
    return out;
}

std::string Practitioner::getSpecialityNames() const {
    std::string out;
    for (std::size_t i = 0; i < specialities.size(); ++i) {
        if (i) out += ", ";
        // This is the specialty's name, so the nested records must have been read with it; no
        // lookup by id happens here.
        out += specialities[i].name.value_or("");
    }
    return out;
}

} // namespace his
