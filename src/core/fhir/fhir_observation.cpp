/*
 * Describes how an observation and the parts nested in it map to JSON keys. Each describe() wraps
 * the given schema in a fhir::Table and adds one entry per key, tying it to a member. Component
 * and FhirObservation carry the same value alternatives, so both pass their table through
 * valueFields() partway down their own list. Entries are added in the order of the calls, which
 * makes the place of that helper call part of the layout.
 */
#include "core/fhir/fhir_observation.h"

#include "core/fhir/fhir_schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The value alternatives of ObservationValues, where the record's table places them.
template <class R> void valueFields(fhir::Table<R>& t) {
    using V = ObservationValues;
    // Works on the caller's table by reference, so the entries land at the point of the call. A
    // key added here appears in both Component and FhirObservation. The alternatives are separate
    // entries and nothing here enforces that only one is set, so code using a record has to look
    // for the one that is present.
    t.field("valueQuantity", &V::valueQuantity)
        .field("valueCodeableConcept", &V::valueCodeableConcept)
        .field("valueString", &V::valueString)
        .field("valueBoolean", &V::valueBoolean)
        .number("valueInteger", &V::valueInteger)
        .field("valueRange", &V::valueRange)
        .field("valueRatio", &V::valueRatio)
        .field("valueSampledData", &V::valueSampledData)
        .field("valueTime", &V::valueTime)
        .field("valueDateTime", &V::valueDateTime)
        .field("valuePeriod", &V::valuePeriod);
}

} // namespace HIS_LOCAL
} // namespace

// Adds no entries here, but the definition must stay because the class declares its own
// describe().
void ValueQuantity::describe(Schema<ValueQuantity>&) {}
HIS_RECORD_DEFAULTS(ValueQuantity)

void ValueRange::describe(Schema<ValueRange>& s) {
    // The table is a temporary that lives until the end of the statement, so all its entries have
    // to be chained in this one expression.
    fhir::Table(s).field("low", &ValueRange::low).field("high", &ValueRange::high);
}
HIS_RECORD_DEFAULTS(ValueRange)

void ValueRatio::describe(Schema<ValueRatio>& s) {
    fhir::Table(s).field("numerator", &ValueRatio::numerator).field("denominator", &ValueRatio::denominator);
}
HIS_RECORD_DEFAULTS(ValueRatio)

void ValueSampledData::describe(Schema<ValueSampledData>& s) {
    using T = ValueSampledData;
    // Numeric members go through number() and the rest through field(). The samples in data use
    // field() because FHIR carries them as one text, in which markers such as E, U and L may stand
    // among the decimals.
    fhir::Table(s)
        .field("origin", &T::origin)
        .number("period", &T::period)
        .number("factor", &T::factor)
        .number("lowerLimit", &T::lowerLimit)
        .number("upperLimit", &T::upperLimit)
        .number("dimensions", &T::dimensions)
        .field("data", &T::data);
}
HIS_RECORD_DEFAULTS(ValueSampledData)

void FhirReferenceRange::describe(Schema<FhirReferenceRange>& s) {
    using T = FhirReferenceRange;
    // FHIR allows a range given in words alone, so a reader of the record cannot count on low or
    // high being there.
    fhir::Table(s)
        .field("low", &T::low)
        .field("high", &T::high)
        .field("normalValue", &T::normalValue)
        .field("type", &T::type)
        .field("appliesTo", &T::appliesTo)
        .field("age", &T::age)
        .field("text", &T::text);
}
HIS_RECORD_DEFAULTS(FhirReferenceRange)

void TriggeredBy::describe(Schema<TriggeredBy>& s) {
    fhir::Table(s)
        .field("observation", &TriggeredBy::observation)
        .field("type", &TriggeredBy::type)
        .field("reason", &TriggeredBy::reason);
}
HIS_RECORD_DEFAULTS(TriggeredBy)

void FhirRepeat::describe(Schema<FhirRepeat>& s) {
    using T = FhirRepeat;
    // Each upper bound is an entry of its own: frequency 1 with frequencyMax 2 is stored as two
    // unrelated numbers. The table does not check that a maximum is the larger one, or that a
    // period comes with its periodUnit.
    fhir::Table(s)
        .field("boundsDuration", &T::boundsDuration)
        .field("boundsRange", &T::boundsRange)
        .field("boundsPeriod", &T::boundsPeriod)
        .number("count", &T::count)
        .number("countMax", &T::countMax)
        .number("duration", &T::duration)
        .number("durationMax", &T::durationMax)
        .field("durationUnit", &T::durationUnit)
        .number("frequency", &T::frequency)
        .number("frequencyMax", &T::frequencyMax)
        .number("period", &T::period)
        .number("periodMax", &T::periodMax)
        .field("periodUnit", &T::periodUnit)
        .field("dayOfWeek", &T::dayOfWeek)
        .field("timeOfDay", &T::timeOfDay)
        .field("when", &T::when)
        .number("offset", &T::offset);
}
HIS_RECORD_DEFAULTS(FhirRepeat)

void EffectiveTiming::describe(Schema<EffectiveTiming>& s) {
    // Counts and periods are not keys at this level; they belong to the table of FhirRepeat.
    fhir::Table(s)
        .field("event", &EffectiveTiming::event)
        .field("code", &EffectiveTiming::code)
        .field("repeat", &EffectiveTiming::repeat);
}
HIS_RECORD_DEFAULTS(EffectiveTiming)

void Component::describe(Schema<Component>& s) {
    using T = Component;
    // The table needs a name here because the chain is interrupted to hand it to valueFields().
    fhir::Table t(s);
    t.field("code", &T::code);
    HIS_LOCAL::valueFields(t);
    // These two value forms are added here and not in valueFields(), since the table of
    // FhirObservation does not have them.
    t.field("valueAttachment", &T::valueAttachment)
        .field("valueReference", &T::valueReference)
        .field("dataAbsentReason", &T::dataAbsentReason)
        .field("interpretation", &T::interpretation)
        .field("referenceRange", &T::referenceRange);
}
HIS_RECORD_DEFAULTS(Component)

void FhirObservation::describe(Schema<FhirObservation>& s) {
    using T = FhirObservation;
    fhir::Table t(s);
    // The status entry points at a member of FhirBase, so it goes through writeBase() instead of
    // field(), placed between partOf and category. The four effective forms are independent
    // entries, like the value alternatives.
    t.field("external", &T::external)
        .field("externalCompanyInfo", &T::externalCompanyInfo)
        .field("instantiatesCanonical", &T::instantiatesCanonical)
        .field("instantiatesReference", &T::instantiatesReference)
        .field("basedOn", &T::basedOn)
        .field("triggeredBy", &T::triggeredBy)
        .field("partOf", &T::partOf)
        .writeBase("status", &FhirBase::status)
        .field("category", &T::category)
        .field("code", &T::code)
        .field("subject", &T::subject)
        .field("focus", &T::focus)
        .field("encounter", &T::encounter)
        .field("effectiveDateTime", &T::effectiveDateTime)
        .field("effectivePeriod", &T::effectivePeriod)
        .field("effectiveTiming", &T::effectiveTiming)
        .field("effectiveInstant", &T::effectiveInstant)
        .field("issued", &T::issued)
        .field("performer", &T::performer);
    // Called between the two chains so that the value keys follow performer and come before
    // dataAbsentReason.
    HIS_LOCAL::valueFields(t);
    // The categoryGroup entry has no member of its own: it is tied to category and the text of its
    // codes, so category serves two entries. A change to that member's type affects both.
    t.field("dataAbsentReason", &T::dataAbsentReason)
        .field("interpretation", &T::interpretation)
        .field("note", &T::note)
        .field("bodySite", &T::bodySite)
        .field("bodyStructure", &T::bodyStructure)
        .field("method", &T::method)
        .field("specimen", &T::specimen)
        .field("device", &T::device)
        .field("referenceRange", &T::referenceRange)
        .field("hasMember", &T::hasMember)
        .field("derivedFrom", &T::derivedFrom)
        .field("component", &T::component)
        .field("resourceType", &T::resourceType)
        .group("categoryGroup", &T::category, &FhirCode::text)
        .readBase();
}
HIS_RECORD_DEFAULTS(FhirObservation)

} // namespace his
