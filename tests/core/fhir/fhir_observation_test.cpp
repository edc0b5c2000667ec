// Observations and service requests: fixtures read and written back key for key with their
// derived group texts, every alternative kept, the two kinds of timing, the dates in their
// normalised form, and the strict kinds at any depth.
#include <gtest/gtest.h>

#include <string>

#include "core/app/table/table_row.h"
#include "core/fhir/fhir_observation.h"
#include "core/fhir/fhir_service_request.h"
#include "support/record_round_trip.h"
#include "support/time_zone.h"

using namespace his;

namespace fhir_observation_test {

using test::roundTrip;

// A blood pressure reading as a record store keeps it, with every value alternative at once.
constexpr const char* kObservation = R"({
  "_id":"obs-1","id":"o-1","identifier":[{"value":"OB-1"}],"resourceType":"Observation","status":"final",
  "meta":{"profile":["http://hl7.org/fhir/StructureDefinition/vitalsigns"]},"language":"mn",
  "external":true,"externalCompanyInfo":"Hospital 2",
  "instantiatesCanonical":"http://example.org/ObservationDefinition/bp","instantiatesReference":null,
  "basedOn":[{"reference":"ServiceRequest/sr-1"}],
  "triggeredBy":[{"observation":{"reference":"Observation/o-0"},"type":"reflex","reason":"high"}],"partOf":[],
  "category":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/observation-category","code":"vital-signs"}],
    "text":"Vital signs"},{"text":"Exam"}],
  "code":{"coding":[{"system":"http://loinc.org","code":"85354-9","display":"Blood pressure panel"}],
    "text":"Blood pressure"},
  "subject":{"reference":"Patient/pat-1","display":"Saraa"},"focus":null,"encounter":{"reference":"Encounter/enc-1"},
  "effectiveDateTime":"2024-03-05T10:00:00+08:00","effectivePeriod":{"start":"2024-03-05","end":"2024-03-05T10:30"},
  "effectiveTiming":{"event":["2024-03-05T10:00:00Z","2024-03-06"],"code":{"text":"BID"},
    "repeat":{"frequency":2,"period":1,"periodUnit":"d","when":["MORN","EVE"]}},
  "effectiveInstant":"2024-03-05T10:00:00.123456Z","issued":"2024-03-05T11:00:00.5Z",
  "performer":[{"reference":"Practitioner/pr-4","display":"Dr Bat"}],
  "valueQuantity":{"value":120.5,"unit":"mm[Hg]","system":"http://unitsofmeasure.org","code":"mm[Hg]"},
  "valueString":"120/80","valueBoolean":true,"valueInteger":2.5,
  "valueRange":{"low":{"value":1},"high":{"value":2}},"valueRatio":{"numerator":{"value":1},"denominator":{"value":3}},
  "valueSampledData":{"origin":{"value":0},"period":10,"factor":1.5,"dimensions":1,"data":"1 2 3"},
  "valueTime":"10:00","valueDateTime":"not a date","valuePeriod":{"end":"2024-03-06"},"dataAbsentReason":null,
  "interpretation":[{"text":"high"}],"note":[{"text":"seated","time":"2024-03-05T10:05:00Z"}],
  "bodySite":{"text":"left arm"},"bodyStructure":null,"method":{"text":"auscultation"},"specimen":null,
  "device":{"display":"cuff"},
  "referenceRange":[{"low":{"value":90},"high":{"value":140},"appliesTo":[{"text":"adult"}],
    "age":{"low":{"value":18,"unit":"a"}},"text":"90-140"}],
  "hasMember":[],"derivedFrom":[{"reference":"Observation/o-0"}],
  "component":[{"code":{"text":"systolic"},"valueQuantity":{"value":120,"unit":"mm[Hg]"},
     "interpretation":[{"text":"N"}]},
    {"code":{"text":"image"},"valueAttachment":{"contentType":"image/png","url":"http://x/1.png"},
     "valueReference":{"reference":"Media/1"},"valueInteger":3}]})";

// The expected writing of kObservation. Keys the record left out appear as null, or as [] for
// lists, at the nested levels too: valueCodeableConcept is null and the "Exam" category gains an
// empty coding list. A null list such as focus also becomes []. The keys _id, id, identifier, meta
// and language are not written. Zoned times turn universal, 10:00 at +08:00 becoming 02:00Z, while
// times without a zone keep their hour and get no Z. The valueDateTime "not a date" ends as null
// without failing the read.
constexpr const char* kObservationWritten = R"({"external":true,"externalCompanyInfo":"Hospital 2",
  "instantiatesCanonical":"http://example.org/ObservationDefinition/bp","instantiatesReference":null,
  "basedOn":[{"reference":"ServiceRequest/sr-1","display":null}],
  "triggeredBy":[{"observation":{"reference":"Observation/o-0","display":null},"type":"reflex","reason":"high"}],
  "partOf":[],"status":"final",
  "category":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/observation-category","code":"vital-signs",
    "display":null}],"text":"Vital signs"},{"coding":[],"text":"Exam"}],
  "code":{"coding":[{"system":"http://loinc.org","code":"85354-9","display":"Blood pressure panel"}],
    "text":"Blood pressure"},
  "subject":{"reference":"Patient/pat-1","display":"Saraa"},"focus":[],
  "encounter":{"reference":"Encounter/enc-1","display":null},
  "effectiveDateTime":"2024-03-05T02:00:00.000Z",
  "effectivePeriod":{"start":"2024-03-05T00:00:00.000","end":"2024-03-05T10:30:00.000"},
  "effectiveTiming":{"event":["2024-03-05T10:00:00.000Z","2024-03-06T00:00:00.000"],"code":{"coding":[],"text":"BID"},
    "repeat":{"boundsDuration":null,"boundsRange":null,"boundsPeriod":null,"count":null,"countMax":null,"duration":null,
      "durationMax":null,"durationUnit":null,"frequency":2,"frequencyMax":null,"period":1,"periodMax":null,
      "periodUnit":"d","dayOfWeek":[],"timeOfDay":[],"when":["MORN","EVE"],"offset":null}},
  "effectiveInstant":"2024-03-05T10:00:00.123456Z","issued":"2024-03-05T11:00:00.500Z",
  "performer":[{"reference":"Practitioner/pr-4","display":"Dr Bat"}],
  "valueQuantity":{"value":120.5,"comparator":null,"unit":"mm[Hg]","system":"http://unitsofmeasure.org",
    "code":"mm[Hg]"},
  "valueCodeableConcept":null,"valueString":"120/80","valueBoolean":true,"valueInteger":2.5,
  "valueRange":{"low":{"value":1,"comparator":null,"unit":null,"system":null,"code":null},
    "high":{"value":2,"comparator":null,"unit":null,"system":null,"code":null}},
  "valueRatio":{"numerator":{"value":1,"comparator":null,"unit":null,"system":null,"code":null},
    "denominator":{"value":3,"comparator":null,"unit":null,"system":null,"code":null}},
  "valueSampledData":{"origin":{"value":0,"comparator":null,"unit":null,"system":null,"code":null},"period":10,
    "factor":1.5,"lowerLimit":null,"upperLimit":null,"dimensions":1,"data":"1 2 3"},
  "valueTime":"10:00","valueDateTime":null,"valuePeriod":{"start":null,"end":"2024-03-06T00:00:00.000"},
  "dataAbsentReason":null,"interpretation":[{"coding":[],"text":"high"}],
  "note":[{"text":"seated","authorString":null,"time":"2024-03-05T10:05:00.000Z"}],
  "bodySite":{"coding":[],"text":"left arm"},"bodyStructure":null,"method":{"coding":[],"text":"auscultation"},
  "specimen":null,"device":{"reference":null,"display":"cuff"},
  "referenceRange":[{"low":{"value":90,"comparator":null,"unit":null,"system":null,"code":null},
    "high":{"value":140,"comparator":null,"unit":null,"system":null,"code":null},"normalValue":null,"type":null,
    "appliesTo":[{"coding":[],"text":"adult"}],
    "age":{"low":{"value":18,"comparator":null,"unit":"a","system":null,"code":null},"high":null},"text":"90-140"}],
  "hasMember":[],"derivedFrom":[{"reference":"Observation/o-0","display":null}],
  "component":[{"code":{"coding":[],"text":"systolic"},
      "valueQuantity":{"value":120,"comparator":null,"unit":"mm[Hg]","system":null,"code":null},
      "valueCodeableConcept":null,"valueString":null,"valueBoolean":null,"valueInteger":null,"valueRange":null,
      "valueRatio":null,"valueSampledData":null,"valueTime":null,"valueDateTime":null,"valuePeriod":null,
      "valueAttachment":null,"valueReference":null,"dataAbsentReason":null,
      "interpretation":[{"coding":[],"text":"N"}],"referenceRange":[]},
    {"code":{"coding":[],"text":"image"},"valueQuantity":null,"valueCodeableConcept":null,"valueString":null,
      "valueBoolean":null,"valueInteger":3,"valueRange":null,"valueRatio":null,"valueSampledData":null,"valueTime":null,
      "valueDateTime":null,"valuePeriod":null,
      "valueAttachment":{"contentType":"image/png","language":null,"data":null,"url":"http://x/1.png","size":null,
        "hash":null,"title":null,"creation":null},
      "valueReference":{"reference":"Media/1","display":null},"dataAbsentReason":null,"interpretation":[],
      "referenceRange":[]}],
  "resourceType":"Observation","categoryGroup":"Vital signs, Exam"})";

// What an observation writes when it has read nothing. The split between null and [] shows which
// fields are lists: specimen and bodySite are single values here, though lists in a service
// request. The derived categoryGroup is an empty text, not null, since it is built by joining an
// empty list. The same text is expected for an empty document and for one with explicit nulls.
constexpr const char* kObservationEmpty = R"({"external":null,"externalCompanyInfo":null,
  "instantiatesCanonical":null,"instantiatesReference":null,"basedOn":[],"triggeredBy":[],"partOf":[],"status":null,
  "category":[],"code":null,"subject":null,"focus":[],"encounter":null,"effectiveDateTime":null,"effectivePeriod":null,
  "effectiveTiming":null,"effectiveInstant":null,"issued":null,"performer":[],"valueQuantity":null,
  "valueCodeableConcept":null,"valueString":null,"valueBoolean":null,"valueInteger":null,"valueRange":null,
  "valueRatio":null,"valueSampledData":null,"valueTime":null,"valueDateTime":null,"valuePeriod":null,
  "dataAbsentReason":null,"interpretation":[],"note":[],"bodySite":null,"bodyStructure":null,"method":null,
  "specimen":null,"device":null,"referenceRange":[],"hasMember":[],"derivedFrom":[],"component":[],
  "resourceType":null,"categoryGroup":""})";

// A laboratory order; one performer without a display, one occurrence event that is no date.
constexpr const char* kServiceRequest = R"({
  "_id":"sr-1","id":"other","identifier":[{"system":"s","value":"SR-1"}],"resourceType":"ServiceRequest",
  "status":"active","external":true,"externalCompanyInfo":"Hospital 2","meta":{"profile":["p"]},
  "instantiatesCanonical":["http://example.org/PlanDefinition/1"],"instantiatesUri":null,
  "basedOn":[{"reference":"CarePlan/cp-1"}],"replaces":[],
  "requisition":{"system":"urn:req","value":"REQ-7","use":"official"},
  "intent":"order","category":[{"text":"Laboratory"}],"priority":"urgent","doNotPerform":false,
  "code":{"coding":[{"system":"http://loinc.org","code":"58410-2","display":"CBC"}]},
  "orderDetail":[{"parameterFocus":{"text":"tube"},"parameter":[
    {"code":{"text":"volume"},"valueQuantity":{"value":5,"unit":"mL"},"valueBoolean":true,"valueString":"EDTA"},
    {"code":{"text":"ratio"},"valueRatio":{"numerator":{"value":1},"denominator":{"value":2}},
     "valueRange":{"low":{"value":1.5}},"valuePeriod":{"start":"2024-03-05T08:00:00Z"},
     "valueCodeableConcept":{"text":"x"}}]}],
  "quantityQuantity":{"value":1},"quantityRatio":null,"quantityRange":{"high":{"value":3,"comparator":"<="}},
  "subject":{"reference":"Patient/pat-1"},"focus":[],"encounter":{"reference":"Encounter/enc-1"},
  "occurrenceDateTime":"2024-03-05","occurrencePeriod":{"start":"2024-03-05T08:00:00+08:00"},
  "occurrenceTiming":{"event":[{"value":"2024-03-05T08:00:00Z"},{"value":"tomorrow"},{}],"code":{"text":"QD"},
    "repeat":{"boundsPeriod":{"start":"2024-03-05"},"count":3,"dayOfWeek":["mon"],"timeOfDay":["08:00:00"],
      "offset":30}},
  "asNeededBoolean":false,"asNeededCodeableConcept":{"text":"pain"},"authoredOn":"2024-03-04T16:20:00.25+08:00",
  "requester":{"reference":"Practitioner/pr-4","display":"Dr Bat"},"performerType":{"text":"lab"},
  "performer":[{"reference":"Organization/lab-1","display":"Central lab"},{"reference":"Practitioner/pr-9"},
    {"display":"Nurse Oyun"}],
  "reason":[{"text":"anaemia"}],"insurance":[],"supportingInfo":[{"text":"fasting"}],
  "specimen":[{"reference":"Specimen/sp-1"}],"bodySite":[{"text":"arm"}],"bodyStructure":null,
  "note":[{"text":"fasting sample","authorString":"Dr Bat"}],
  "patientInstruction":[{"instructionMarkdown":"Do not eat"}],
  "relevantHistory":[{"reference":"Provenance/1"}]})";

// The expected writing of kServiceRequest. Besides the ids and meta, the record's external marks
// and the requisition's "use" are dropped. The events "tomorrow" and {} both become
// {"value":null}, so three events read are three events written and their positions hold. The
// authoredOn time 16:20:00.25 at +08:00 becomes 08:20:00.250Z, its fraction padded to three
// digits. The performer without a display leaves a gap in performerGroup, "Central lab, , Nurse
// Oyun".
constexpr const char* kServiceRequestWritten = R"({"instantiatesCanonical":["http://example.org/PlanDefinition/1"],
  "instantiatesUri":[],"basedOn":[{"reference":"CarePlan/cp-1","display":null}],"replaces":[],
  "requisition":{"system":"urn:req","value":"REQ-7"},"status":"active","intent":"order",
  "category":[{"coding":[],"text":"Laboratory"}],"priority":"urgent","doNotPerform":false,
  "code":{"coding":[{"system":"http://loinc.org","code":"58410-2","display":"CBC"}],"text":null},
  "orderDetail":[{"parameterFocus":{"coding":[],"text":"tube"},"parameter":[
    {"code":{"coding":[],"text":"volume"},
     "valueQuantity":{"value":5,"comparator":null,"unit":"mL","system":null,"code":null},
     "valueRatio":null,"valueRange":null,"valueBoolean":true,"valueCodeableConcept":null,"valueString":"EDTA",
     "valuePeriod":null},
    {"code":{"coding":[],"text":"ratio"},"valueQuantity":null,
     "valueRatio":{"numerator":{"value":1,"comparator":null,"unit":null,"system":null,"code":null},
       "denominator":{"value":2,"comparator":null,"unit":null,"system":null,"code":null}},
     "valueRange":{"low":{"value":1.5,"comparator":null,"unit":null,"system":null,"code":null},"high":null},
     "valueBoolean":null,"valueCodeableConcept":{"coding":[],"text":"x"},"valueString":null,
     "valuePeriod":{"start":"2024-03-05T08:00:00.000Z","end":null}}]}],
  "quantityQuantity":{"value":1,"comparator":null,"unit":null,"system":null,"code":null},"quantityRatio":null,
  "quantityRange":{"low":null,"high":{"value":3,"comparator":"<=","unit":null,"system":null,"code":null}},
  "subject":{"reference":"Patient/pat-1","display":null},"focus":[],
  "encounter":{"reference":"Encounter/enc-1","display":null},
  "occurrenceDateTime":"2024-03-05T00:00:00.000","occurrencePeriod":{"start":"2024-03-05T00:00:00.000Z","end":null},
  "occurrenceTiming":{"event":[{"value":"2024-03-05T08:00:00.000Z"},{"value":null},{"value":null}],
    "code":{"coding":[],"text":"QD"},
    "repeat":{"boundsDuration":null,"boundsRange":null,"boundsPeriod":{"start":"2024-03-05T00:00:00.000","end":null},
      "count":3,"countMax":null,"duration":null,"durationMax":null,"durationUnit":null,"frequency":null,
      "frequencyMax":null,"period":null,"periodMax":null,"periodUnit":null,"dayOfWeek":["mon"],
      "timeOfDay":["08:00:00"],"when":[],"offset":30}},
  "asNeededBoolean":false,"asNeededCodeableConcept":{"coding":[],"text":"pain"},
  "authoredOn":"2024-03-04T08:20:00.250Z","requester":{"reference":"Practitioner/pr-4","display":"Dr Bat"},
  "performerType":{"coding":[],"text":"lab"},
  "performer":[{"reference":"Organization/lab-1","display":"Central lab"},
    {"reference":"Practitioner/pr-9","display":null},{"reference":null,"display":"Nurse Oyun"}],
  "reason":[{"coding":[],"text":"anaemia"}],"insurance":[],"supportingInfo":[{"coding":[],"text":"fasting"}],
  "specimen":[{"reference":"Specimen/sp-1","display":null}],"bodySite":[{"coding":[],"text":"arm"}],
  "bodyStructure":null,"note":[{"text":"fasting sample","authorString":"Dr Bat","time":null}],
  "patientInstruction":[{"instructionMarkdown":"Do not eat","instructionReference":null}],
  "relevantHistory":[{"reference":"Provenance/1","display":null}],"resourceType":"ServiceRequest",
  "performerGroup":"Central lab, , Nurse Oyun"})";

// What a service request writes when it has read nothing. In contrast to the observation,
// instantiatesCanonical, specimen and bodySite are lists and so stand as [], and there are no keys
// for the external marks. The performerGroup is an empty text for the same reason as
// categoryGroup.
constexpr const char* kServiceRequestEmpty = R"({"instantiatesCanonical":[],"instantiatesUri":[],"basedOn":[],
  "replaces":[],"requisition":null,"status":null,"intent":null,"category":[],"priority":null,"doNotPerform":null,
  "code":null,"orderDetail":[],"quantityQuantity":null,"quantityRatio":null,"quantityRange":null,"subject":null,
  "focus":[],"encounter":null,"occurrenceDateTime":null,"occurrencePeriod":null,"occurrenceTiming":null,
  "asNeededBoolean":null,"asNeededCodeableConcept":null,"authoredOn":null,"requester":null,"performerType":null,
  "performer":[],"reason":[],"insurance":[],"supportingInfo":[],"specimen":[],"bodySite":[],"bodyStructure":null,
  "note":[],"patientInstruction":[],"relevantHistory":[],"resourceType":null,"performerGroup":""})";

// Neither id nor identifier written; the observation keeps its record-store marks, the service
// request drops them; both derived texts written last.
TEST(FhirObservationRecords, ResourcesReadAndWriteBackKeyForKey) {
    // A zone eight hours ahead of universal time makes a mix-up of local and universal visible. If
    // the date 2024-03-05 were wrongly converted it would come out as 16:00Z on the day before,
    // whereas in a UTC zone the two would show the same hour.
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // A row holds a name for the failure message, the read-and-write function of the type, the
    // document read and the document expected back. The empty documents show that no key is
    // required. The row with nulls shows that an explicit null on a list or a text reads the same
    // as a missing key, so both end in kObservationEmpty.
    test::expectRoundTrips({
        {"observation", &roundTrip<FhirObservation>, kObservation, kObservationWritten},
        {"service request", &roundTrip<FhirServiceRequest>, kServiceRequest, kServiceRequestWritten},
        {"observation, empty", &roundTrip<FhirObservation>, "{}", kObservationEmpty},
        {"service request, empty", &roundTrip<FhirServiceRequest>, "{}", kServiceRequestEmpty},
        {"observation, nulls", &roundTrip<FhirObservation>, R"({"category":null,"component":null,"status":null})",
         kObservationEmpty},
    });
    // The number of top-level keys is pinned as a plain figure next to the fixtures. A key added
    // to or taken from what a resource writes therefore has to be changed in its fixtures and in
    // this count as well.
    EXPECT_EQ(Json::parse(kObservationEmpty).size(), 44u);
    EXPECT_EQ(Json::parse(kServiceRequestEmpty).size(), 38u);
    // Every key of an empty record: the lists empty, the rest null but for the derived text.
    for (const char* empty : {kObservationEmpty, kServiceRequestEmpty}) {
        const Json written = Json::parse(empty);
        // The loop uses iterators because a range-based loop over the object would give the values
        // without their keys, and the key decides which rule applies.
        for (auto it = written.begin(); it != written.end(); ++it) {
            // The derived text is the one exception to null or []: joining no entries gives "".
            // The other branch accepts an empty list but not a filled one, and would also fail on
            // an empty text, so an absent text must be written as null.
            if (it.key() == "categoryGroup" || it.key() == "performerGroup") { EXPECT_EQ(*it, "") << it.key(); }
            else EXPECT_TRUE(it->is_null() || *it == Json::array()) << it.key();
        }
    }
}

TEST(FhirObservationRecords, PartsReadAndWriteBackKeyForKey) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // With its five keys filled in, a quantity comes back unchanged, so the same text serves as
    // input and as expectation. It is used for both ValueQuantity and FhirQuantity, which holds
    // the two types to the same written form.
    constexpr const char* kQuantity = R"({"value":1.5,"comparator":"<","unit":"h","system":"ucum","code":"h"})";
    // The parts are read by themselves, outside any resource, with the same rules: missing keys
    // are filled in as null or [], and a null list becomes []. Unknown keys are dropped, as the
    // requisition's "type" is. In the sampled data 2e0 comes back as 2.0, a decimal rather than
    // the integer 2. In the repeat a count may be a decimal too, 2.5 for countMax. Where only
    // "high" of a range is given, "low" is still written, as null, and the quantity inside "high"
    // is filled out to its five keys.
    test::expectRoundTrips({
        {"value quantity", &roundTrip<ValueQuantity>, kQuantity, kQuantity},
        {"service-request quantity", &roundTrip<FhirQuantity>, kQuantity, kQuantity},
        {"range", &roundTrip<Range>, R"({"high":{"value":3}})",
         R"({"low":null,"high":{"value":3,"comparator":null,"unit":null,"system":null,"code":null}})"},
        {"ratio", &roundTrip<Ratio>, "{}", R"({"numerator":null,"denominator":null})"},
        {"requisition", &roundTrip<Requisition>, R"({"value":"R-1","type":"x"})", R"({"system":null,"value":"R-1"})"},
        {"sampled data, decimals", &roundTrip<ValueSampledData>, R"({"lowerLimit":-0.5,"upperLimit":2e0})",
         R"({"origin":null,"period":null,"factor":null,"lowerLimit":-0.5,"upperLimit":2.0,"dimensions":null,
           "data":null})"},
        {"triggered by, empty", &roundTrip<TriggeredBy>, "{}", R"({"observation":null,"type":null,"reason":null})"},
        {"reference range, empty", &roundTrip<FhirReferenceRange>, R"({"appliesTo":null})",
         R"({"low":null,"high":null,"normalValue":null,"type":null,"appliesTo":[],"age":null,"text":null})"},
        {"repeat, bounds", &roundTrip<FhirRepeat>,
         R"({"boundsDuration":{"value":7,"unit":"d"},"boundsRange":{"low":{"value":1}},"countMax":2.5,
           "dayOfWeek":["mon","fri"]})",
         R"({"boundsDuration":{"value":7,"comparator":null,"unit":"d","system":null,"code":null},
           "boundsRange":{"low":{"value":1,"comparator":null,"unit":null,"system":null,"code":null},"high":null},
           "boundsPeriod":null,"count":null,"countMax":2.5,"duration":null,"durationMax":null,"durationUnit":null,
           "frequency":null,"frequencyMax":null,"period":null,"periodMax":null,"periodUnit":null,
           "dayOfWeek":["mon","fri"],"timeOfDay":[],"when":[],"offset":null})"},
        {"order detail, empty", &roundTrip<OrderDetail>, "{}", R"({"parameterFocus":null,"parameter":[]})"},
        {"parameter, empty", &roundTrip<Parameter>, "{}",
         R"({"code":null,"valueQuantity":null,"valueRatio":null,"valueRange":null,"valueBoolean":null,
           "valueCodeableConcept":null,"valueString":null,"valuePeriod":null})"},
        {"effective timing, empty", &roundTrip<EffectiveTiming>, R"({"event":null})",
         R"({"event":[],"code":null,"repeat":null})"},
        {"occurrence timing, empty", &roundTrip<OccurrenceTiming>, "{}", R"({"event":[],"code":null,"repeat":null})"},
    });
}

// Every alternative a document carries is kept, whichever others it carries too.
TEST(FhirObservationRecords, EveryAlternativeIsKept) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    const auto observation = FhirObservation::fromJson(Json::parse(kObservation));
    // The record carries both "_id":"obs-1" and "id":"o-1"; the store's _id is the one that
    // becomes the id.
    EXPECT_EQ(observation.id, "obs-1");
    // The identifier is read into the object although toJson leaves it out, so it can be checked
    // here but not in the round trips.
    ASSERT_EQ(observation.identifier.size(), 1u);
    EXPECT_EQ(observation.status, "final");
    EXPECT_EQ(observation.external, true);
    EXPECT_EQ(observation.externalCompanyInfo, "Hospital 2");
    // The fixture fills these nine alternatives at once. They are separate fields, and reading one
    // must not clear another, nor may the reader stop at the first it finds.
    EXPECT_TRUE(observation.valueQuantity && observation.valueString && observation.valueBoolean &&
                observation.valueInteger && observation.valueRange && observation.valueRatio &&
                observation.valueSampledData && observation.valueTime && observation.valuePeriod);
    // The text "not a date" leaves this field empty instead of raising an error, and the
    // alternatives around it are still read.
    EXPECT_FALSE(observation.valueDateTime);
    EXPECT_TRUE(observation.effectiveDateTime && observation.effectivePeriod && observation.effectiveTiming &&
                observation.effectiveInstant);
    // component[1] is read below, so the test stops here if the list is shorter than expected.
    ASSERT_EQ(observation.component.size(), 2u);
    // Attachment and reference are alternatives that the fixture gives on a component and not on
    // the observation itself; the integer 3 stands beside them and is kept as well.
    EXPECT_TRUE(observation.component[1].valueAttachment && observation.component[1].valueReference &&
                observation.component[1].valueInteger);

    const auto request = FhirServiceRequest::fromJson(Json::parse(kServiceRequest));
    // As with the observation, _id wins over the differing "id":"other".
    EXPECT_EQ(request.id, "sr-1");
    EXPECT_EQ(request.status, "active");
    // The ratio is an explicit null in the fixture, so it reads as empty while quantity and range
    // beside it are kept.
    EXPECT_TRUE(request.quantityQuantity && request.quantityRange && !request.quantityRatio);
    EXPECT_TRUE(request.occurrenceDateTime && request.occurrencePeriod && request.occurrenceTiming);
    // asNeededBoolean is false in the fixture. The condition asks whether the field holds a value,
    // not what that value is, so a false that was sent has to stay distinct from a flag that is
    // missing.
    EXPECT_TRUE(request.asNeededBoolean && request.asNeededCodeableConcept);
    // The events "tomorrow" and {} have no usable date but still count. Dropping them would shift
    // the positions of later events, so the size stays 3 and the entry's value is empty instead.
    ASSERT_EQ(request.occurrenceTiming->event.size(), 3u);
    EXPECT_TRUE(request.occurrenceTiming->event[0].value);
    EXPECT_FALSE(request.occurrenceTiming->event[1].value);
}

// The derived texts: one entry per list entry, in order; an entry without its text stands empty.
TEST(FhirObservationRecords, GroupTextsJoinTheListInOrder) {
    struct Case {
        const char* list;
        const char* group;
    };
    // The text of a category is what gets joined; a coding's display does not stand in for it, so
    // [{coding X},{text B}] gives ", B". Missing and empty texts are treated alike and keep their
    // place: four entries A, {}, "" and C have three separators, giving "A, , , C". A single entry
    // has no separator and an empty list gives an empty text.
    const Case categories[] = {
        {"[]", ""},
        {R"([{"text":"A"}])", "A"},
        {R"([{"text":"A"},{"text":"B"}])", "A, B"},
        {R"([{"coding":[{"display":"X"}]},{"text":"B"}])", ", B"},
        {R"([{"text":"A"},{},{"text":""},{"text":"C"}])", "A, , , C"},
    };
    for (const auto& c : categories) {
        // The list literal is spliced into a document with that one key, so the same document can
        // be read as either resource.
        const Json doc = Json::parse(std::string(R"({"category":)") + c.list + "}");
        EXPECT_EQ(FhirObservation::fromJson(doc).toJson()["categoryGroup"], c.group) << c.list;
        // A service request's categories make no group; its performers do.
        EXPECT_EQ(FhirServiceRequest::fromJson(doc).toJson()["performerGroup"], "") << c.list;
    }
    // For performers the display is joined, and the reference does not replace it when it is
    // missing. A gap at the end leaves a trailing separator: A followed by a bare reference gives
    // "A, ".
    const Case performers[] = {
        {"[]", ""},
        {R"([{"display":"A"},{"display":"B"}])", "A, B"},
        {R"([{"reference":"Practitioner/1"},{"display":"B"}])", ", B"},
        {R"([{"display":"A"},{"reference":"Organization/2"}])", "A, "},
    };
    for (const auto& c : performers) {
        const Json doc = Json::parse(std::string(R"({"performer":)") + c.list + "}");
        EXPECT_EQ(FhirServiceRequest::fromJson(doc).toJson()["performerGroup"], c.group) << c.list;
        // The reverse check: performers are read by an observation too but must not find their way
        // into its categoryGroup.
        EXPECT_EQ(FhirObservation::fromJson(doc).toJson()["categoryGroup"], "") << c.list;
    }
}

// The data grid reads its cells at slash paths of the written maps.
TEST(FhirObservationRecords, GridColumnsReadTheWrittenMaps) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // The columns are given what toJson writes and not the stored record, which is why derived
    // keys such as performerGroup and normalised dates can be read as cells.
    const Json request = FhirServiceRequest::fromJson(Json::parse(kServiceRequest)).toJson();
    const Json observation = FhirObservation::fromJson(Json::parse(kObservation)).toJson();
    // The case holds its map by reference, so request and observation must be declared before the
    // cases and outlive them.
    struct Case {
        const Json& map;
        const char* key;
        Json value;
    };
    // A path steps into nested objects at the slash. The two cases without a value differ:
    // code/text ends on a key written as null and gives null, while bodyStructure/display would
    // have to pass through a null object and gives an empty text. The dates are expected in their
    // written form, "2024-03-05T00:00:00.000", and not as a display text.
    const Case cases[] = {
        {request, "requester/display", "Dr Bat"},
        {request, "performerGroup", "Central lab, , Nurse Oyun"},
        {request, "code/text", nullptr},
        {request, "bodyStructure/display", ""},
        {request, "occurrenceDateTime", "2024-03-05T00:00:00.000"},
        {observation, "categoryGroup", "Vital signs, Exam"},
        {observation, "valueQuantity/value", 120.5},
        {observation, "subject/display", "Saraa"},
        {observation, "effectivePeriod/start", "2024-03-05T00:00:00.000"},
    };
    for (const auto& c : cases) {
        const Json* cell = getTableCellValue(c.map, c.key);
        // The lookup returns a pointer that may be null, so it is tested before use; no cell at
        // all then compares as a JSON null.
        EXPECT_EQ(cell ? *cell : Json(), c.value) << c.key;
    }
}

// Date-times in their normalised form: a date alone is local midnight, a zoned time universal,
// text that is no date-time empty; occurrence events are as lenient, observation events are not.
TEST(FhirObservationRecords, DateTimesAreWrittenInTheirNormalisedForm) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    struct Case {
        const char* text;
        Json written;
    };
    // A zoned time is moved to universal and ends in Z: 10:00 at +08:00 is 02:00Z, and 01:00 at
    // -05:00 is 06:00Z. Times without a zone keep their hour and get no Z. The fraction has three
    // digits, or six when microseconds are given, as in .123456. The compact form 20240305T1000 is
    // accepted. The 30th of February gives null and does not roll over into March, and an empty
    // text gives null as well.
    const Case cases[] = {
        {"2024-03-05", "2024-03-05T00:00:00.000"},
        {"2024-03-05T10:00", "2024-03-05T10:00:00.000"},
        {"2024-03-05T10:00:00Z", "2024-03-05T10:00:00.000Z"},
        {"2024-03-05T10:00:00+08:00", "2024-03-05T02:00:00.000Z"},
        {"2024-03-05T01:00:00.123456-05:00", "2024-03-05T06:00:00.123456Z"},
        {"20240305T1000", "2024-03-05T10:00:00.000"},
        {"not a date", nullptr},
        {"", nullptr},
        {"2024-02-30", nullptr},
    };
    for (const auto& c : cases) {
        const Json text = c.text;
        // Two fields of the observation take the same text, so that the rule is shown to hold
        // beyond a single key.
        const Json observation = FhirObservation::fromJson({{"effectiveDateTime", text}, {"issued", text}}).toJson();
        EXPECT_EQ(observation["effectiveDateTime"], c.written) << c.text;
        EXPECT_EQ(observation["issued"], c.written) << c.text;
        // An occurrence event is an object with a "value" key, whereas the observation's events
        // further down are bare texts; the two resources need differently shaped input for the
        // same date.
        const Json timing = {{"event", Json::array({Json{{"value", text}}})}};
        const Json request =
            FhirServiceRequest::fromJson({{"authoredOn", text}, {"occurrenceTiming", timing}}).toJson();
        EXPECT_EQ(request["authoredOn"], c.written) << c.text;
        // For text that is no date this still finds event 0, with a null value, because the entry
        // itself is kept.
        EXPECT_EQ(request["occurrenceTiming"]["event"][0]["value"], c.written) << c.text;

        const Json events = {{"effectiveTiming", {{"event", Json::array({text})}}}};
        // A null expectation marks the texts that cannot be read as a date-time. As a bare entry
        // of an observation's event list they raise RecordReadError, although the same text in
        // effectiveDateTime above was read as empty.
        if (c.written.is_null()) {
            EXPECT_THROW((void)FhirObservation::fromJson(events), RecordReadError) << c.text;
        } else {
            EXPECT_EQ(FhirObservation::fromJson(events).toJson()["effectiveTiming"]["event"][0], c.written) << c.text;
        }
    }

    // The written text shows the missing Z; this looks at the value behind it, which has to know
    // that it is local and stand at midnight.
    const auto dateOnly = FhirObservation::fromJson({{"effectiveDateTime", "2024-03-05"}}).effectiveDateTime;
    ASSERT_TRUE(dateOnly);
    EXPECT_FALSE(dateOnly->isUtc());
    EXPECT_EQ(dateOnly->hour(), 0);
    const auto zoned =
        FhirObservation::fromJson({{"effectiveDateTime", "2024-03-05T10:00:00+08:00"}}).effectiveDateTime;
    ASSERT_TRUE(zoned);
    EXPECT_TRUE(zoned->isUtc());
    // The hour is 2 and not 10: the value itself has been moved to universal time, not merely
    // marked as such when written.
    EXPECT_EQ(zoned->hour(), 2);
}

// Numbers stay as sent: an integer an integer, a decimal a decimal, under any number key.
TEST(FhirObservationRecords, NumbersAreKeptAsSent) {
    // The numbers cover an unsigned and a negative integer, decimals, an exponent and the largest
    // unsigned 64-bit integer. That last one, 18446744073709551615, would lose digits if it passed
    // through a double, and 0.0 would turn into 0 if whole decimals were stored as integers.
    // Despite its name, valueInteger also has to hold 2.5.
    for (const char* number : {"7", "-3", "2.5", "0.0", "1e2", "18446744073709551615"}) {
        const Json value = Json::parse(number);
        const Json component = {{"valueInteger", value}};
        const Json observation =
            FhirObservation::fromJson({{"valueInteger", value}, {"component", Json::array({component})}}).toJson();
        // The dumped texts are compared because JSON numbers can be equal across kinds: 7 and 7.0
        // are the same value but print differently.
        EXPECT_EQ(observation["valueInteger"].dump(), value.dump()) << number;
        // The type is checked besides the text, so that the number is also stored in the kind in
        // which it was parsed.
        EXPECT_EQ(observation["valueInteger"].type(), value.type()) << number;
        // The component has its own valueInteger, read one level down, and it must follow the same
        // rule as the field of the observation.
        EXPECT_EQ(observation["component"][0]["valueInteger"].dump(), value.dump()) << number;
        // A quantity's value is a number key of another type in another resource; it is held to
        // the same rule.
        const Json request = FhirServiceRequest::fromJson({{"quantityQuantity", {{"value", value}}}}).toJson();
        EXPECT_EQ(request["quantityQuantity"]["value"].dump(), value.dump()) << number;
    }
}

TEST(FhirObservationRecords, WrongKindsFailWithTheirKeyPath) {
    // After the input, a row gives the type named in the error, the key path, the kind expected
    // and the kind found. Reading starts at the resource, so the error names that type however
    // deep the fault lies, with list positions in brackets:
    // component[1].referenceRange[0].age.low.value. Marks the request does not write are still
    // checked on reading. A number as a date reports "date-time text", while a text that is no
    // date reports "date-time" and quotes what it found. The last two rows read a part by itself,
    // so the part's own name is reported.
    test::expectReadErrors({
        {"component as an object", &roundTrip<FhirObservation>, R"({"component":{"code":{"text":"x"}}})",
         "FhirObservation", "component", "list", "object"},
        {"a null component", &roundTrip<FhirObservation>, R"({"component":[{},null]})", "FhirObservation",
         "component[1]", "object", "null"},
        {"value flag as text", &roundTrip<FhirObservation>, R"({"valueBoolean":"true"})", "FhirObservation",
         "valueBoolean", "boolean", "text"},
        {"value integer as text", &roundTrip<FhirObservation>, R"({"valueInteger":"7"})", "FhirObservation",
         "valueInteger", "number", "text"},
        {"value time as number", &roundTrip<FhirObservation>, R"({"valueTime":1000})", "FhirObservation",
         "valueTime", "text", "integer"},
        {"effective date-time as number", &roundTrip<FhirObservation>, R"({"effectiveDateTime":20240305})",
         "FhirObservation", "effectiveDateTime", "date-time text", "integer"},
        {"observation canonical as a list", &roundTrip<FhirObservation>, R"({"instantiatesCanonical":["x"]})",
         "FhirObservation", "instantiatesCanonical", "text", "list"},
        {"observation specimen as a list", &roundTrip<FhirObservation>, R"({"specimen":[{"reference":"Specimen/1"}]})",
         "FhirObservation", "specimen", "object", "list"},
        {"observation body site as a list", &roundTrip<FhirObservation>, R"({"bodySite":[{"text":"arm"}]})",
         "FhirObservation", "bodySite", "object", "list"},
        {"kept mark as text", &roundTrip<FhirObservation>, R"({"external":"yes"})", "FhirObservation", "external",
         "boolean", "text"},
        {"observation status", &roundTrip<FhirObservation>, R"({"status":1})", "FhirObservation", "status", "text",
         "integer"},
        {"a null category", &roundTrip<FhirObservation>, R"({"category":[null]})", "FhirObservation", "category[0]",
         "object", "null"},
        {"triggering observation as text", &roundTrip<FhirObservation>,
         R"({"triggeredBy":[{"observation":"Observation/1"}]})", "FhirObservation", "triggeredBy[0].observation",
         "object", "text"},
        {"an event that is no date", &roundTrip<FhirObservation>,
         R"({"effectiveTiming":{"event":["2024-03-05T08:00:00Z","tomorrow"]}})", "FhirObservation",
         "effectiveTiming.event[1]", "date-time", R"("tomorrow")"},
        {"a null event", &roundTrip<FhirObservation>, R"({"effectiveTiming":{"event":[null]}})", "FhirObservation",
         "effectiveTiming.event[0]", "date-time", "null"},
        {"an event as an object", &roundTrip<FhirObservation>,
         R"({"effectiveTiming":{"event":[{"value":"2024-03-05"}]}})", "FhirObservation", "effectiveTiming.event[0]",
         "date-time text", "object"},
        {"repeat time of day not text", &roundTrip<FhirObservation>,
         R"({"effectiveTiming":{"repeat":{"timeOfDay":[800]}}})", "FhirObservation",
         "effectiveTiming.repeat.timeOfDay[0]", "text", "integer"},
        {"repeat bounds as a list", &roundTrip<FhirObservation>,
         R"({"effectiveTiming":{"repeat":{"boundsRange":[]}}})", "FhirObservation",
         "effectiveTiming.repeat.boundsRange",
         "object", "list"},
        {"deep reference range", &roundTrip<FhirObservation>,
         R"({"component":[{},{"referenceRange":[{"age":{"low":{"value":"18"}}}]}]})", "FhirObservation",
         "component[1].referenceRange[0].age.low.value", "number", "text"},
        {"component attachment size", &roundTrip<FhirObservation>,
         R"({"component":[{"valueAttachment":{"size":"10"}}]})", "FhirObservation", "component[0].valueAttachment.size",
         "number", "text"},
        {"sampled data as text", &roundTrip<FhirObservation>, R"({"valueSampledData":{"data":[1,2]}})",
         "FhirObservation", "valueSampledData.data", "text", "list"},
        {"ratio numerator unit", &roundTrip<FhirObservation>, R"({"valueRatio":{"numerator":{"unit":5}}})",
         "FhirObservation", "valueRatio.numerator.unit", "text", "integer"},
        {"note time as number", &roundTrip<FhirObservation>, R"({"note":[{"time":1709632800}]})", "FhirObservation",
         "note[0].time", "date-time text", "integer"},
        {"observation extension", &roundTrip<FhirObservation>, R"({"extension":{}})", "FhirObservation", "extension",
         "list", "object"},
        {"request canonical as text", &roundTrip<FhirServiceRequest>, R"({"instantiatesCanonical":"x"})",
         "FhirServiceRequest", "instantiatesCanonical", "list", "text"},
        {"request uri not text", &roundTrip<FhirServiceRequest>, R"({"instantiatesUri":["u",null]})",
         "FhirServiceRequest", "instantiatesUri[1]", "text", "null"},
        {"request specimen as an object", &roundTrip<FhirServiceRequest>, R"({"specimen":{"reference":"Specimen/1"}})",
         "FhirServiceRequest", "specimen", "list", "object"},
        {"dropped mark as text", &roundTrip<FhirServiceRequest>, R"({"external":"yes"})", "FhirServiceRequest",
         "external", "boolean", "text"},
        {"dropped company as number", &roundTrip<FhirServiceRequest>, R"({"externalCompanyInfo":2})",
         "FhirServiceRequest", "externalCompanyInfo", "text", "integer"},
        {"requisition value", &roundTrip<FhirServiceRequest>, R"({"requisition":{"value":7}})", "FhirServiceRequest",
         "requisition.value", "text", "integer"},
        {"do-not-perform as text", &roundTrip<FhirServiceRequest>, R"({"doNotPerform":"false"})",
         "FhirServiceRequest", "doNotPerform", "boolean", "text"},
        {"deep order parameter", &roundTrip<FhirServiceRequest>,
         R"({"orderDetail":[{"parameter":[{},{"valueRatio":{"numerator":[]}}]}]})", "FhirServiceRequest",
         "orderDetail[0].parameter[1].valueRatio.numerator", "object", "list"},
        {"a null parameter", &roundTrip<FhirServiceRequest>, R"({"orderDetail":[{"parameter":[null]}]})",
         "FhirServiceRequest", "orderDetail[0].parameter[0]", "object", "null"},
        {"occurrence events as texts", &roundTrip<FhirServiceRequest>,
         R"({"occurrenceTiming":{"event":["2024-03-05"]}})", "FhirServiceRequest", "occurrenceTiming.event[0]",
         "object", "text"},
        {"occurrence event value as number", &roundTrip<FhirServiceRequest>,
         R"({"occurrenceTiming":{"event":[{"value":20240305}]}})", "FhirServiceRequest",
         "occurrenceTiming.event[0].value", "date-time text", "integer"},
        {"quantity range bound", &roundTrip<FhirServiceRequest>, R"({"quantityRange":{"low":{"comparator":true}}})",
         "FhirServiceRequest", "quantityRange.low.comparator", "text", "boolean"},
        {"as-needed flag as text", &roundTrip<FhirServiceRequest>, R"({"asNeededBoolean":"no"})",
         "FhirServiceRequest", "asNeededBoolean", "boolean", "text"},
        {"a null instruction", &roundTrip<FhirServiceRequest>, R"({"patientInstruction":[null]})",
         "FhirServiceRequest", "patientInstruction[0]", "object", "null"},
        {"supporting info as references", &roundTrip<FhirServiceRequest>,
         R"({"supportingInfo":[{"coding":{"code":"x"}}]})", "FhirServiceRequest", "supportingInfo[0].coding", "list",
         "object"},
        {"request identifier", &roundTrip<FhirServiceRequest>, R"({"identifier":[{"value":1}]})",
         "FhirServiceRequest", "identifier[0].value", "text", "integer"},
        {"a range alone", &roundTrip<Range>, R"({"low":{"value":"1"}})", "Range", "low.value", "number", "text"},
        {"a requisition alone", &roundTrip<Requisition>, R"({"system":{}})", "Requisition", "system", "text",
         "object"},
    });
}

// Both timings hold the same two texts: the request keeps the one that is no date as an empty
// event, the observation does not read.
TEST(FhirObservationRecords, TheTwoTimingsAreToldApart) {
    test::ScopedTimeZone zone("Asia/Ulaanbaatar");
    // The first event is a valid date in both halves of the test, so the difference between the
    // resources comes from "tomorrow" alone.
    const Json request = FhirServiceRequest::fromJson(Json::parse(
                                                          R"({"occurrenceTiming":{"event":[
          {"value":"2024-03-05T08:00:00Z"},{"value":"tomorrow"}]}})"))
                             .toJson();
    // The unreadable event stays as an object with a null value in second place, and the valid one
    // before it is normalised as usual.
    EXPECT_EQ(request["occurrenceTiming"]["event"],
              Json::parse(R"([{"value":"2024-03-05T08:00:00.000Z"},{"value":null}])"));
    // One unreadable event fails the whole observation; the valid event before it is not returned
    // in part. The cast to void discards the result, since just the exception matters here.
    EXPECT_THROW((void)FhirObservation::fromJson(
                     Json::parse(R"({"effectiveTiming":{"event":["2024-03-05T08:00:00Z","tomorrow"]}})")),
                 RecordReadError);
    // With valid events the observation's timing reads by itself, and it writes them back as bare
    // texts, not as objects with a "value" key like those of the request.
    const Json timing = EffectiveTiming::fromJson(Json::parse(R"({"event":["2024-03-05T08:00:00Z"]})")).toJson();
    EXPECT_EQ(timing["event"], Json::parse(R"(["2024-03-05T08:00:00.000Z"])"));
}

} // namespace fhir_observation_test
