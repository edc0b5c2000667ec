#pragma once

// Records of the nursing and care-plan areas: the care plan, its activities and tasks, the shift
// and its type, the overtime entry, the nursing problem plans and the nursing task, each read and
// written key by key.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/json_record.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/directory/service.h"
#include "core/directory/service_package.h"
#include "core/emr/encounter.h"
#include "core/patient/patient.h"
#include "core/reception/visit.h"

namespace his {

// One scheduled execution of a care-plan activity; without "practitionerId" it is unassigned.
struct CarePlanTask : BaseTableVoid {
    HIS_RECORD(CarePlanTask, BaseTableVoid)
    std::optional<std::string> activityId;
    std::optional<std::string> orderDetailId;
    std::optional<std::string> taskType;
    std::optional<std::string> serviceBaseType;
    std::optional<std::string> patientId;
    std::optional<DateTime> scheduledDate;  // in the zone of the text; kept so for writing back
    std::optional<DateTime> executedDate;   // in the zone of the text
    std::optional<std::string> practitionerId;  // the assigned practitioner
    std::optional<std::string> status;          // any word of the server's
    std::optional<std::string> resultId;
    std::optional<std::string> note;
    std::optional<Practitioner> practitioner;
    std::optional<std::string> serviceId;
    std::optional<Service> service;

    bool assigned() const { return practitionerId.has_value(); }
};

// One ordered service of a care plan with its tasks. It reads its audit keys itself: "id" text
// and "voided" required, every date in local time, no joined users.
struct CarePlanActivity : BaseTableVoid {
    HIS_RECORD(CarePlanActivity, BaseTableVoid)
    std::optional<std::string> carePlanId;
    std::optional<std::string> orderDetailId;  // the order line that produced it
    std::optional<std::string> serviceId;
    std::optional<std::string> frequency;
    std::optional<std::string> patientId;
    std::optional<std::int64_t> repeatCount;  // days it runs, counted from its start
    std::optional<DateTime> startDate;        // local
    std::optional<DateTime> endDate;          // local
    std::optional<std::string> note;
    std::optional<std::string> status;           // see CarePlanActivityStatus
    std::optional<std::string> serviceBaseType;  // shown as the activity's type
    std::vector<CarePlanTask> tasks;             // empty when absent
};

// A care plan with its activities; "status" is read through CarePlanStatus. An activity that
// does not read makes the whole plan unreadable.
struct CarePlan : BaseTableVoid {
    HIS_RECORD(CarePlan, BaseTableVoid)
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
    std::vector<CarePlanActivity> activities;  // empty when absent
    std::optional<ServicePackage> servicePackage;
    std::optional<Patient> patient;
    std::optional<Practitioner> practitioner;
    Shared<Episode> episode;
    std::optional<Visit> visit;
    std::optional<std::string> packageId;  // the service package the plan came from
};

struct Plan;

// Two server records of one shape: a nursing problem entry ("problemNumber" with its plans) and
// an evaluation under a plan ("evaluation" with its plan's id). The audit keys are the base's
// (dates in local time); the joined users are not written.
struct NursingPlan : BaseTableVoid {
    HIS_RECORD(NursingPlan, BaseTableVoid)
    std::optional<std::string> problemNumber;  // a key of nursingProblemMaps()
    std::vector<Plan> plans;                   // empty when absent or null
    std::optional<std::string> evaluation;
    std::optional<std::string> nursingProblemPlanId;
    std::optional<std::string> nursingProblemPlan;
};

// One plan of a nursing problem entry, written for a ward. It reads its audit keys itself: the
// dates as parsed (zone kept, unreadable text gives none) and "voided" none when absent.
struct Plan : BaseBody {
    HIS_RECORD(Plan, BaseBody)
    std::optional<std::string> id;
    std::optional<DateTime> dateCreated;
    std::optional<std::string> creatorUserId;
    std::optional<DateTime> dateChanged;
    std::optional<std::string> modifierUserId;
    std::optional<std::string> uuid;
    std::optional<DateTime> dateVoided;
    std::optional<std::string> invalidatorUserId;
    std::optional<std::string> voidReason;
    std::optional<bool> voided;
    std::optional<std::string> nursingProblemId;
    std::optional<std::string> locationId;  // the ward
    std::optional<std::string> plan;
    std::vector<NursingPlan> nursingProblemEvaluation;  // empty when absent or null
};

// One nursing care-plan line: a service planned for a patient with its frequency, start and
// duration. The base keys are the shared ones (dates in local time).
struct NursingCarePlan : BaseTableVoid {
    HIS_RECORD(NursingCarePlan, BaseTableVoid)
    std::optional<std::string> practitionerId;
    std::optional<std::string> description;
    std::optional<std::string> patientId;
    std::optional<std::string> frequency;  // a code such as "QD"
    std::optional<DateTime> startDateTime;  // local; unreadable text gives none
    std::optional<Json> durationDay;        // any number, kept as sent
    std::optional<std::string> serviceId;
    std::optional<Json> priority;  // any number, kept as sent
    std::optional<std::string> nursingCarePlanId;
    std::optional<Practitioner> practitioner;
    std::optional<std::string> status;
    std::optional<std::string> visitId;
    std::optional<Service> service;
};
// Overtime worked by a practitioner in a department, from its start to its end. The audit keys
// are the base's (dates in local time); start and end must parse and keep the zone of their text.
// The practitioner and the organization come from the entity join.
struct NursingOvertime : BaseTableVoid {
    HIS_RECORD(NursingOvertime, BaseTableVoid)
    std::optional<DateTime> startTime;
    std::optional<std::string> practitionerId;
    std::optional<std::string> organizationId;  // the department
    std::optional<std::string> description;
    Shared<Organization> organization;
    Shared<Practitioner> practitioner;
    std::optional<DateTime> endTime;
};
// The hours from start to end to a tenth ("3", "2.5"); nothing when either is missing.
std::optional<std::string> overtimeHoursText(const std::optional<DateTime>& start, const std::optional<DateTime>& end);
// A kind of shift; its name is what users see and pick. Its written form is also the value of a
// shift-type suggestion. "id" and "voided" required, audit dates lenient in the zone of the text.
struct DutyType : BaseTableVoid {
    HIS_RECORD(DutyType, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> description;
};

// One shift of the duty roster: who works it, in which department, from when to when. "id" and
// "voided" are required and every date must parse (audit dates in the zone of the text, start
// and end turned into local time); the break is read leniently. The practitioner and the
// organization come from the entity join.
struct DutyRoster : BaseTableVoid {
    HIS_RECORD(DutyRoster, BaseTableVoid)
    std::optional<std::string> practitionerId;
    std::optional<std::string> organizationId;  // the department
    std::optional<DateTime> startTime;          // local
    std::optional<DateTime> endTime;            // local
    std::optional<std::string> dutyTypeId;
    std::optional<std::string> status;  // "ASSIGNED" for a new shift
    std::optional<DutyType> dutyType;
    std::optional<bool> acceptOverTime;
    std::optional<DateTime> breakTime;  // local; the clock time of the break
    Shared<Practitioner> practitioner;
    Shared<Organization> organization;
};

// The status a shift entered on the roster is sent with.
inline constexpr const char* kDutyRosterAssigned = "ASSIGNED";

// A free nursing task for a practitioner, apart from the care plans; its map is also the body of
// the task creation. "id" and "voided" required; every date kept as parsed (lenient).
struct NursingTask : BaseTableVoid {
    HIS_RECORD(NursingTask, BaseTableVoid)
    std::optional<DateTime> date;
    std::optional<std::string> practitionerId;  // whom the task is for
    std::optional<std::string> status;
    std::optional<std::string> description;
    std::optional<std::string> priority;  // a code of TaskPriority
    std::optional<Practitioner> practitioner;
};

} // namespace his
