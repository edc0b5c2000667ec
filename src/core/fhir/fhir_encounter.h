#pragma once

// Encounters, locations and health-care services of the record stores, with the parts they are
// made of. The participant and virtual-service parts serve appointments too.

#include <optional>
#include <string>
#include <vector>

#include "core/base/money.h"
#include "core/fhir/fhir_types.h"

namespace his {

// An identifier of "system" and "value" only.
struct PreAdmissionIdentifier : BaseBody {
    HIS_RECORD(PreAdmissionIdentifier, BaseBody)
    std::optional<std::string> system, value;
};

struct FhirAdmission : BaseBody {
    HIS_RECORD(FhirAdmission, BaseBody)
    std::optional<PreAdmissionIdentifier> preAdmissionIdentifier;
    std::optional<FhirReference> origin;
    std::optional<FhirCode> admitSource, reAdmission;
    std::optional<FhirReference> destination;
    std::optional<FhirCode> dischargeDisposition;
};

// The duration of an encounter, with the keys of a Quantity.
struct FhirLength : BaseBody {
    HIS_RECORD(FhirLength, BaseBody)
    std::optional<Json> value;  // a number as sent
    std::optional<std::string> comparator, unit, system, code;
};

struct FhirDiagnosis : BaseBody {
    HIS_RECORD(FhirDiagnosis, BaseBody)
    std::vector<FhirCodableReference> condition;
    std::vector<FhirCode> use;
};

struct FhirReason : BaseBody {
    HIS_RECORD(FhirReason, BaseBody)
    std::vector<FhirCode> use;
    std::vector<FhirCodableReference> value;
};

// A participant of an encounter or of an appointment.
struct FhirParticipant : BaseBody {
    HIS_RECORD(FhirParticipant, BaseBody)
    std::vector<FhirCode> type;
    std::optional<FhirPeriod> period;
    std::optional<FhirReference> actor;
    std::optional<bool> required;
    std::optional<std::string> status;
};

struct FhirVirtualService : BaseBody {
    HIS_RECORD(FhirVirtualService, BaseBody)
    std::optional<std::string> channelType, address, sessionKey;
};

struct Position : BaseBody {
    HIS_RECORD(Position, BaseBody)
    std::optional<Json> longitude, latitude, altitude;  // numbers as sent
};

// Two times of day, kept as texts as sent.
struct FhirAvailableTime : BaseBody {
    HIS_RECORD(FhirAvailableTime, BaseBody)
    std::optional<std::string> startTime, endTime;
};

// An opening-hours entry of a location; "availableTime" is one object.
struct HoursOfOperation : BaseBody {
    HIS_RECORD(HoursOfOperation, BaseBody)
    std::vector<std::string> daysOfWeek;
    std::optional<bool> allDay;
    std::optional<FhirAvailableTime> availableTime;
    std::vector<FhirAvailableTime> notAvailable;
    std::optional<std::string> availabilityExceptions;
};

// An availability entry of a health-care service: the keys of HoursOfOperation.
struct FhirAvailability : HoursOfOperation {
    HIS_RECORD(FhirAvailability, HoursOfOperation)
};

// A ContactPoint of a location or service: the keys of FhirBaseTelecom ("period" one text).
struct FhirContactPoint : FhirBaseTelecom {
    HIS_RECORD(FhirContactPoint, FhirBaseTelecom)
};

// A contact of a location or of a health-care service (not a patient's contact person).
struct FhirContact : BaseBody {
    HIS_RECORD(FhirContact, BaseBody)
    std::vector<FhirCode> purpose;
    std::optional<FhirContactPoint> contactPoint;  // one object
    std::optional<FhirReference> organization, individual;
};

// A location; also an entry of an encounter's "location" list, whose place is `location` (read,
// not written) and whose "period" is checked and dropped.
struct FhirLocation : FhirBase {
    HIS_RECORD(FhirLocation, FhirBase)
    std::optional<FhirCode> operationalStatus;
    std::optional<std::string> name;
    std::vector<std::string> alias;
    std::optional<std::string> description, mode;
    std::vector<FhirCode> type;
    std::vector<FhirContact> contact;
    std::optional<FhirAddress> address;
    std::optional<FhirCode> form;
    std::optional<Position> position;
    std::optional<FhirReference> managingOrganization, partOf;
    std::vector<FhirCode> characteristic;
    std::vector<HoursOfOperation> hoursOfOperation;
    std::vector<FhirVirtualService> virtualService;
    std::vector<FhirReference> endpoint;
    std::optional<std::string> resourceType;
    std::optional<FhirReference> location;
};

// An encounter. Its "class_" is checked as a coded value and dropped; no class key is written.
struct FhirEncounter : FhirBase {
    HIS_RECORD(FhirEncounter, FhirBase)
    std::vector<FhirCode> statusHistory, classHistory, type;
    std::vector<FhirCodableReference> serviceType;
    std::optional<FhirReference> subject;
    std::optional<FhirCode> subjectStatus;
    std::vector<FhirReference> episodeOfCare, basedOn, careTeam;
    std::optional<FhirReference> partOf, serviceProvider;
    std::vector<FhirParticipant> participant;
    std::vector<FhirReference> appointment;
    std::vector<FhirVirtualService> virtualService;
    std::optional<FhirPeriod> actualPeriod;
    std::optional<DateTime> plannedStartDate, plannedEndDate;
    std::optional<FhirLength> length;
    std::vector<FhirReason> reason;
    std::vector<FhirDiagnosis> diagnosis;
    std::vector<FhirReference> account;
    std::vector<FhirCode> dietPreference, specialArrangement, specialCourtesy;
    std::optional<FhirAdmission> admission;
    std::vector<FhirLocation> location;
    std::optional<std::string> resourceType;
};

struct Eligibility : BaseBody {
    HIS_RECORD(Eligibility, BaseBody)
    std::optional<FhirCode> code;
    std::optional<std::string> comment;
};

// A service another hospital offers, with the catalogue fields of this system. Its price is
// required: a number or numeric text, else the record does not read.
struct FhirHealthCareService : FhirBase {
    HIS_RECORD(FhirHealthCareService, FhirBase)
    std::optional<bool> active;
    std::optional<FhirReference> providedBy;
    std::optional<std::string> name, comment, extraDetails;
    std::vector<FhirCode> specialty;
    std::vector<FhirReference> location, offeredIn;
    std::vector<FhirCode> category, type;
    std::vector<FhirContact> contact;
    std::vector<FhirReference> coverageArea;
    std::vector<FhirCode> serviceProvisionCode;
    std::vector<Eligibility> eligibility;
    std::vector<FhirCode> program, characteristic, communication, referralMethod;
    std::optional<bool> appointmentRequired;
    std::vector<FhirAvailability> availability;
    std::vector<FhirReference> endpoint;
    std::optional<std::string> code, baseType;
    std::optional<Money> price;  // always present once read; written as a JSON real
    std::optional<bool> isVat, emd;
    std::optional<std::string> productType, resourceType;
};

} // namespace his
