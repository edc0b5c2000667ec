#pragma once

// Operating-theatre records: the surgery with its team, the theatre room, the theatre's option
// lists and the body a surgery is requested and updated with. The dashboard records are kept
// whole until the dashboard builds them field by field.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/json_record.h"
#include "core/base/record.h"
#include "core/directory/location.h"
#include "core/directory/practitioner.h"
#include "core/directory/service.h"
#include "core/patient/patient.h"

namespace his {

// A theatre room; "status" is a room state such as "OCCUPIED" or "TURNOVER_CLEANING".
struct OperationTheatre : BaseBody {
    HIS_RECORD_ROOT(OperationTheatre)
    Json raw = Json::object();
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> status;
    std::optional<std::string> description;
};

// One member of a surgical team as read.
struct OtPractitioner : BaseBody {
    HIS_RECORD_ROOT(OtPractitioner)
    std::optional<std::string> practitionerId;
    Shared<Practitioner> practitioner;

    // The member's own id, else its joined practitioner's; empty when it has neither.
    std::string memberId() const;
};

// One member of a surgical team as sent: only the practitioner's id.
struct AnesthesiaNurse : BaseBody {
    HIS_BODY(AnesthesiaNurse, BaseBody)
    AnesthesiaNurse() = default;
    explicit AnesthesiaNurse(std::string id) : practitionerId(std::move(id)) {}
    std::optional<std::string> practitionerId;
};

// The role keys of a surgery's six team lists, in their order.
inline constexpr const char* kSurgeryTeamRoles[] = {"surgeons",       "assistantSurgeons", "anesthesiologists",
                                                   "surgeryNurses", "anesthesiaNurses", "otherPractitioners"};

// A surgery from its request through planning, confirmation, start and completion or cancellation.
// Of the base only "id" (required) and "dateCreated" (in the zone of its text) are read and
// written; the other date-times turn into local time and are absent when they do not parse.
struct Surgery : BaseTableVoid {
    HIS_RECORD(Surgery, BaseTableVoid)
    using Team = std::vector<OtPractitioner>;

    std::optional<std::string> status;
    std::optional<DateTime> plannedStartDateTime;
    std::optional<DateTime> plannedEndDateTime;
    Shared<Patient> patient;
    Shared<Service> procedure;  // read from "service", written as "procedure"
    Shared<Practitioner> surgeon;
    std::optional<std::string> priority;
    std::optional<int> durationMin;
    std::optional<DateTime> actualStartDateTime;
    std::optional<DateTime> actualEndDateTime;
    Shared<OperationTheatre> operationTheatre;
    Shared<Practitioner> assistantSurgeon;
    Shared<Practitioner> anesthesiologist;
    Shared<Practitioner> surgeryNurse;
    Shared<Practitioner> anesthesiaNurse;
    Team surgeons;
    Team assistantSurgeons;
    Team anesthesiologists;
    Team surgeryNurses;
    Team anesthesiaNurses;
    Team otherPractitioners;
    std::string cancellationReason;  // the reason code's translated text; "" when none came
    std::optional<std::string> notes;
    std::optional<std::string> asaClass;
    std::optional<int> riskClass;
    std::optional<std::string> patientId;
    std::optional<std::string> serviceId;
    std::optional<std::string> mainPractitionerId;
    std::optional<std::string> operationTheatreId;
    std::optional<std::string> diagnosisIcd10Id;
    std::optional<std::string> diagnosisIcd9Id;
    std::optional<bool> isReplanned;
    std::optional<DateTime> anesthesiaStartDateTime;
    std::optional<DateTime> anesthesiaEndDateTime;
    Shared<Practitioner> mainPractitioner;
    std::optional<std::string> visitId;
    std::optional<std::string> fromLocationId;
    Shared<Location> fromLocation;

    // The team list of a role key of kSurgeryTeamRoles; null for any other key.
    Team* team(const std::string& role);
    const Team* team(const std::string& role) const;

    // Joins the practitioners of the six team lists (the cached ones, the rest in one entity-map
    // request) and rewrites the lists with the members found, each holding its practitioner
    // alone; members nobody knows are dropped. Answers the practitioners by role key. The
    // surgery is held for the whole call, so it outlives the screen that started it.
    using TeamPractitioners = std::map<std::string, std::vector<Practitioner>>;
    static QCoro::Task<TeamPractitioners> getPractitioners(std::shared_ptr<Surgery> surgery);

    // The display names of one list, joined with ", ": "surgeon", "assistantSurgeon",
    // "anesthesiologist", "surgeryNurse", "anesthesiaNurse" or "otherPractitioners"; any other key
    // gives "".
    std::string getPractitionerNames(const std::string& role) const;
    // "08:30 - 10:00" from the planned times in local time; a missing time shows as "".
    std::string getStartEndHour() const;
    // Whole seconds, truncated: none without a start, up to the clock's now while running.
    std::int64_t getAnesthesiaDuration() const;
    std::int64_t getSurgeryDuration() const;
};

// The theatre's option lists; each is empty when its key is missing.
struct OtEnums : BaseBody {
    HIS_RECORD_ROOT(OtEnums)
    std::vector<std::string> anesthesiaType;
    std::vector<std::string> surgeryPriority;
    std::vector<std::string> cancellationReason;
    std::vector<std::string> operationTheatreStatus;
    std::vector<std::string> datePeriod;
    std::vector<std::string> surgeryStatus;
};

// The body a surgery is requested and updated with. "plannedEndDateTime" is the planned start plus
// the duration (none counting 0), null without a start; "riskClass" and "anesthesiaType" are
// always null. Every team list, whatever the role, holds members as sent.
struct CreateSurgeryRequestModel : BaseBody {
    HIS_BODY(CreateSurgeryRequestModel, BaseBody)
    using Team = std::vector<AnesthesiaNurse>;

    std::optional<DateTime> plannedStartDateTime;
    std::optional<std::string> priority;
    std::optional<std::string> notes;
    std::optional<std::string> asaClass;
    std::optional<std::string> diagnosisIcd9Id;
    std::optional<std::string> diagnosisIcd10Id;
    std::optional<std::string> patientId;
    std::optional<std::string> serviceId;
    std::optional<std::string> operationTheatreId;
    Team surgeons;
    Team assistantSurgeons;
    Team anesthesiologists;
    Team surgeryNurses;
    Team anesthesiaNurses;
    Team otherPractitioners;
    std::optional<int> durationMin;
    std::optional<DateTime> actualStartDateTime;
    std::optional<DateTime> actualEndDateTime;
    std::optional<std::string> mainPractitionerId;
    std::optional<std::string> status;
    std::optional<DateTime> anesthesiaStartDateTime;
    std::optional<DateTime> anesthesiaEndDateTime;
    std::optional<std::string> orderNote;
    std::optional<std::string> fromLocationId;

    std::optional<DateTime> plannedEndDateTime() const;
    // The surgery's current team as ids, so that an update that edits no member keeps them all.
    static CreateSurgeryRequestModel withTeamOf(const Surgery& surgery);
    // A duration typed as whole minutes (digits only); none for any other text.
    static std::optional<int> durationFrom(const std::string& text);
};

HIS_JSON_STAND_IN(OtDashboardTotal)
HIS_JSON_STAND_IN(OtDashboardPeriodList)
HIS_JSON_STAND_IN(OtDashboardProcedureList)
HIS_JSON_STAND_IN(OtDashboardPractitionerList)

} // namespace his
