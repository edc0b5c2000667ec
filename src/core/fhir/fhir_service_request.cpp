/*
 * Ties the JSON keys of a service request and its parts to the members that hold them, one field
 * table per record. Nested records such as OrderDetail and Parameter have tables of their own, so
 * the table of FhirServiceRequest names just the member that holds them. The tables do no parsing
 * themselves; they hand keys and member pointers to fhir::Table, whose call order is the order of
 * the fields.
 */
#include "core/fhir/fhir_service_request.h"

#include "core/fhir/fhir_schema.h"

namespace his {

// Left empty because FhirQuantity declares no member beyond those of FhirLength. A member added to
// it would need an entry here to be tied to a key; the same holds for Range, Ratio and
// Requisition.
void FhirQuantity::describe(Schema<FhirQuantity>&) {}
HIS_RECORD_DEFAULTS(FhirQuantity)

void Range::describe(Schema<Range>&) {}
HIS_RECORD_DEFAULTS(Range)

void Ratio::describe(Schema<Ratio>&) {}
HIS_RECORD_DEFAULTS(Ratio)

void Event::describe(Schema<Event>& s) { fhir::Table(s).field("value", &Event::value); }
HIS_RECORD_DEFAULTS(Event)

void OccurrenceTiming::describe(Schema<OccurrenceTiming>& s) {
    fhir::Table(s)
        .field("event", &OccurrenceTiming::event)
        .field("code", &OccurrenceTiming::code)
        .field("repeat", &OccurrenceTiming::repeat);
}
HIS_RECORD_DEFAULTS(OccurrenceTiming)

void Requisition::describe(Schema<Requisition>&) {}
HIS_RECORD_DEFAULTS(Requisition)

void Parameter::describe(Schema<Parameter>& s) {
    using T = Parameter;
    // Each value alternative has its own key and member, and nothing in the table makes them
    // exclude each other: a parameter with both valueString and valueBoolean keeps both.
    fhir::Table(s)
        .field("code", &T::code)
        .field("valueQuantity", &T::valueQuantity)
        .field("valueRatio", &T::valueRatio)
        .field("valueRange", &T::valueRange)
        .field("valueBoolean", &T::valueBoolean)
        .field("valueCodeableConcept", &T::valueCodeableConcept)
        .field("valueString", &T::valueString)
        .field("valuePeriod", &T::valuePeriod);
}
HIS_RECORD_DEFAULTS(Parameter)

void OrderDetail::describe(Schema<OrderDetail>& s) {
    fhir::Table(s).field("parameterFocus", &OrderDetail::parameterFocus).field("parameter", &OrderDetail::parameter);
}
HIS_RECORD_DEFAULTS(OrderDetail)

void FhirServiceRequest::describe(Schema<FhirServiceRequest>& s) {
    using T = FhirServiceRequest;
    // status is a member of FhirBase, not of this record, so it goes through writeBase with a
    // FhirBase pointer. performerGroup has no member behind it and is derived from performer: for
    // displays "A", none and "B" the text is "A, , B", because joinedTexts keeps an empty slot for
    // a performer without a display.
    fhir::Table(s)
        .field("instantiatesCanonical", &T::instantiatesCanonical)
        .field("instantiatesUri", &T::instantiatesUri)
        .field("basedOn", &T::basedOn)
        .field("replaces", &T::replaces)
        .field("requisition", &T::requisition)
        .writeBase("status", &FhirBase::status)
        .field("intent", &T::intent)
        .field("category", &T::category)
        .field("priority", &T::priority)
        .field("doNotPerform", &T::doNotPerform)
        .field("code", &T::code)
        .field("orderDetail", &T::orderDetail)
        .field("quantityQuantity", &T::quantityQuantity)
        .field("quantityRatio", &T::quantityRatio)
        .field("quantityRange", &T::quantityRange)
        .field("subject", &T::subject)
        .field("focus", &T::focus)
        .field("encounter", &T::encounter)
        .field("occurrenceDateTime", &T::occurrenceDateTime)
        .field("occurrencePeriod", &T::occurrencePeriod)
        .field("occurrenceTiming", &T::occurrenceTiming)
        .field("asNeededBoolean", &T::asNeededBoolean)
        .field("asNeededCodeableConcept", &T::asNeededCodeableConcept)
        .field("authoredOn", &T::authoredOn)
        .field("requester", &T::requester)
        .field("performerType", &T::performerType)
        .field("performer", &T::performer)
        .field("reason", &T::reason)
        .field("insurance", &T::insurance)
        .field("supportingInfo", &T::supportingInfo)
        .field("specimen", &T::specimen)
        .field("bodySite", &T::bodySite)
        .field("bodyStructure", &T::bodyStructure)
        .field("note", &T::note)
        .textOrRecords<&FhirInstruction::instructionMarkdown>("patientInstruction", &T::patientInstruction)
        .field("relevantHistory", &T::relevantHistory)
        .field("resourceType", &T::resourceType)
        .group("performerGroup", &T::performer, &FhirReference::display)
        .readBase();
}
HIS_RECORD_DEFAULTS(FhirServiceRequest)

} // namespace his
