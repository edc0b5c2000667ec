/*
 * Fills the FHIR server with one linked set of hospital resources: a patient, staff, services, a
 * day of slots and a clinical history. Each resource is a JSON template whose {NAME} marks are
 * filled from the Writer's table. The id that comes back goes into that same table, so later
 * templates can refer to it. Creation order therefore matters: a resource has to be created before
 * a template that names it. seedExchange returns the stored answers in its result, while some
 * resources, such as the roles and the schedule, stay on the server alone.
 */
#include "support/fhir/exchange_seed.h"

#include <atomic>

#include "core/base/json_parse.h"

namespace his::test {
namespace {

// FHIR wants the narrative as an XHTML div in this namespace. {TEXT} becomes the resource type and
// the Writer's name for it, for example "Location location".
constexpr const char* kNarrative = R"(<div xmlns="http://www.w3.org/1999/xhtml"><p>{TEXT}</p></div>)";

// Puts each value in place of its {name} mark: "MRN-{TAG}" with TAG set to S1 becomes "MRN-S1". A
// mark with no entry in the map stays in the text as it is, so a misspelt name ends up in the
// stored resource. The braces of the JSON itself don't match, because a key is a name closed in
// directly by both braces.
std::string replaced(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        const std::string key = "{" + name + "}";
        // The search goes on behind the inserted value, so a value that holds its own mark is not
        // expanded again and can't keep the loop running.
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    }
    return text;
}

// Turns templates into stored resources and remembers their ids. Its table starts with the fixed
// values and grows with each create(), so the templates form a chain in which each one can use
// what came before it.
class Writer {
public:
    Writer(const FhirClient& fhir, std::map<std::string, std::string> values) : fhir_(fhir), values_(std::move(values)) {}

    // Creates the resource of the template and names its id `name` for the templates after it.
    Json create(const std::string& name, const std::string& json) {
        // The marks are filled before parsing, and values go in raw, without JSON escaping. A
        // value with a quote or a backslash would change or break the document.
        std::string text = replaced(json, values_);
        Json resource = parseJsonOrThrow(text);
        // Looks at the top level only: a "text" inside a name or a code doesn't count. A template
        // that brings its own narrative keeps it.
        if (!resource.contains("text")) {
            Json narrative = Json::object();
            narrative["status"] = "generated";
            narrative["div"] = replaced(kNarrative, {{"TEXT", resource.value("resourceType", "") + " " + name}});
            resource["text"] = narrative;
        }
        Json stored = fhir_.create(resource);
        // Without an id in the answer the entry becomes empty, and a later "Patient/{patient}"
        // would turn into "Patient/". Using a name a second time replaces the earlier id for the
        // templates that follow.
        values_[name] = stored.value("id", "");
        return stored;
    }
    // Sets a value that isn't an id, such as the code of the next observation. It affects only
    // later create() calls and stays until it is set again.
    void set(const std::string& name, const std::string& value) { values_[name] = value; }

private:
    // Held by reference, so the client has to outlive the Writer.
    const FhirClient& fhir_;
    // Fixed values and ids share this one table. Values are named in capitals (TAG, CODE) and ids
    // begin with a small letter (patient, visit1), which keeps the two from overwriting each
    // other.
    std::map<std::string, std::string> values_;
};

} // namespace

ExchangeSeed seedExchange(const FhirClient& fhir) {
    // Shared by all calls in the process, so each call gets its own number, also when calls come
    // from several threads. The first call gets 1.
    static std::atomic<int> counter{0};
    const int n = ++counter;
    ExchangeSeed seed;
    seed.tag = "S" + std::to_string(n);
    // Adding n to an eight-digit base keeps the length fixed: n = 1 gives 85031401 and the
    // national id УБ85031401.
    const std::string digits = std::to_string(85031400 + n);
    seed.nationalId = "УБ" + digits;
    // Runs from 1 to 28, so the date exists in any month: n = 1 gives day 2, n = 27 gives 28 and n
    // = 28 gives 1. Seeds whose numbers lie 28 apart share a day, so the day alone doesn't tell
    // seeds apart; the tag does.
    const int day = n % 28 + 1;
    // The zero in front keeps the ISO form, 2031-05-02 and not 2031-05-2, which the slot and
    // schedule times below are built on.
    seed.day = "2031-05-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    // BASE is the server's own FHIR address, used for a reference written as a full URL. SYS must
    // be the system the fixture gives to the relay and the environment, or the patient's national
    // id would stand under another system than the one they are told to use.
    Writer w(fhir, {{"TAG", seed.tag},
                    {"RD", seed.nationalId},
                    {"SYS", kExchangeNationalIdSystem},
                    {"DAY", seed.day},
                    {"BASE", "http://127.0.0.1:" + std::to_string(fhir.port()) + "/fhir"}});

    // Comes first because the clinical records below refer to {patient}. It carries two
    // identifiers, the national id under {SYS} and a record number under another system, so code
    // that wants the national id has to choose by system and not by position.
    seed.patient = w.create("patient", R"({"resourceType":"Patient",
      "meta":{"profile":["http://hl7.org/fhir/StructureDefinition/Patient"],"tag":[{"system":"urn:qorvane:source","code":"exchange"}]},
      "extension":[{"url":"http://hl7.org/fhir/StructureDefinition/patient-birthPlace","valueAddress":{"city":"Darkhan","country":"MN"}},
                   {"url":"http://hl7.org/fhir/StructureDefinition/patient-nationality","extension":[{"url":"code","valueCodeableConcept":{"coding":[{"system":"urn:iso:std:iso:3166","code":"MN"}]}}]}],
      "identifier":[{"use":"official","system":"{SYS}","value":"{RD}"},{"use":"usual","system":"urn:qorvane:mrn","value":"MRN-{TAG}","period":{"start":"2019-01-01"}}],
      "active":true,
      "name":[{"use":"official","text":"Дорж Болд","family":"Дорж","given":["Болд"],"prefix":["Mr."]}],
      "telecom":[{"system":"phone","value":"99001122","use":"mobile","rank":1,"period":{"start":"2020-01-01T00:00:00+08:00"}}],
      "gender":"male","birthDate":"1985-03-14",
      "address":[{"use":"home","type":"physical","line":["Peace Avenue 12","Apartment 5"],"city":"Ulaanbaatar","district":"Sukhbaatar","country":"MN","postalCode":"14200","text":"Peace Avenue 12, Apartment 5, Ulaanbaatar","period":{"start":"2019-06-01"}}],
      "maritalStatus":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v3-MaritalStatus","code":"M","display":"Married"}]},
      "contact":[{"relationship":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v2-0131","code":"N","display":"Next-of-Kin"}]}],
                  "name":{"use":"usual","text":"Сараа Дорж","family":"Дорж","given":["Сараа"],"prefix":["Mrs."]},
                  "telecom":[{"system":"phone","value":"88001122","use":"home","period":{"start":"2020-01-01"}}],
                  "address":{"line":["Peace Avenue 12"],"city":"Ulaanbaatar"},"gender":"female"}],
      "communication":[{"language":{"coding":[{"system":"urn:ietf:bcp:47","code":"mn"}],"text":"Mongolian"},"preferred":true}],
      "managingOrganization":{"display":"{TAG} Second State Hospital"}})");

    // Not kept in the seed. Its id lives on as {location}, used by the cardiology service, the
    // schedule and the first visit.
    w.create("location", R"({"resourceType":"Location","status":"active","name":"{TAG} Cardiology wing",
      "extension":[{"url":"urn:qorvane:floor","valueInteger":3}],
      "alias":["Building B"],"mode":"instance",
      "type":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v3-RoleCode","code":"CARD","display":"Ambulatory Health Care Facilities; Clinic/Center; Rehabilitation: Cardiac Facilities"}]}],
      "telecom":[{"system":"phone","value":"70110011","period":{"start":"2020-01-01"}}],
      "address":{"line":["Peace Avenue 14"],"city":"Ulaanbaatar","country":"MN"},
      "position":{"longitude":106.9177,"latitude":47.9184},
      "hoursOfOperation":[{"daysOfWeek":["mon","tue","wed","thu","fri"],"openingTime":"08:30:00","closingTime":"17:30:00"}]})");

    // The doctor and the nurse share the given name Номин and the tag, so a search by either finds
    // both; the family name or the identifier (D-S1-1 and D-S1-2 for tag S1) separates them.
    seed.practitioners.push_back(w.create("doctor", R"({"resourceType":"Practitioner",
      "meta":{"profile":["http://hl7.org/fhir/StructureDefinition/Practitioner"]},
      "extension":[{"url":"urn:qorvane:license","valueString":"LIC-{TAG}-1"}],
      "identifier":[{"system":"urn:qorvane:practitioner","value":"D-{TAG}-1"}],
      "active":true,
      "name":[{"use":"official","text":"{TAG} Номин Бат","family":"Бат","given":["Номин"],"prefix":["Dr."]}],
      "telecom":[{"system":"email","value":"nomin@example.org","use":"work","period":{"start":"2018-09-01"}}],
      "address":[{"line":["Peace Avenue 14"],"city":"Ulaanbaatar"}],
      "gender":"female","birthDate":"1979-11-02",
      "qualification":[{"code":{"text":"Cardiologist"},"issuer":{"display":"Health Sciences University"}}],
      "communication":[{"coding":[{"system":"urn:ietf:bcp:47","code":"mn"}]}]})"));
    seed.practitioners.push_back(w.create("nurse", R"({"resourceType":"Practitioner",
      "identifier":[{"system":"urn:qorvane:practitioner","value":"D-{TAG}-2"}],
      "active":true,"name":[{"text":"{TAG} Номин Цэцэг","family":"Цэцэг","given":["Номин"]}],"gender":"female"})"));

    // The fuller of the two services, with a location, opening times and a whole-number price.
    // Both services have the same specialty code, so a filter on it has to return the two.
    seed.services.push_back(w.create("cardiology", R"({"resourceType":"HealthcareService",
      "extension":[{"url":"urn:qorvane:price","valueMoney":{"value":15000,"currency":"MNT"}}],
      "active":true,"providedBy":{"display":"{TAG} Second State Hospital"},
      "category":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/service-category","code":"8","display":"Counselling"}]}],
      "type":[{"text":"Outpatient consultation"}],
      "specialty":[{"coding":[{"system":"http://snomed.info/sct","code":"394579002","display":"Cardiology"}],"text":"Cardiology"}],
      "location":[{"reference":"Location/{location}"}],
      "name":"{TAG} Cardiology clinic","comment":"Adults only",
      "telecom":[{"system":"phone","value":"70110012","period":{"start":"2021-01-01"}}],
      "appointmentRequired":true,
      "availableTime":[{"daysOfWeek":["mon","wed"],"availableStartTime":"09:00:00","availableEndTime":"12:00:00"}],
      "notAvailable":[{"description":"New year","during":{"start":"2031-01-01","end":"2031-01-03"}}]})"));
    // Leaves out location, telecom and opening times, which a reader must then treat as absent.
    // The price 8000.5 has a fraction, so reading it as an integer would lose the half.
    seed.services.push_back(w.create("rehab", R"({"resourceType":"HealthcareService","active":true,
      "extension":[{"url":"urn:qorvane:price","valueMoney":{"value":8000.5,"currency":"MNT"}}],
      "name":"{TAG} Cardiac rehabilitation",
      "specialty":[{"coding":[{"system":"http://snomed.info/sct","code":"394579002","display":"Cardiology"}]}]})"));

    // The roles are the only link between staff and services: the doctor works in both, the nurse
    // in cardiology alone. Asking for the staff of the rehabilitation service should therefore
    // give one person, and for cardiology two.
    w.create("role1", R"({"resourceType":"PractitionerRole","active":true,"practitioner":{"reference":"Practitioner/{doctor}"},
      "specialty":[{"text":"Cardiology"}],"healthcareService":[{"reference":"HealthcareService/{cardiology}"},{"reference":"HealthcareService/{rehab}"}]})");
    w.create("role2", R"({"resourceType":"PractitionerRole","active":true,"practitioner":{"reference":"Practitioner/{nurse}"},
      "healthcareService":[{"reference":"HealthcareService/{cardiology}"}]})");

    // Its actors are the doctor and the location, so the slots reach the doctor only through the
    // schedule. The horizon covers the whole seeded day at +08:00.
    w.create("schedule", R"({"resourceType":"Schedule","active":true,
      "serviceType":[{"text":"Outpatient consultation"}],
      "actor":[{"reference":"Practitioner/{doctor}","display":"{TAG} Номин Бат"},{"reference":"Location/{location}"}],
      "planningHorizon":{"start":"{DAY}T00:00:00+08:00","end":"{DAY}T23:59:59+08:00"}})");
    // The three slots are created and kept in order of start time, with the middle one busy, so
    // two of them are free.
    seed.daySlots.push_back(w.create("slot1", R"({"resourceType":"Slot","schedule":{"reference":"Schedule/{schedule}"},
      "status":"free","start":"{DAY}T09:00:00+08:00","end":"{DAY}T09:30:00+08:00","comment":"First visit"})"));
    seed.daySlots.push_back(w.create("slot2", R"({"resourceType":"Slot","schedule":{"reference":"Schedule/{schedule}"},
      "status":"busy","start":"{DAY}T09:30:00+08:00","end":"{DAY}T10:00:00+08:00"})"));
    // Given in UTC, unlike the other two: 02:00Z is 10:00 at +08:00, right where the second slot
    // ends. Sorting or showing the times as plain text would put this slot before 09:00.
    seed.daySlots.push_back(w.create("slot3", R"({"resourceType":"Slot","schedule":{"reference":"Schedule/{schedule}"},
      "serviceType":[{"text":"Outpatient consultation"}],"appointmentType":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v2-0276","code":"ROUTINE"}]},
      "status":"free","start":"{DAY}T02:00:00Z","end":"{DAY}T02:30:00Z","overbooked":false})"));

    // The records of the patient.
    auto record = [&](const std::string& key, const std::string& name, const std::string& json) {
        // The key is the collection the record is filed under and need not be the resource type: a
        // Composition goes under PatientSummary, and several kinds of Observation have a key each.
        // The name is the mark for later templates. The stored answer is also returned, so that
        // encounters and appointments can go into their own lists as well.
        Json stored = w.create(name, json);
        seed.records[key].push_back(stored);
        return stored;
    };
    // Has to precede the service requests and vital signs, which refer to {visit1}. Its locations
    // use two forms of reference: "#room" points into the contained list, and the other is a full
    // URL starting with {BASE}. "ServiceRequest/referral" and "Condition/cond" have no braces, so
    // they are sent as they stand and take no id from the table. The length of 40 minutes agrees
    // with the period, 09:00 to 09:40.
    seed.encounters.push_back(record("encounter", "visit1", R"({"resourceType":"Encounter",
      "meta":{"profile":["http://hl7.org/fhir/StructureDefinition/Encounter"],"security":[{"system":"http://terminology.hl7.org/CodeSystem/v3-Confidentiality","code":"N"}]},
      "contained":[{"resourceType":"Location","id":"room","name":"Room 304","status":"active"}],
      "extension":[{"url":"urn:qorvane:visit-kind","valueCode":"outpatient"}],
      "modifierExtension":[{"url":"urn:qorvane:verified","valueBoolean":true}],
      "identifier":[{"system":"urn:qorvane:visit","value":"V-{TAG}-1"}],
      "status":"finished",
      "class":{"system":"http://terminology.hl7.org/CodeSystem/v3-ActCode","code":"AMB","display":"ambulatory"},
      "type":[{"coding":[{"system":"http://snomed.info/sct","code":"11429006","display":"Consultation"}],"text":"Consultation"}],
      "serviceType":{"text":"Cardiology"},
      "priority":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v3-ActPriority","code":"R"}]},
      "subject":{"reference":"Patient/{patient}","display":"Дорж Болд"},
      "basedOn":[{"reference":"ServiceRequest/referral","display":"Chest pain referral"}],
      "participant":[{"type":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v3-ParticipationType","code":"PPRF"}]}],
                      "period":{"start":"2031-04-02T09:00:00+08:00"},"individual":{"reference":"Practitioner/{doctor}","display":"{TAG} Номин Бат"}}],
      "period":{"start":"2031-04-02T09:00:00+08:00","end":"2031-04-02T09:40:00+08:00"},
      "length":{"value":40,"unit":"min","system":"http://unitsofmeasure.org","code":"min"},
      "reasonCode":[{"text":"Chest pain"}],
      "diagnosis":[{"condition":{"reference":"Condition/cond","display":"Angina"},"use":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/diagnosis-role","code":"CC"}]},"rank":1}],
      "hospitalization":{"admitSource":{"text":"Referral"}},
      "location":[{"location":{"reference":"#room","display":"Room 304"},"status":"completed"},
                  {"location":{"reference":"{BASE}/Location/{location}"}}],
      "serviceProvider":{"display":"{TAG} Second State Hospital"}})"));
    // The sparse visit: still in progress, so its period has no end, and its basedOn has a display
    // but no reference. The start is in UTC, 10:15Z being 18:15 at +08:00.
    seed.encounters.push_back(record("encounter", "visit2", R"({"resourceType":"Encounter","status":"in-progress",
      "class":{"system":"http://terminology.hl7.org/CodeSystem/v3-ActCode","code":"AMB"},
      "subject":{"reference":"Patient/{patient}"},
      "basedOn":[{"display":"Follow-up"}],
      "period":{"start":"2031-04-20T10:15:00Z"}})"));

    for (const char* name : {"ecg", "echo"}) {
        // The loop name serves twice: as {REQ} it is the text of the code, "ecg examination", and
        // as the name given to create() it makes {ecg} the id of the stored request, which the
        // first appointment uses. It must be set before create(), which fills the marks at once.
        w.set("REQ", name);
        // These go to seed.serviceRequests and not through record(), so seed.records has no entry
        // for them. The requester "#orderer" is the contained practitioner, not the doctor created
        // above.
        seed.serviceRequests.push_back(w.create(name, R"({"resourceType":"ServiceRequest",
          "contained":[{"resourceType":"Practitioner","id":"orderer","name":[{"text":"{TAG} Номин Бат"}]}],
          "extension":[{"url":"urn:qorvane:urgent","valueBoolean":false}],
          "status":"active","intent":"order","priority":"routine",
          "category":[{"coding":[{"system":"http://snomed.info/sct","code":"103693007","display":"Diagnostic procedure"}]}],
          "code":{"coding":[{"system":"urn:qorvane:service","code":"{REQ}","display":"{REQ} examination"}],"text":"{REQ} examination"},
          "subject":{"reference":"Patient/{patient}"},"encounter":{"reference":"Encounter/{visit1}"},
          "occurrenceDateTime":"2031-04-02T10:00:00+08:00","authoredOn":"2031-04-02T09:30:00+08:00",
          "requester":{"reference":"#orderer"},
          "reasonCode":[{"text":"Chest pain"}],
          "note":[{"text":"Before noon","time":"2031-04-02T09:31:00+08:00","authorReference":{"reference":"#orderer"}}]})"));
    }

    // The vital signs of the first visit, each with the profile and the LOINC code of its kind.
    struct Vital {
        // Both the key in seed.vitals and the Writer's name for the stored observation.
        const char* collection;
        const char* profile;
        const char* code;
        // The valueQuantity object as JSON, or an empty string for a vital sign made of
        // components.
        const char* value;
    };
    // The figures fit together: 81.5 kg at 176 cm gives 81.5 / (1.76 * 1.76), about 26.3, the
    // value of the bmi row. Keep that when changing height or weight.
    const Vital vitals[] = {
        {"blood_pressure", "bp", "85354-9", ""},
        {"heart_rate", "heartrate", "8867-4", R"({"value":72,"unit":"beats/minute","system":"http://unitsofmeasure.org","code":"/min"})"},
        {"body_temperature", "bodytemp", "8310-5", R"({"value":36.6,"unit":"Cel","system":"http://unitsofmeasure.org","code":"Cel"})"},
        {"body_height", "bodyheight", "8302-2", R"({"value":176,"unit":"cm","system":"http://unitsofmeasure.org","code":"cm"})"},
        {"body_weight", "bodyweight", "29463-7", R"({"value":81.5,"unit":"kg","system":"http://unitsofmeasure.org","code":"kg"})"},
        {"bmi", "bmi", "39156-5", R"({"value":26.3,"unit":"kg/m2","system":"http://unitsofmeasure.org","code":"kg/m2"})"},
        {"respiratory_rate", "resprate", "9279-1", R"({"value":16,"unit":"breaths/minute","system":"http://unitsofmeasure.org","code":"/min"})"},
    };
    for (const auto& v : vitals) {
        // PROFILE ends the profile URL and is also the text of the code; CODE is the LOINC code.
        // Both have to be replaced on each pass, or an observation would get those of the row
        // before.
        w.set("PROFILE", v.profile);
        w.set("CODE", v.code);
        // Blood pressure has no single value, so its empty string picks the two components, 128
        // systolic and 84 diastolic. Both branches end in a comma, because the piece is pasted in
        // front of the "interpretation" member.
        const std::string value = *v.value ? std::string(R"("valueQuantity":)") + v.value + "," :
            R"("component":[
              {"code":{"coding":[{"system":"http://loinc.org","code":"8480-6","display":"Systolic blood pressure"}]},"valueQuantity":{"value":128,"unit":"mmHg","system":"http://unitsofmeasure.org","code":"mm[Hg]"}},
              {"code":{"coding":[{"system":"http://loinc.org","code":"8462-4","display":"Diastolic blood pressure"}]},"valueQuantity":{"value":84,"unit":"mmHg","system":"http://unitsofmeasure.org","code":"mm[Hg]"}}],)";
        // The performer "#nurse" is the practitioner contained in the observation itself; the
        // {nurse} created earlier isn't used here. The time of measurement is 09:05 at +08:00 and
        // the issue time 01:06Z, which is one minute later and not eight hours earlier.
        seed.vitals[v.collection] = w.create(v.collection, R"({"resourceType":"Observation",
          "meta":{"profile":["http://hl7.org/fhir/StructureDefinition/{PROFILE}","http://hl7.org/fhir/StructureDefinition/vitalsigns"]},
          "contained":[{"resourceType":"Practitioner","id":"nurse","name":[{"text":"{TAG} Номин Цэцэг"}]}],
          "status":"final",
          "category":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/observation-category","code":"vital-signs","display":"Vital Signs"}],"text":"Vital Signs"}],
          "code":{"coding":[{"system":"http://loinc.org","code":"{CODE}"}],"text":"{PROFILE}"},
          "subject":{"reference":"Patient/{patient}"},"encounter":{"reference":"Encounter/{visit1}"},
          "effectiveDateTime":"2031-04-02T09:05:00+08:00","issued":"2031-04-02T01:06:00.000Z",
          "performer":[{"reference":"#nurse"}],)" + value + R"(
          "interpretation":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v3-ObservationInterpretation","code":"N"}]}],
          "note":[{"text":"Seated, left arm"}]})");
    }
    // An older heart rate of the same visit: the strip shows the later one.
    w.create("olderPulse", R"({"resourceType":"Observation","status":"final",
      "code":{"coding":[{"system":"http://loinc.org","code":"8867-4"}]},
      "subject":{"reference":"Patient/{patient}"},"encounter":{"reference":"Encounter/{visit1}"},
      "effectiveDateTime":"2031-04-02T08:50:00+08:00","valueQuantity":{"value":90,"unit":"beats/minute"}})");

    // The tab's other types. Conditions are more than a page of the server's searches.
    for (int i = 1; i <= 7; ++i) {
        // A single digit that completes the code, the onset date and the recording minute: 3 gives
        // I20.3, 2031-03-03 and 09:23. The loop can go up to 9 at most, since 10 would give the
        // invalid date 2031-03-010.
        w.set("I", std::to_string(i));
        // The number in the name keeps the ids apart, cond1 to cond7, and all seven are filed in
        // order under the one key.
        record("Condition", "cond" + std::to_string(i), R"({"resourceType":"Condition",
          "extension":[{"url":"urn:qorvane:condition-source","valueString":"visit"}],
          "clinicalStatus":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/condition-clinical","code":"active"}]},
          "verificationStatus":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/condition-ver-status","code":"confirmed"}]},
          "code":{"coding":[{"system":"http://hl7.org/fhir/sid/icd-10","code":"I20.{I}","display":"Angina {I}"}],"text":"Angina {I}"},
          "subject":{"reference":"Patient/{patient}"},"encounter":{"reference":"Encounter/{visit1}"},
          "onsetDateTime":"2031-03-0{I}","recordedDate":"2031-04-02T09:2{I}:00+08:00",
          "note":[{"text":"Stable"}]})");
    }
    record("Immunization", "imm1", R"({"resourceType":"Immunization","status":"completed",
      "vaccineCode":{"coding":[{"system":"http://hl7.org/fhir/sid/cvx","code":"140"}],"text":"Influenza"},
      "patient":{"reference":"Patient/{patient}"},"occurrenceDateTime":"2030-10-01","primarySource":true,
      "location":{"display":"{TAG} Cardiology wing"},"note":[{"text":"Left arm"}]})");
    // Differs from the first in the forms it uses: the vaccine has text without a coding, and the
    // occurrence is the word "childhood" instead of a date. A reader that sorts by date has to
    // cope with that.
    record("Immunization", "imm2", R"({"resourceType":"Immunization","status":"completed",
      "vaccineCode":{"text":"Hepatitis B"},"patient":{"reference":"Patient/{patient}"},"occurrenceString":"childhood"})");
    record("AllergyIntolerance", "allergy", R"({"resourceType":"AllergyIntolerance",
      "clinicalStatus":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/allergyintolerance-clinical","code":"active"}]},
      "type":"allergy","category":["medication"],"criticality":"high",
      "code":{"text":"Penicillin"},"patient":{"reference":"Patient/{patient}"},
      "reaction":[{"manifestation":[{"text":"Hives"}],"severity":"moderate"}]})");
    record("CarePlan", "careplan", R"({"resourceType":"CarePlan","status":"active","intent":"plan",
      "title":"Cardiac rehabilitation plan","subject":{"reference":"Patient/{patient}"},
      "period":{"start":"2031-04-03","end":"2031-07-03"},
      "activity":[{"detail":{"status":"scheduled","description":"Walk 30 minutes a day"}}]})");
    // Needs {ecg} and {doctor} from above, and has to be created before the response, which refers
    // to {appt1}. It is filed in seed.records and in seed.appointments alike.
    seed.appointments.push_back(record("appointment", "appt1", R"({"resourceType":"Appointment","status":"fulfilled",
      "serviceType":[{"text":"Cardiology"}],"description":"Follow-up",
      "start":"2031-04-20T10:00:00+08:00","end":"2031-04-20T10:30:00+08:00",
      "basedOn":[{"reference":"ServiceRequest/{ecg}","display":"ECG follow-up"}],
      "patientInstruction":"Bring the earlier ECG",
      "participant":[{"actor":{"reference":"Patient/{patient}"},"status":"accepted"},
                     {"actor":{"reference":"Practitioner/{doctor}"},"status":"accepted"}]})"));
    // Booked and in UTC, 02:00Z being 10:00 at +08:00. It has no description, service type or
    // practitioner, the patient being the sole participant.
    seed.appointments.push_back(record("appointment", "appt2", R"({"resourceType":"Appointment","status":"booked",
      "start":"2031-05-20T02:00:00Z","end":"2031-05-20T02:30:00Z",
      "participant":[{"actor":{"reference":"Patient/{patient}"},"status":"accepted"}]})"));
    // Kept only on the server. It ties the doctor's comment to the first appointment; the second
    // has no response.
    w.create("response", R"({"resourceType":"AppointmentResponse","appointment":{"reference":"Appointment/{appt1}"},
      "actor":{"reference":"Practitioner/{doctor}"},"participantStatus":"accepted","comment":"See you then"})");
    record("Procedure", "procedure", R"({"resourceType":"Procedure","status":"completed",
      "code":{"text":"Electrocardiogram"},"subject":{"reference":"Patient/{patient}"},
      "performedDateTime":"2031-04-02T10:05:00+08:00","bodySite":[{"text":"Chest"}],"note":[{"text":"Sinus rhythm"}]})");
    record("Flag", "flag", R"({"resourceType":"Flag","status":"active","code":{"text":"Fall risk"},
      "subject":{"reference":"Patient/{patient}"},"period":{"start":"2031-04-02"}})");
    record("FamilyMemberHistory", "family", R"({"resourceType":"FamilyMemberHistory","status":"completed",
      "patient":{"reference":"Patient/{patient}"},"relationship":{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/v3-RoleCode","code":"FTH","display":"father"}]},
      "sex":{"coding":[{"system":"http://hl7.org/fhir/administrative-gender","code":"male"}]},
      "condition":[{"code":{"text":"Myocardial infarction"},"onsetAge":{"value":61,"unit":"a","system":"http://unitsofmeasure.org","code":"a"}}]})");
    record("task", "task", R"({"resourceType":"Task","status":"requested","intent":"order",
      "description":"Repeat the ECG","for":{"reference":"Patient/{patient}"},"authoredOn":"2031-04-02T10:10:00+08:00"})");
    // In this raw string the backslashes reach the JSON parser, which needs them to escape the
    // quotes inside the div. The narrative here belongs to the section, so create() still adds one
    // at the top level.
    record("PatientSummary", "summary", R"({"resourceType":"Composition","status":"final",
      "type":{"coding":[{"system":"http://loinc.org","code":"60591-5"}]},"subject":{"reference":"Patient/{patient}"},
      "date":"2031-04-02T11:00:00+08:00","author":[{"reference":"Practitioner/{doctor}"}],"title":"Patient summary",
      "section":[{"title":"Problems","text":{"status":"generated","div":"<div xmlns=\"http://www.w3.org/1999/xhtml\">Angina</div>"}}]})");
    // Builds one social-history observation. The rest argument is the value or component member
    // without a comma after it, because the closing brace follows directly.
    auto socialHistory = [&](const std::string& key, const std::string& name, const std::string& code, const std::string& rest) {
        // Overwrites the code left by the vital signs, so it has to come before record().
        w.set("CODE", code);
        // The last character of the name becomes the last digit of the minute: smoking1 is taken
        // at 09:11 and smoking2 at 09:12. A name must therefore end in a digit and can't be empty.
        // The key is also the text of the code.
        record(key, name, R"({"resourceType":"Observation","status":"final",
          "category":[{"coding":[{"system":"http://terminology.hl7.org/CodeSystem/observation-category","code":"social-history"}]}],
          "code":{"coding":[{"system":"http://loinc.org","code":"{CODE}"}],"text":")" + key + R"("},
          "subject":{"reference":"Patient/{patient}"},"effectiveDateTime":"2031-04-02T09:1)" + name.substr(name.size() - 1) +
                                    R"(:00+08:00",)" + rest + "}");
    };
    socialHistory("SmokingStatus", "smoking1", "72166-2", R"("component":[
      {"code":{"text":"Overall status"},"valueString":"Ex-smoker"},{"code":{"text":"Overall quit date"},"valueString":"2025"}])");
    // One minute later than the first smoking record and in another form, a coded value with text
    // instead of components, so both the order and the two forms matter to a reader.
    socialHistory("SmokingStatus", "smoking2", "72166-2", R"("valueCodeableConcept":{"text":"Never smoked"})");
    socialHistory("AlcoholUse", "alcohol1", "74013-4", R"("component":[{"code":{"text":"Overall status"},"valueString":"Occasional"}])");
    socialHistory("SubstanceUse", "substance1", "74204-9", R"("component":[
      {"code":{"text":"Substance name"},"valueString":"Caffeine"},{"code":{"text":"Substance use status"},"valueString":"Current"}])");
    // The third form of value, a plain string directly on the observation.
    socialHistory("DietType", "diet1", "81663-7", R"("valueString":"Low salt")");
    return seed;
}

} // namespace his::test
