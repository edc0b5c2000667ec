/*
 * Holds the values of each request until it is written. The keys are set apart in the describe
 * tables of the source file, so a member added here reaches the request only once it is listed
 * there. Two bodies extend CreateBody and pass it a RequestType, the others extend BaseBody, and a
 * care-plan activity is a plain struct inside its plan. A date kept as a plain DateTime has to be
 * passed to the constructor, while an optional member may be left without a value.
 */
#pragma once

// Request bodies of the inpatient, bed, nursing and care-plan areas.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/base_bodies.h"
#include "core/base/record.h"
#include "core/directory/location.h"
#include "core/directory/service.h"
#include "core/base/date_time.h"

namespace his {

// An admission request, its edit or its cancellation: always kept for a resend when offline.
struct CreateBodyAdmissionQueue : CreateBody {
    HIS_BODY(CreateBodyAdmissionQueue, CreateBody)
    CreateBodyAdmissionQueue() : CreateBody(RequestType::admissionQueueCreate) {}

    std::optional<std::string> locationId;
    std::optional<std::string> patientId;
    std::optional<std::string> requestedBy;
    std::optional<DateTime> requestedDate;
    std::optional<std::string> priority;
    std::optional<std::string> baseType;
    std::optional<std::string> note;
    std::optional<std::string> accompanyingDiagnosisIcd10;
    std::optional<std::string> primaryDiagnosisIcd10;
    std::optional<std::string> diagnosisOfComplicationsIcd10;
    std::optional<DateTime> admissionDate;
    std::optional<std::string> status;
    std::optional<std::string> fromLocationId;
    std::optional<std::string> organizationId;
    std::optional<std::string> cancelledReason;
    std::optional<std::string> emergencyCaseId;
    // Plain strings and not optionals: left alone, each of the three is an empty text, so unset
    // and empty cannot be told apart.
    std::string threeA;
    std::string threeB;
    std::string threeV;
};

// A change of one bed's status or tag: always kept for a resend when offline.
struct UpdateBodyBed : CreateBody {
    HIS_BODY(UpdateBodyBed, CreateBody)
    UpdateBodyBed() : CreateBody(RequestType::bedUpdate) {}
    std::optional<std::string> status;
    std::optional<std::string> bedTagid;
};

// The extension of an admitted stay's planned discharge date.
struct CreateBodyAdmission : BaseBody {
    HIS_BODY(CreateBodyAdmission, BaseBody)
    explicit CreateBodyAdmission(DateTime dischargeDate) : dischargeDate(dischargeDate) {}
    // Has no default here: the caller must name the date, and the explicit constructor keeps a
    // DateTime from turning into a body unnoticed.
    DateTime dischargeDate;
    std::optional<std::string> requestedBy;
};

// Ties an admission, a patient and a bed together for a span of time. Both ends are constructor
// arguments of the same type, start first, so swapped arguments would still compile.
struct CreateBodyBedPatientAssignmentMap : BaseBody {
    HIS_BODY(CreateBodyBedPatientAssignmentMap, BaseBody)
    CreateBodyBedPatientAssignmentMap(DateTime startDatetime, DateTime endDateTime)
        : startDatetime(startDatetime), endDateTime(endDateTime) {}
    std::optional<std::string> admissionId;
    std::optional<std::string> patientId;
    std::optional<std::string> bedId;
    std::optional<std::string> encounterId;
    DateTime startDatetime;
    DateTime endDateTime;
    std::optional<std::string> locationId;
    std::optional<std::string> status;
};

// A move of an admission to another location. Only the transfer date is required at construction;
// the table writes the values in the order of the members.
struct CreateBodyTransferLocation : BaseBody {
    HIS_BODY(CreateBodyTransferLocation, BaseBody)
    explicit CreateBodyTransferLocation(DateTime transferDate) : transferDate(transferDate) {}
    std::optional<std::string> admissionId;
    std::optional<std::string> priority;
    std::optional<std::string> toLocationId;
    DateTime transferDate;
    std::optional<std::string> reason;
    std::optional<std::string> fromBaseType;
    std::optional<std::string> toBaseType;
    std::optional<std::string> diagnoseId;
};

struct CreateBodyTransferLocationApprove : BaseBody {
    HIS_BODY(CreateBodyTransferLocationApprove, BaseBody)
    std::optional<std::string> transferRequestId;
    std::optional<std::string> admissionId;
    std::optional<std::string> locationId;
};

// Names a single bed, an admission and the time of the move; there is no member for a second bed.
struct CreateBodyBedTransfer : BaseBody {
    HIS_BODY(CreateBodyBedTransfer, BaseBody)
    explicit CreateBodyBedTransfer(DateTime transferDateTime) : transferDateTime(transferDateTime) {}
    std::optional<std::string> bedId;
    std::optional<std::string> admissionId;
    DateTime transferDateTime;
};

struct CreateBodyPatientDischarge : BaseBody {
    HIS_BODY(CreateBodyPatientDischarge, BaseBody)
    std::optional<std::string> admissionId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> notes;
};

// The same texts as the discharge, in another order.
struct CreateBodyCancelDischarge : BaseBody {
    HIS_BODY(CreateBodyCancelDischarge, BaseBody)
    std::optional<std::string> admissionId;
    std::optional<std::string> notes;
    std::optional<std::string> practitionerId;
};

// One figure of a bed dashboard; missing dates go as "".
struct CreateBodyBedDashboard : BaseBody {
    HIS_BODY(CreateBodyBedDashboard, BaseBody)
    std::optional<DateTime> startDate;
    std::optional<DateTime> endDate;
    std::optional<std::string> baseType;
    std::optional<std::string> locationId;
    std::optional<std::string> status;
};

// One activity of a care plan. The chosen service and location records are shown by the form
// and never written.
struct CreateCarePlanActivity {
    HIS_TABLE(CreateCarePlanActivity, void)
    Json toJson() const;
    // A new activity already holds the frequency QD and a repeat count of 1, so these two values
    // are used unless the caller changes them; assign nullopt to clear one.
    std::optional<std::string> frequency = "QD";
    std::optional<std::int64_t> repeatCount = 1;
    std::optional<DateTime> startDate;
    std::optional<std::string> locationId;
    std::optional<Service> service;
    std::optional<Location> location;
};

// The constructor takes its values in another order than the members have, with activities first.
// Four optional strings follow one another there (description, episodeType, patientId,
// practitionerId), so swapped arguments would still compile. Values it does not take, such as
// endDate and packageId, are assigned afterwards.
struct CreateBodyCarePlan : BaseBody {
    HIS_BODY(CreateBodyCarePlan, BaseBody)
    CreateBodyCarePlan(std::vector<std::pair<std::string, CreateCarePlanActivity>> activities,
                       std::optional<std::string> description, std::optional<std::string> episodeType,
                       std::optional<std::string> patientId, std::optional<std::string> practitionerId,
                       DateTime startDate, std::optional<std::string> title)
        : practitionerId(std::move(practitionerId)), description(std::move(description)), startDate(startDate),
          patientId(std::move(patientId)), title(std::move(title)), activities(std::move(activities)),
          episodeType(std::move(episodeType)) {}

    std::optional<std::string> practitionerId;
    std::optional<std::string> description;
    DateTime startDate;
    std::optional<DateTime> endDate;
    std::optional<std::string> baseType;
    std::optional<std::string> episodeId;
    std::optional<std::string> patientId;
    std::optional<std::string> title;
    // Keyed by service id, in the order the form added them.
    std::vector<std::pair<std::string, CreateCarePlanActivity>> activities;
    // An optional around a vector, so no list and an empty list are different states.
    std::optional<std::vector<std::string>> patientIds;
    std::optional<std::string> packageId;
    std::optional<std::string> episodeType;
};

// The plans of one nursing problem.
struct CreateBodyNursingPlan : BaseBody {
    HIS_BODY(CreateBodyNursingPlan, BaseBody)
    struct Entry {
        std::optional<std::string> plan;
        // Bare texts; the table wraps each one in an object on writing.
        std::vector<std::string> evaluationList;
    };
    std::optional<std::string> problemNumber;
    std::vector<Entry> problemPlan;
    // Given once for the body and copied into every plan on writing.
    std::optional<std::string> locationId;
};

struct CreateBodyNursingOvertime : BaseBody {
    HIS_BODY(CreateBodyNursingOvertime, BaseBody)
    CreateBodyNursingOvertime(DateTime startTime, DateTime endTime) : startTime(startTime), endTime(endTime) {}
    std::optional<std::string> practitionerId;
    std::optional<std::string> organizationId;
    std::optional<std::string> description;
    DateTime startTime;
    DateTime endTime;
};

// Unlike in the overtime body, every value is optional, times included, so a roster entry can be
// built empty and filled in steps.
struct CreateBodyDutyRoster : BaseBody {
    HIS_BODY(CreateBodyDutyRoster, BaseBody)
    std::optional<std::string> practitionerId;
    std::optional<std::string> organizationId;
    std::optional<DateTime> startTime;
    std::optional<DateTime> endTime;
    std::optional<std::string> dutyTypeId;
    std::optional<std::string> status;
    std::optional<DateTime> breakTime;
    // Has three states: not given, true and false.
    std::optional<bool> acceptOverTime;
};

} // namespace his
