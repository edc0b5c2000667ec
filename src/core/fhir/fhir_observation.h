#pragma once

// Observations of the record stores with the parts only they use: the quantity, range and ratio
// of their values, sampled data, reference ranges, components and the timing of their effective
// time. Each value alternative (value[x], effective[x]) is a field of its own; every one present
// is read, and every one is written.

#include <optional>
#include <string>
#include <vector>

#include "core/fhir/fhir_appointment.h"
#include "core/fhir/fhir_encounter.h"
#include "core/fhir/fhir_types.h"

namespace his {

// A Quantity of an observation: the keys and writer of the encounter's length.
struct ValueQuantity : FhirLength {
    HIS_RECORD(ValueQuantity, FhirLength)
};

struct ValueRange : BaseBody {
    HIS_RECORD(ValueRange, BaseBody)
    std::optional<ValueQuantity> low, high;
};

struct ValueRatio : BaseBody {
    HIS_RECORD(ValueRatio, BaseBody)
    std::optional<ValueQuantity> numerator, denominator;
};

struct ValueSampledData : BaseBody {
    HIS_RECORD(ValueSampledData, BaseBody)
    std::optional<ValueQuantity> origin;
    std::optional<Json> period, factor, lowerLimit, upperLimit, dimensions;  // numbers as sent
    std::optional<std::string> data;
};

struct FhirReferenceRange : BaseBody {
    HIS_RECORD(FhirReferenceRange, BaseBody)
    std::optional<ValueQuantity> low, high;
    std::optional<FhirCode> normalValue, type;
    std::vector<FhirCode> appliesTo;
    std::optional<ValueRange> age;
    std::optional<std::string> text;
};

struct TriggeredBy : BaseBody {
    HIS_RECORD(TriggeredBy, BaseBody)
    std::optional<FhirReference> observation;
    std::optional<std::string> type, reason;
};

// The repeat rule of a timing.
struct FhirRepeat : BaseBody {
    HIS_RECORD(FhirRepeat, BaseBody)
    std::optional<ValueQuantity> boundsDuration;
    std::optional<ValueRange> boundsRange;
    std::optional<FhirPeriod> boundsPeriod;
    std::optional<Json> count, countMax, duration, durationMax;  // numbers as sent
    std::optional<std::string> durationUnit;
    std::optional<Json> frequency, frequencyMax, period, periodMax;  // numbers as sent
    std::optional<std::string> periodUnit;
    std::vector<std::string> dayOfWeek, timeOfDay, when;
    std::optional<Json> offset;  // a number as sent
};

// The timing of an observation. Every event must read as a date-time: an entry that gives none
// fails the record.
struct EffectiveTiming : BaseBody {
    HIS_RECORD(EffectiveTiming, BaseBody)
    std::vector<DateTime> event;
    std::optional<FhirCode> code;
    std::optional<FhirRepeat> repeat;
};

// The value alternatives an observation and its components share, in their table order.
struct ObservationValues {
    std::optional<ValueQuantity> valueQuantity;
    std::optional<FhirCode> valueCodeableConcept;
    std::optional<std::string> valueString;
    std::optional<bool> valueBoolean;
    std::optional<Json> valueInteger;  // a number as sent, a decimal too
    std::optional<ValueRange> valueRange;
    std::optional<ValueRatio> valueRatio;
    std::optional<ValueSampledData> valueSampledData;
    std::optional<std::string> valueTime;  // as sent, not parsed
    std::optional<DateTime> valueDateTime;
    std::optional<FhirPeriod> valuePeriod;
};

// One component of an observation; it has two value alternatives the observation lacks.
struct Component : BaseBody, ObservationValues {
    HIS_RECORD(Component, BaseBody)
    std::optional<FhirCode> code;
    std::optional<FhirAttachment> valueAttachment;
    std::optional<FhirReference> valueReference;
    std::optional<FhirCode> dataAbsentReason;
    std::vector<FhirCode> interpretation;
    std::vector<FhirReferenceRange> referenceRange;
};

// An observation. Its status is written where the table places it, its id and identifier are
// not; the record store's marks "external" and "externalCompanyInfo" are kept and written.
// "categoryGroup" (the categories' texts joined by ", ") is written, never read.
struct FhirObservation : FhirBase, ObservationValues {
    HIS_RECORD(FhirObservation, FhirBase)
    std::optional<bool> external;
    std::optional<std::string> externalCompanyInfo;
    std::optional<std::string> instantiatesCanonical;
    std::optional<FhirReference> instantiatesReference;
    std::vector<FhirReference> basedOn;
    std::vector<TriggeredBy> triggeredBy;
    std::vector<FhirReference> partOf;
    std::vector<FhirCode> category;
    std::optional<FhirCode> code;
    std::optional<FhirReference> subject;
    std::vector<FhirReference> focus;
    std::optional<FhirReference> encounter;
    std::optional<DateTime> effectiveDateTime;
    std::optional<FhirPeriod> effectivePeriod;
    std::optional<EffectiveTiming> effectiveTiming;
    std::optional<DateTime> effectiveInstant, issued;
    std::vector<FhirReference> performer;
    std::optional<FhirCode> dataAbsentReason;
    std::vector<FhirCode> interpretation;
    std::vector<FhirNote> note;
    std::optional<FhirCode> bodySite;
    std::optional<FhirReference> bodyStructure;
    std::optional<FhirCode> method;
    std::optional<FhirReference> specimen, device;
    std::vector<FhirReferenceRange> referenceRange;
    std::vector<FhirReference> hasMember, derivedFrom;
    std::vector<Component> component;
    std::optional<std::string> resourceType;
};

} // namespace his
