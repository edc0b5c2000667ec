#pragma once

// Small questions about visits that screens of many areas ask: the values written in a visit's
// clinical forms, its primary diagnosis, a record's change history with its ids resolved, the
// patient and visit behind an ERP invoice, a patient's booking in a slot and appointment groups.
// Failed requests and replies of the wrong kind give the empty answer of each operation.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QCoroTask>

#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/base_audit.h"
#include "core/base/date_extensions.h"
#include "core/base/json.h"

namespace his {

struct AccountMove;
struct TemplateResult;
struct ArcheTypeResult;
struct TemplateResultSearch;

namespace Helper {

// The template ids and composition paths of the clinical forms: the environment's values, or
// the built-in defaults where it has none.
struct ClinicalFormKeys {
    std::string diagnoseId, chiefComplaintId, progressNoteId, adviceId;
    std::string diagnosePrimaryKey, diagnoseSecondaryKey, chiefComplaintTypeKey, chiefComplaintKey,
        progressNoteKey, adviceKey;

    // Throws EnvNotInitializedError before the environment file is loaded.
    static ClinicalFormKeys fromEnv();
};

// The diagnosis archetypes whose element "a5" holds "code - name".
inline constexpr const char* kDiagnosisArchetype = "6858c988d590854ab8816f7b";
inline constexpr const char* kOtherDiagnosisArchetype = "6857e577d590854ab8815b41";

// Per encounter, the values of its forms' first compositions plus "primaryDiagnosis",
// "consultationType", "chiefComplaint" and "note" from the last ones: an object of objects, in
// the reply's order. No ids, a failed reply or one of the wrong kind: an empty object.
QCoro::Task<Json> getOpenEhrDataByVisit(std::vector<std::string> encounterIds);
// "type", "complaint", "note" (list), "advices" (list), "primary_diagnosis",
// "secondary_diagnosis", each present only when its form has results.
QCoro::Task<Json> getVisitMainOpenEhrData(std::string patientId, std::string encounterId);
// The visit's primary diagnosis ("code - name", or the code alone); none when there is none.
QCoro::Task<std::optional<std::string>> getPrimaryDiagnose(std::string visitId, std::optional<bool> onlyCode = {});

struct AuditHistory {
    std::map<std::string, Json> records;  // id → the record it names
    std::vector<BaseAudit> entries;
};
// The audit entries under the path, and the records whose ids the entries hold under keys ending
// in "Id": every distinct id is looked up in the search index (100 to a request) and among the
// practitioners; no id, no look-up. A failed history: nothing at all.
QCoro::Task<AuditHistory> getAudits(std::string auditPath);

struct HisPatientVisit {
    std::optional<std::string> patientId;
    std::optional<std::string> visitId;
};
// The hospital patient and visit of an ERP invoice, through the one sale order named exactly by
// the invoice's origin. No order, or more than one, is told in a toast and gives nothing.
QCoro::Task<HisPatientVisit> getPatientAndVisitIdByOdooId(AccountMove invoice);

// The patient's first appointment within the slot's times; none when there is none.
QCoro::Task<std::optional<Appointment>> getDuplicatedAppointment(std::string patientId, AppointmentSlot slot);

using AppointmentGroups = std::vector<std::pair<std::string, std::vector<Appointment>>>;
// Grouped by "practitioner", "specialty", "service" or "slot" id, groups in the order of their
// first appointment; a missing id groups under empty text. Any other key: no groups.
AppointmentGroups groupAppointmentBy(std::string_view key, const std::vector<Appointment>& appointments);

// practitioner id → (consultation-type code → number of that practitioner's visits), read from
// the chief-complaint forms of the appointments' visits.
using EncounterTypeCounts = std::map<std::string, std::map<std::string, int>>;
QCoro::Task<EncounterTypeCounts> getAppointmentsEncounterTypes(std::vector<Appointment> appointments);

// The readers behind the look-ups, over replies already received. Throw RecordReadError for a
// value of the wrong kind.
Json readVisitsFormValues(const TemplateResult& reply, const ClinicalFormKeys& keys);
Json readMainFormValues(const TemplateResult& reply, const ClinicalFormKeys& keys);
std::optional<std::string> readPrimaryDiagnosis(const std::vector<ArcheTypeResult>& results, bool onlyCode);
// The diagnosis text of a visit's diagnoses column: walking the results in order, a result of
// kOtherDiagnosisArchetype with an "a5" item replaces the text found before; a result of
// kDiagnosisArchetype does the same and ends the walk. Other archetypes are passed over.
std::optional<std::string> readVisitDiagnosis(const std::vector<ArcheTypeResult>& results);
// The search of one visit's results of the archetypes, in the order given.
TemplateResultSearch visitResultSearch(std::string visitId, std::vector<std::string> archetypeIds);
// The values under keys ending in "Id" that are 26 characters long, once each, first seen first.
std::vector<std::string> referencedIds(const std::vector<BaseAudit>& entries);

} // namespace Helper
} // namespace his
