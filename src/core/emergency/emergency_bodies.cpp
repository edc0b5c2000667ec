/*
 * Fills and describes the request body that carries one triage assessment. The constructor spreads
 * the grouped readings over flat members, a value and a score for each scored parameter, and
 * describe then binds those members to the keys that are sent. A new parameter therefore needs a
 * member, an initializer and a key.
 */
#include "core/emergency/emergency_bodies.h"

#include <utility>

#include "core/base/body_schema.h"

namespace his {

// Scores and total are copied as given: the total is not added up here, so the caller must supply
// one that fits the scores. Members missing from the list keep their defaults, so triageLevel,
// note and the diagnosis fields stay null and overDued stays true. The list follows the
// declaration order, which is the order C++ initializes members in.
CreateBodyEmergencyQueue::CreateBodyEmergencyQueue(std::optional<std::string> caseId, DateTime triageTime,
                                                   std::optional<DateTime> arrivalTime, const TriageReadings& readings)
    : emergencyCaseId(std::move(caseId)),
      triageTime(triageTime),
      responsivenessAVPU(readings.responsivenessAVPU.value),
      responsivenessAVPUScore(readings.responsivenessAVPU.score),
      mobility(readings.mobility.value),
      mobilityScore(readings.mobility.score),
      respiratoryRate(readings.respiratoryRate.value),
      respiratoryRateScore(readings.respiratoryRate.score),
      hearthRate(readings.hearthRate.value),
      hearthRateScore(readings.hearthRate.score),
      bodyTemperature(readings.bodyTemperature.value),
      bodyTemperatureScore(readings.bodyTemperature.score),
      trauma(readings.trauma.value),
      traumaScore(readings.trauma.score),
      totalScore(readings.totalScore),
      arrivalTime(arrivalTime),
      sbp(readings.sbp.value),
      sbpScore(readings.sbp.score),
      spo2(readings.spo2),
      fio2(readings.fio2) {}

void CreateBodyEmergencyQueue::describe(Schema<CreateBodyEmergencyQueue>& s) {
    using B = CreateBodyEmergencyQueue;
    s.field("emergencyCaseId", &B::emergencyCaseId);
    body::dateValue(s, "triageTime", &B::triageTime);
    // The quoted text is the key that is sent, so renaming a member leaves the request as it was,
    // while editing a string changes it.
    s.field("triageLevel", &B::triageLevel)
        .field("note", &B::note)
        .field("practitionerId", &B::practitionerId)
        .field("diagnosis", &B::diagnosis)
        .field("diagnosisCode", &B::diagnosisCode)
        .field("overDued", &B::overDued)
        .field("overdueMin", &B::overdueMin)
        .field("responsivenessAVPU", &B::responsivenessAVPU)
        .field("responsivenessAVPUScore", &B::responsivenessAVPUScore)
        .field("mobility", &B::mobility)
        .field("mobilityScore", &B::mobilityScore)
        .field("respiratoryRate", &B::respiratoryRate)
        .field("respiratoryRateScore", &B::respiratoryRateScore)
        .field("hearthRate", &B::hearthRate)
        .field("hearthRateScore", &B::hearthRateScore)
        .field("bodyTemperature", &B::bodyTemperature)
        .field("bodyTemperatureScore", &B::bodyTemperatureScore)
        .field("trauma", &B::trauma)
        .field("traumaScore", &B::traumaScore)
        .field("totalScore", &B::totalScore);
    // No member stands behind these three keys, so filling one means adding a member and binding
    // it like the others.
    for (const char* key : {"initialDiagnosis", "accompanyingDiagnosis", "highRiskSign"}) body::nullKey(s, key);
    s.date("arrivalTime", &B::arrivalTime)
        .field("sbp", &B::sbp)
        .field("sbpScore", &B::sbpScore)
        .field("spo2", &B::spo2)
        .field("fio2", &B::fio2);
}
HIS_BODY_DEFAULTS(CreateBodyEmergencyQueue)

} // namespace his
