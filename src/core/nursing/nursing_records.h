#pragma once

// Records of the nursing and care-plan areas. The care plan and the shift type keep the server's
// map whole and give it back as it came; the rest are kept whole until the nursing screens build
// them field by field.

#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/json_record.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"

namespace his {

// A care plan with its activities; "status" is "DRAFT", "ACTIVE", "ON_HOLD" or "COMPLETED".
struct CarePlan : BaseTableVoid {
    HIS_RECORD(CarePlan, BaseTableVoid)
    Json raw = Json::object();
    std::optional<std::string> episodeId;
    std::optional<std::string> visitId;
    std::optional<std::string> patientId;
    std::optional<std::string> practitionerId;  // the responsible practitioner
    std::optional<std::string> title;
    std::optional<std::string> status;
    std::optional<std::string> description;
    std::optional<std::string> baseType;
    std::optional<DateTime> startDate;  // in the zone of the text
    std::optional<DateTime> endDate;    // in the zone of the text
    std::vector<Json> activities;       // each an activity's map; empty when absent
    std::optional<Json> servicePackage;  // a map
    std::optional<Patient> patient;
    std::optional<Practitioner> practitioner;
    std::optional<Json> episode;  // a map
    std::optional<Visit> visit;
    std::optional<std::string> packageId;  // the service package the plan came from
};
// One scheduled task of a care-plan activity.
HIS_JSON_STAND_IN(CarePlanTask)
// A nursing problem with its plans and evaluations.
HIS_JSON_STAND_IN(NursingPlan)
// One row of the nursing care-plan list.
HIS_JSON_STAND_IN(NursingCarePlan)
HIS_JSON_STAND_IN(NursingOvertime)
// One shift of the duty roster.
HIS_JSON_STAND_IN(DutyRoster)

// A kind of shift; its name is what users see and pick.
struct DutyType : BaseTableVoid {
    HIS_RECORD(DutyType, BaseTableVoid)
    Json raw = Json::object();
    std::optional<std::string> name;
    std::optional<std::string> description;
};

// One nursing task; its map is also the body of the task creation.
HIS_JSON_STAND_IN(NursingTask)

} // namespace his
