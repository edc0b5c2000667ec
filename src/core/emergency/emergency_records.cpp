/*
 * Binds the members of the emergency records to their JSON keys and derives a case's triage level
 * and summary from its form data. Each describe() adds the shared base fields first and then the
 * record's own, one key per member. The form data has no key, so a case just read from a reply has
 * an empty form until the queue provider stores one. An assessment's own level is plain text from
 * the reply and plays no part in the case's derived level.
 */
#include "core/emergency/emergency_records.h"

#include "core/base/audit_forms.h"
#include "core/base/schema.h"
#include "core/emergency/emergency_triage.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// "triageLevel": any JSON value, kept as its text form (2 gives "2").
void readLevel(EmergencyTriageQueue& r, const Json& value) {
    // A string is taken as it is because dump() would wrap it in quotes.
    r.triageLevel = value.is_string() ? value.get<std::string>() : value.dump();
}

} // namespace HIS_LOCAL
} // namespace

void EmergencyTriageQueue::describe(Schema<EmergencyTriageQueue>& s) {
    using T = EmergencyTriageQueue;
    // The strict variant of the base fields, unlike the common one of a case: an assessment must
    // carry its id and its voided mark.
    audit::strict(s);
    // The keys are the wire format, so spellings such as "hearthRate", "overDued" and
    // "traumascore" have to stay; a corrected key would no longer match the reply. The level is
    // read from any JSON value but written as text, so 2 comes in and "2" goes out, with null for
    // an absent level.
    s.field("emergencyCaseId", &T::emergencyCaseId)
        .date("triageTime", &T::triageTime, DateRead::KeepZoneLenient)
        .custom("triageLevel", &HIS_LOCAL::readLevel,
                FieldWriter<T>::computed([](const T& r) { return r.triageLevel ? Json(*r.triageLevel) : Json(); }))
        .field("note", &T::note)
        .field("practitionerId", &T::practitionerId)
        .field("diagnosis", &T::diagnosis)
        .field("diagnosisCode", &T::diagnosisCode)
        .field("overDued", &T::overDued)
        .field("overdueMin", &T::overdueMin)
        .field("practitioner", &T::practitioner)
        .field("ageGroup", &T::ageGroup)
        .field("mobility", &T::mobility)
        .field("mobilityscore", &T::mobilityscore)
        .field("respiratoryRate", &T::respiratoryRate)
        .field("respiratoryRateScore", &T::respiratoryRateScore)
        .field("hearthRate", &T::hearthRate)
        .field("hearthRateScore", &T::hearthRateScore)
        .field("bodyTemperature", &T::bodyTemperature)
        .field("bodyTemperatureScore", &T::bodyTemperatureScore)
        .field("trauma", &T::trauma)
        .field("traumascore", &T::traumascore)
        .field("responsivenessAVPU", &T::responsivenessAVPU)
        .field("responsivenessAVPUScore", &T::responsivenessAVPUScore)
        .field("totalScore", &T::totalScore)
        .field("initialDiagnosis", &T::initialDiagnosis)
        .field("accompanyingDiagnosis", &T::accompanyingDiagnosis)
        .field("highRiskSign", &T::highRiskSign)
        .date("arrivalTime", &T::arrivalTime, DateRead::KeepZoneLenient)
        .field("status", &T::status)
        .field("sbp", &T::sbp)
        .field("sbpScore", &T::sbpScore)
        .field("spo2", &T::spo2)
        .field("fio2", &T::fio2);
}
HIS_RECORD_DEFAULTS(EmergencyTriageQueue)

void EmergencyCase::describe(Schema<EmergencyCase>& s) {
    using C = EmergencyCase;
    audit::common(s);
    // The category at the end is computed at the moment of writing. It reflects the form held
    // then, so a case written before its form was stored carries the level of an empty form.
    s.field("patientId", &C::patientId)
        .field("visitId", &C::visitId)
        .field("locationId", &C::locationId)
        .field("queueEntryId", &C::queueEntryId)
        .date("arrivalTime", &C::arrivalTime, DateRead::LocalLenient)
        .field("diagnosisId", &C::diagnosisId)
        .field("specialityId", &C::specialityId)
        .field("serviceId", &C::serviceId)
        .field("responsiblePractitionerId", &C::responsiblePractitionerId)
        .field("status", &C::status)
        .field("emergencyTriage", &C::emergencyTriage)
        .field("patient", &C::patient)
        .field("visit", &C::visit)
        .field("location", &C::location)
        .field("queueEntry", &C::queueEntry)
        .field("speciality", &C::speciality)
        .field("service", &C::service)
        .field("responsiblePractitioner", &C::responsiblePractitioner)
        .derived("triageCategory", [](const C& c) { return Json(c.triageLevel()); });
}
HIS_RECORD_DEFAULTS(EmergencyCase)

std::string EmergencyCase::triageLevel() const { return emergency_triage::triageLevel(triageFormData); }

// Worked out anew on each call, like the level, so replacing the form needs no further update.
std::string EmergencyCase::triageValues() const { return emergency_triage::triageValues(triageFormData); }

} // namespace his
