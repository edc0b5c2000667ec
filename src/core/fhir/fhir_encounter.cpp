/*
 * Ties the JSON keys of encounters, locations, health-care services and their parts to the members
 * that hold them. Each describe passes its schema through fhir::Table, where the entry used
 * (field, number, decimal, oneOrList, checked, readOnly) sets how that key is treated, and a
 * HIS_RECORD_DEFAULTS line for the same type follows. Nested parts have tables of their own, so a
 * change to one part reaches each record that holds it. The types built on FhirBase end their
 * table with readBase.
 */
#include "core/fhir/fhir_encounter.h"

#include "core/fhir/fhir_schema.h"

namespace his {

void PreAdmissionIdentifier::describe(Schema<PreAdmissionIdentifier>& s) {
    // The compiler checks the member pointers but not the key texts: a misspelt key still compiles
    // and simply misses its value.
    fhir::Table(s).field("system", &PreAdmissionIdentifier::system).field("value", &PreAdmissionIdentifier::value);
}
HIS_RECORD_DEFAULTS(PreAdmissionIdentifier)

void FhirAdmission::describe(Schema<FhirAdmission>& s) {
    using T = FhirAdmission;
    // reAdmission is a coded value like admitSource, not a flag, whatever its name suggests.
    // origin and destination are references.
    fhir::Table(s)
        .field("preAdmissionIdentifier", &T::preAdmissionIdentifier)
        .field("origin", &T::origin)
        .field("admitSource", &T::admitSource)
        .field("reAdmission", &T::reAdmission)
        .field("destination", &T::destination)
        .field("dischargeDisposition", &T::dischargeDisposition);
}
HIS_RECORD_DEFAULTS(FhirAdmission)

void FhirLength::describe(Schema<FhirLength>& s) {
    using T = FhirLength;
    // The value uses number because its member is raw Json, which can hold 30 and 30.5 alike
    // without choosing one C++ type for both.
    fhir::Table(s)
        .number("value", &T::value)
        .field("comparator", &T::comparator)
        .field("unit", &T::unit)
        .field("system", &T::system)
        .field("code", &T::code);
}
HIS_RECORD_DEFAULTS(FhirLength)

void FhirDiagnosis::describe(Schema<FhirDiagnosis>& s) {
    // Both members are lists, but FHIR R4 sends a single object for each where R5 sends an array;
    // oneOrList covers the two shapes.
    fhir::Table(s).oneOrList("condition", &FhirDiagnosis::condition).oneOrList("use", &FhirDiagnosis::use);
}
HIS_RECORD_DEFAULTS(FhirDiagnosis)

void FhirReason::describe(Schema<FhirReason>& s) {
    // Unlike in FhirDiagnosis, both lists go through plain field, so there is no entry here for a
    // lone object.
    fhir::Table(s).field("use", &FhirReason::use).field("value", &FhirReason::value);
}
HIS_RECORD_DEFAULTS(FhirReason)

void FhirParticipant::describe(Schema<FhirParticipant>& s) {
    using T = FhirParticipant;
    // In FHIR, required and status belong to an appointment's participant; for an encounter's
    // participant they normally stay empty.
    fhir::Table(s)
        .field("type", &T::type)
        .field("period", &T::period)
        .field("actor", &T::actor)
        .field("required", &T::required)
        .field("status", &T::status);
}
HIS_RECORD_DEFAULTS(FhirParticipant)

void FhirVirtualService::describe(Schema<FhirVirtualService>& s) {
    using T = FhirVirtualService;
    // The address is a plain text here, not the FhirAddress that a location holds under the same
    // key.
    fhir::Table(s)
        .field("channelType", &T::channelType)
        .field("address", &T::address)
        .field("sessionKey", &T::sessionKey);
}
HIS_RECORD_DEFAULTS(FhirVirtualService)

void Position::describe(Schema<Position>& s) {
    // The coordinates use number for the same reason as the value of FhirLength; each is optional
    // by itself, so a position without an altitude leaves that member empty.
    fhir::Table(s)
        .number("longitude", &Position::longitude)
        .number("latitude", &Position::latitude)
        .number("altitude", &Position::altitude);
}
HIS_RECORD_DEFAULTS(Position)

void FhirAvailableTime::describe(Schema<FhirAvailableTime>& s) {
    fhir::Table(s).field("startTime", &FhirAvailableTime::startTime).field("endTime", &FhirAvailableTime::endTime);
}
HIS_RECORD_DEFAULTS(FhirAvailableTime)

void HoursOfOperation::describe(Schema<HoursOfOperation>& s) {
    using T = HoursOfOperation;
    // availableTime and notAvailable share one element type but not one shape: the first is a
    // single object, the second a list.
    fhir::Table(s)
        .field("daysOfWeek", &T::daysOfWeek)
        .field("allDay", &T::allDay)
        .field("availableTime", &T::availableTime)
        .field("notAvailable", &T::notAvailable)
        .field("availabilityExceptions", &T::availabilityExceptions);
}
HIS_RECORD_DEFAULTS(HoursOfOperation)

void FhirAvailability::describe(Schema<FhirAvailability>&) {}
// The describe above is empty because the type adds no member to HoursOfOperation; a key meant for
// both belongs in that type's table.
HIS_RECORD_DEFAULTS(FhirAvailability)

void FhirContactPoint::describe(Schema<FhirContactPoint>&) {}
// The same holds for this type and FhirBaseTelecom.
HIS_RECORD_DEFAULTS(FhirContactPoint)

void FhirContact::describe(Schema<FhirContact>& s) {
    using T = FhirContact;
    // purpose is a list while contactPoint is one object, so a contact carries a single phone or
    // mail entry.
    fhir::Table(s)
        .field("purpose", &T::purpose)
        .field("contactPoint", &T::contactPoint)
        .field("organization", &T::organization)
        .field("individual", &T::individual);
}
HIS_RECORD_DEFAULTS(FhirContact)

void FhirLocation::describe(Schema<FhirLocation>& s) {
    using T = FhirLocation;
    // Every member is an optional or a list, so the same table reads a full location and an
    // encounter's short entry that has little more than "location" and "period". The entry for
    // "period" names no member: the value is tested as a FhirPeriod and has nowhere to be kept.
    fhir::Table(s)
        .field("operationalStatus", &T::operationalStatus)
        .field("name", &T::name)
        .field("alias", &T::alias)
        .field("description", &T::description)
        .field("mode", &T::mode)
        .field("type", &T::type)
        .field("contact", &T::contact)
        .field("address", &T::address)
        .field("form", &T::form)
        .field("position", &T::position)
        .field("managingOrganization", &T::managingOrganization)
        .field("partOf", &T::partOf)
        .field("characteristic", &T::characteristic)
        .field("hoursOfOperation", &T::hoursOfOperation)
        .field("virtualService", &T::virtualService)
        .field("endpoint", &T::endpoint)
        .field("resourceType", &T::resourceType)
        .readOnly("location", &T::location)
        .checked<std::optional<FhirPeriod>>("period")
        .readBase();
}
HIS_RECORD_DEFAULTS(FhirLocation)

void FhirEncounter::describe(Schema<FhirEncounter>& s) {
    using T = FhirEncounter;
    // readFrom lets one member serve two key names, as FHIR R5 calls the encounter's time
    // "actualPeriod" and R4 calls it "period". "class_" is given a type but no member, so its
    // value is tested and not kept. "location" holds FhirLocation entries, not bare references,
    // and so follows that type's table.
    fhir::Table(s)
        .field("statusHistory", &T::statusHistory)
        .checked<std::optional<FhirCode>>("class_")
        .field("classHistory", &T::classHistory)
        .field("type", &T::type)
        .oneOrList("serviceType", &T::serviceType)
        .field("subject", &T::subject)
        .field("subjectStatus", &T::subjectStatus)
        .field("episodeOfCare", &T::episodeOfCare)
        .field("basedOn", &T::basedOn)
        .field("careTeam", &T::careTeam)
        .field("partOf", &T::partOf)
        .field("serviceProvider", &T::serviceProvider)
        .field("participant", &T::participant)
        .field("appointment", &T::appointment)
        .field("virtualService", &T::virtualService)
        .field("actualPeriod", &T::actualPeriod)
        .readFrom("actualPeriod", {"actualPeriod", "period"})
        .field("plannedStartDate", &T::plannedStartDate)
        .field("plannedEndDate", &T::plannedEndDate)
        .field("length", &T::length)
        .field("reason", &T::reason)
        .field("diagnosis", &T::diagnosis)
        .field("account", &T::account)
        .field("dietPreference", &T::dietPreference)
        .field("specialArrangement", &T::specialArrangement)
        .field("specialCourtesy", &T::specialCourtesy)
        .field("admission", &T::admission)
        .field("location", &T::location)
        .field("resourceType", &T::resourceType)
        .readBase();
}
HIS_RECORD_DEFAULTS(FhirEncounter)

void Eligibility::describe(Schema<Eligibility>& s) {
    // The code is a coded value, while the comment is free text.
    fhir::Table(s).field("code", &Eligibility::code).field("comment", &Eligibility::comment);
}
HIS_RECORD_DEFAULTS(Eligibility)

void FhirHealthCareService::describe(Schema<FhirHealthCareService>& s) {
    using T = FhirHealthCareService;
    // price goes through decimal because its member is Money, unlike the raw Json numbers above.
    // "location" is a list of references here, not the FhirLocation entries of an encounter.
    // "code" is one plain text, whereas category, type and specialty are lists of coded values.
    fhir::Table(s)
        .field("active", &T::active)
        .field("providedBy", &T::providedBy)
        .field("name", &T::name)
        .field("comment", &T::comment)
        .field("extraDetails", &T::extraDetails)
        .field("specialty", &T::specialty)
        .field("location", &T::location)
        .field("offeredIn", &T::offeredIn)
        .field("category", &T::category)
        .field("type", &T::type)
        .field("contact", &T::contact)
        .field("coverageArea", &T::coverageArea)
        .field("serviceProvisionCode", &T::serviceProvisionCode)
        .field("eligibility", &T::eligibility)
        .field("program", &T::program)
        .field("characteristic", &T::characteristic)
        .field("communication", &T::communication)
        .field("referralMethod", &T::referralMethod)
        .field("appointmentRequired", &T::appointmentRequired)
        .field("availability", &T::availability)
        .field("endpoint", &T::endpoint)
        .field("code", &T::code)
        .field("baseType", &T::baseType)
        .decimal("price", &T::price)
        .field("isVat", &T::isVat)
        .field("emd", &T::emd)
        .field("productType", &T::productType)
        .field("resourceType", &T::resourceType)
        .readBase();
}
HIS_RECORD_DEFAULTS(FhirHealthCareService)

} // namespace his
