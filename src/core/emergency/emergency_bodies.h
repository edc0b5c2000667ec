#pragma once

// Request bodies of the emergency department.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/date_time.h"
#include "core/base/record.h"

namespace his {

// One scored parameter of a triage assessment: the value as text and its points.
struct TriageReading {
    std::optional<std::string> value;
    std::optional<std::int64_t> score;
};

// The scored parameters of a triage assessment and their total.
struct TriageReadings {
    TriageReading mobility;
    TriageReading respiratoryRate;
    TriageReading hearthRate;
    TriageReading bodyTemperature;
    TriageReading responsivenessAVPU;
    TriageReading trauma;
    TriageReading sbp;
    std::optional<std::string> spo2;
    std::optional<std::string> fio2;
    std::int64_t totalScore = 0;
};

// One triage assessment of an emergency case: 30 keys. The points of mobility and trauma go out
// as "mobilityScore" and "traumaScore" (the record reads them in lower case).
// "initialDiagnosis", "accompanyingDiagnosis" and "highRiskSign" are always null.
struct CreateBodyEmergencyQueue : BaseBody {
    HIS_BODY(CreateBodyEmergencyQueue, BaseBody)
    CreateBodyEmergencyQueue(DateTime triageTime, std::int64_t totalScore) : triageTime(triageTime), totalScore(totalScore) {}
    // What the score card sends: the case, the times and every scored parameter.
    CreateBodyEmergencyQueue(std::optional<std::string> caseId, DateTime triageTime, std::optional<DateTime> arrivalTime,
                             const TriageReadings& readings);

    std::optional<std::string> emergencyCaseId;
    DateTime triageTime;
    std::optional<std::int64_t> triageLevel;  // a level picked by hand; null otherwise
    std::optional<std::string> note;
    std::optional<std::string> practitionerId;
    std::optional<std::string> diagnosis;
    std::optional<std::string> diagnosisCode;
    bool overDued = true;
    std::optional<std::int64_t> overdueMin;
    std::optional<std::string> responsivenessAVPU;
    std::optional<std::int64_t> responsivenessAVPUScore;
    std::optional<std::string> mobility;
    std::optional<std::int64_t> mobilityScore;
    std::optional<std::string> respiratoryRate;
    std::optional<std::int64_t> respiratoryRateScore;
    std::optional<std::string> hearthRate;
    std::optional<std::int64_t> hearthRateScore;
    std::optional<std::string> bodyTemperature;
    std::optional<std::int64_t> bodyTemperatureScore;
    std::optional<std::string> trauma;
    std::optional<std::int64_t> traumaScore;
    std::int64_t totalScore = 0;
    std::optional<DateTime> arrivalTime;
    std::optional<std::string> sbp;
    std::optional<std::int64_t> sbpScore;
    std::optional<std::string> spo2;
    std::optional<std::string> fio2;
};

} // namespace his
