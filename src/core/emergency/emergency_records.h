#pragma once

// Records of the emergency department: a case (one stay in the department) and one triage
// assessment of a case, with the triage level and summary the queue shows.

#include <cstdint>
#include <optional>
#include <string>

#include "core/appointment/appointment_slot.h"
#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/record.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/directory/service.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"

namespace his {

// One triage assessment of a case (the server's name: an entry of the case's triage log).
// "id" and "voided" are required; its dates stay in the zone of their text; "triageLevel" takes
// any JSON value as its text form. The points of mobility and trauma are keyed "mobilityscore"
// and "traumascore" here, unlike the creation body.
struct EmergencyTriageQueue : BaseTableVoid {
    HIS_RECORD(EmergencyTriageQueue, BaseTableVoid)
    std::optional<std::string> emergencyCaseId;
    std::optional<DateTime> triageTime;
    std::optional<std::string> triageLevel;
    std::optional<std::string> note;
    std::optional<std::string> practitionerId;
    std::optional<std::string> diagnosis;
    std::optional<std::string> diagnosisCode;
    std::optional<bool> overDued;
    std::optional<std::int64_t> overdueMin;
    Shared<Practitioner> practitioner;
    std::optional<std::string> ageGroup;
    std::optional<std::string> mobility;
    std::optional<std::int64_t> mobilityscore;
    std::optional<std::string> respiratoryRate;
    std::optional<std::int64_t> respiratoryRateScore;
    std::optional<std::string> hearthRate;
    std::optional<std::int64_t> hearthRateScore;
    std::optional<std::string> bodyTemperature;
    std::optional<std::int64_t> bodyTemperatureScore;
    std::optional<std::string> trauma;
    std::optional<std::int64_t> traumascore;
    std::optional<std::string> responsivenessAVPU;
    std::optional<std::int64_t> responsivenessAVPUScore;
    std::optional<std::int64_t> totalScore;
    std::optional<std::string> initialDiagnosis;
    std::optional<std::string> accompanyingDiagnosis;
    std::optional<std::string> highRiskSign;
    std::optional<DateTime> arrivalTime;
    std::optional<std::string> status;
    std::optional<std::string> sbp;
    std::optional<std::int64_t> sbpScore;
    Shared<Patient> patient;  // a slot for the case's patient: neither read nor written
    std::optional<std::string> spo2;
    std::optional<std::string> fio2;
};

// One stay in the emergency department. Nested records are read only from objects; the
// arrival is turned into local time. Written with the derived "triageCategory" (the triage
// level) last; the triage form's values are held off the wire.
struct EmergencyCase : BaseTableVoid {
    HIS_RECORD(EmergencyCase, BaseTableVoid)
    std::optional<std::string> patientId;
    std::optional<std::string> visitId;  // the key of the queue's extras of the case
    std::optional<std::string> locationId;
    std::optional<std::string> queueEntryId;
    std::optional<DateTime> arrivalTime;  // local time; text that does not read leaves it empty
    std::optional<std::string> diagnosisId;
    std::optional<std::string> specialityId;
    std::optional<std::string> serviceId;
    std::optional<std::string> responsiblePractitionerId;
    std::optional<std::string> status;  // open while not "DISCHARGED"
    Shared<EmergencyTriageQueue> emergencyTriage;  // the current assessment
    Shared<Patient> patient;
    Shared<Visit> visit;
    Shared<Location> location;
    Shared<QueueEntry> queueEntry;
    Shared<Specialty> speciality;
    Shared<Service> service;
    Shared<Practitioner> responsiblePractitioner;
    // The flat path-to-value map of the case's latest triage-form composition, in its order;
    // empty until the queue fills it.
    Json triageFormData = Json::object();

    // "I" to "V", or "" (emergency_triage.h).
    std::string triageLevel() const;
    // The tooltip of the case's queue tile (emergency_triage.h).
    std::string triageValues() const;
};

} // namespace his
