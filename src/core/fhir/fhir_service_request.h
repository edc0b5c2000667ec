#pragma once

// Service requests of the record stores with the parts only they use: the quantity, range and
// ratio of their amounts, the timing of their occurrence, the requisition and the order details.
// Each alternative (quantity[x], occurrence[x], asNeeded[x]) is a field of its own; every one
// present is read, and every one is written.

#include <optional>
#include <string>
#include <vector>

#include "core/fhir/fhir_appointment.h"
#include "core/fhir/fhir_encounter.h"
#include "core/fhir/fhir_observation.h"
#include "core/fhir/fhir_types.h"

namespace his {

// The quantity, range and ratio of a service request: those of an observation under the names
// the request uses.
struct FhirQuantity : FhirLength {
    HIS_RECORD(FhirQuantity, FhirLength)
};

struct Range : ValueRange {
    HIS_RECORD(Range, ValueRange)
};

struct Ratio : ValueRatio {
    HIS_RECORD(Ratio, ValueRatio)
};

// One event of an occurrence timing; a value that does not read as a date-time is left empty.
struct Event : BaseBody {
    HIS_RECORD(Event, BaseBody)
    std::optional<DateTime> value;
};

// The timing of a service request; its events are objects, not texts.
struct OccurrenceTiming : BaseBody {
    HIS_RECORD(OccurrenceTiming, BaseBody)
    std::vector<Event> event;
    std::optional<FhirCode> code;
    std::optional<FhirRepeat> repeat;
};

// The requisition of a service request: the keys and writer of the pre-admission identifier.
struct Requisition : PreAdmissionIdentifier {
    HIS_RECORD(Requisition, PreAdmissionIdentifier)
};

// One parameter of an order detail.
struct Parameter : BaseBody {
    HIS_RECORD(Parameter, BaseBody)
    std::optional<FhirCode> code;
    std::optional<FhirQuantity> valueQuantity;
    std::optional<Ratio> valueRatio;
    std::optional<Range> valueRange;
    std::optional<bool> valueBoolean;
    std::optional<FhirCode> valueCodeableConcept;
    std::optional<std::string> valueString;
    std::optional<FhirPeriod> valuePeriod;
};

struct OrderDetail : BaseBody {
    HIS_RECORD(OrderDetail, BaseBody)
    std::optional<FhirCode> parameterFocus;
    std::vector<Parameter> parameter;
};

// A service request. Its status is written where the table places it, its id and identifier
// are not; "external" and "externalCompanyInfo" are type-checked and dropped. "performerGroup"
// (the performers' display texts joined by ", ") is written, never read.
struct FhirServiceRequest : FhirBase {
    HIS_RECORD(FhirServiceRequest, FhirBase)
    std::vector<std::string> instantiatesCanonical, instantiatesUri;
    std::vector<FhirReference> basedOn, replaces;
    std::optional<Requisition> requisition;
    std::optional<std::string> intent;
    std::vector<FhirCode> category;
    std::optional<std::string> priority;
    std::optional<bool> doNotPerform;
    std::optional<FhirCode> code;
    std::vector<OrderDetail> orderDetail;
    std::optional<FhirQuantity> quantityQuantity;
    std::optional<Ratio> quantityRatio;
    std::optional<Range> quantityRange;
    std::optional<FhirReference> subject;
    std::vector<FhirReference> focus;
    std::optional<FhirReference> encounter;
    std::optional<DateTime> occurrenceDateTime;
    std::optional<FhirPeriod> occurrencePeriod;
    std::optional<OccurrenceTiming> occurrenceTiming;
    std::optional<bool> asNeededBoolean;
    std::optional<FhirCode> asNeededCodeableConcept;
    std::optional<DateTime> authoredOn;
    std::optional<FhirReference> requester;
    std::optional<FhirCode> performerType;
    std::vector<FhirReference> performer;
    std::vector<FhirCode> reason;  // coded reasons only
    std::vector<FhirReference> insurance;
    std::vector<FhirCode> supportingInfo;  // read as coded concepts
    std::vector<FhirReference> specimen;
    std::vector<FhirCode> bodySite;
    std::optional<FhirReference> bodyStructure;
    std::vector<FhirNote> note;
    std::vector<FhirInstruction> patientInstruction;
    std::vector<FhirReference> relevantHistory;
    std::optional<std::string> resourceType;

    // The performers' display texts joined by ", ", as written under "performerGroup".
    std::string performerGroup() const { return joinedTexts(performer, &FhirReference::display); }
};

} // namespace his
