#pragma once

// Operating-theatre records: the surgery with its team, the theatre room, the theatre's option
// lists, the body a surgery is requested and updated with, and the theatre dashboard's records.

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

// The dashboard's counts of surgeries in a range.
struct OtDashboardTotal : BaseBody {
    HIS_RECORD_ROOT(OtDashboardTotal)
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> queued;
    std::optional<std::int64_t> scheduled;
    std::optional<std::int64_t> inProgress;
    std::optional<std::int64_t> completed;
};

// One point of the period chart; an unreadable "periodStart" gives no date.
struct OtDashboardPeriod : BaseBody {
    HIS_RECORD_ROOT(OtDashboardPeriod)
    std::optional<std::int64_t> count;
    std::optional<DateTime> periodStart;
};

// Empty when "data" is missing.
struct OtDashboardPeriodList : BaseBody {
    HIS_RECORD_ROOT(OtDashboardPeriodList)
    std::vector<OtDashboardPeriod> data;
};

struct OtDashboardProcedure : BaseBody {
    HIS_RECORD_ROOT(OtDashboardProcedure)
    std::optional<std::string> name;
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> count;
    std::optional<std::string> icd9Code;
};

// No list at all when "data" is missing.
struct OtDashboardProcedureList : BaseBody {
    HIS_RECORD_ROOT(OtDashboardProcedureList)
    std::optional<std::vector<OtDashboardProcedure>> data;
};

// One booking of a member of staff: the theatre and the surgery.
struct OperationTheatreSchedule : BaseBody {
    HIS_RECORD_ROOT(OperationTheatreSchedule)
    Shared<OperationTheatre> theatre;
    Shared<Surgery> surgery;
};

// A member of staff with his or her theatre bookings.
struct OtDashboardPractitioner : BaseBody {
    HIS_RECORD_ROOT(OtDashboardPractitioner)
    Shared<Practitioner> practitioner;
    std::vector<OperationTheatreSchedule> operationTheatreSchedule;
};

// Empty when "data" is missing.
struct OtDashboardPractitionerList : BaseBody {
    HIS_RECORD_ROOT(OtDashboardPractitionerList)
    std::vector<OtDashboardPractitioner> data;
};

// A dashboard row: a theatre with the surgery under way in it and its line of text.
struct OtWithSurgery : BaseBody {
    HIS_RECORD_ROOT(OtWithSurgery)
    Shared<OperationTheatre> ot;
    Shared<Surgery> surgery;
    std::string fullInfo;
};

} // namespace his
