#pragma once

// Records of the inpatient and bed areas: stays, their log, admission and transfer requests,
// executed transfers, beds with their types, tags, occupants and bookings, and the doses and
// products given to inpatients.
//
// Two ways of reading the audit keys: the shared one of BaseTableVoid (admission requests, doses,
// dispenses: every key optional, dates turned into local time) and the record's own (the rest:
// "id" text and "voided" boolean required, the dates lenient). Lenient dates: absent, empty or
// unparsable text gives none. Each record's comment says which dates turn into local time; the
// others keep the zone of their text. Dates are written as the ISO-8601 text of the value held.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/json_record.h"
#include "core/base/optional_text.h"
#include "core/base/record.h"
#include "core/base/wire_enum.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/directory/service.h"
#include "core/inpatient/allergy.h"
#include "core/orders/code_entries.h"
#include "core/patient/patient.h"
#include "core/pharmacy/pharmacy_records.h"

namespace his {

// The statuses of a bed on the wire; records keep the text as it came.
enum class BedStatus { Unknown, Available, Occupied, Maintenance, Cleaning, Reserved };
HIS_WIRE_ENUM(BedStatus, {BedStatus::Available, "AVAILABLE"}, {BedStatus::Occupied, "OCCUPIED"},
              {BedStatus::Maintenance, "MAINTENANCE"}, {BedStatus::Cleaning, "CLEANING"},
              {BedStatus::Reserved, "RESERVED"});

// The kind of a bed board.
enum class BedListType { Ipd, Emergency, Icu };
// "BedListType.ipd", "BedListType.emergency", "BedListType.icu".
std::string bedListTypeText(BedListType type);
// The name in upper case, as beds and wards carry it in "baseType": "IPD", "EMERGENCY", "ICU".
std::string bedListBaseType(BedListType type);

// The kind of a bed. Own reading; dates as parsed.
struct BedType : BaseTableVoid {
    HIS_RECORD(BedType, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> displayName;
    std::optional<std::string> description;
};

// A bed's tag. Own reading; dates as parsed.
struct BedTag : BaseTableVoid {
    HIS_RECORD(BedTag, BaseTableVoid)
    std::optional<std::string> name;
};

// A bed. Own reading; dates as parsed. Writes "bedPatientAssignmentMap" as null and the derived
// "fullBed" last.
struct Bed : BaseTableVoid {
    HIS_RECORD(Bed, BaseTableVoid)
    std::optional<std::string> locationId;  // the room
    std::optional<std::string> bedTypeId;
    std::optional<std::string> wardId;
    std::optional<std::string> bedTagId;
    std::optional<BedType> bedType;
    std::optional<Service> service;
    std::optional<std::string> code;  // shown on the boards
    std::optional<std::int64_t> locationRow;
    std::optional<std::int64_t> locationColumn;
    std::optional<BedTag> bedTag;
    std::optional<std::string> status;    // a BedStatus word
    std::optional<std::string> baseType;  // "IPD", "EMERGENCY" or "ICU"
    std::optional<Location> location;
    std::optional<Location> room;
    std::optional<Location> ward;

    BedStatus bedStatus() const { return fromWire<BedStatus>(status); }
    // The bed type's name, a blank, the code; a missing part is empty.
    std::string fullBed() const;
};

// One event of a stay's log. Own reading; dates as parsed.
struct AdmissionDetail : BaseTableVoid {
    HIS_RECORD(AdmissionDetail, BaseTableVoid)
    std::optional<std::string> admissionId;
    std::optional<DateTime> eventTime;
    std::optional<std::string> eventType;
    std::optional<std::string> notes;
    std::optional<std::string> practitionerId;
    std::optional<std::string> bedId;
};

// One admission request of the admission queue: "status" is "REQUESTED", "APPROVED", "CANCELLED"
// or "COMPLETED". Shared reading; requestedDate and admissionDate turn into local time. Writes the
// derived "primaryDiagnosisLabel" after "primaryDiagnosis".
struct AdmissionQueue : BaseTableVoid {
    HIS_RECORD(AdmissionQueue, BaseTableVoid)
    std::optional<std::string> organizationId;
    std::optional<std::string> patientId;
    std::optional<std::string> status;
    std::optional<std::string> requestedBy;  // the requesting practitioner's id
    std::optional<DateTime> requestedDate;
    std::optional<std::string> priority;
    std::optional<std::string> type;
    std::optional<std::string> note;
    std::optional<std::string> accompanyingDiagnosisIcd10;
    std::optional<std::string> primaryDiagnosisIcd10;  // the ICD-10 code
    std::optional<std::string> diagnosisOfComplicationsIcd10;
    std::optional<Patient> patient;
    std::optional<Practitioner> practitioner;
    std::optional<Location> location;  // the requested ward
    std::optional<DateTime> admissionDate;
    std::optional<Practitioner> requested;  // the requester
    std::optional<std::string> fromLocationId;
    std::optional<Location> fromLocation;
    std::optional<std::string> organizationName;
    std::optional<Organization> organization;
    std::optional<std::string> cancelledReason;
    std::string threeA, threeB, threeV;  // "" when absent
    // The ICD-10 record of that code: read from "primaryDiagnosis", set by the inpatient join.
    std::optional<ICD10> primaryDiagnosis;

    // The diagnosis as code and name (ICD10::getIcd10WithCode); none without the record.
    std::optional<std::string> primaryDiagnosisLabel() const;
};

// One inpatient or intensive-care stay; "status" is "ADMITTED", "CANCELLED", "DISCHARGED" or
// "TRANSFERRED". Own reading; every date turns into local time. Writes the derived "bedFull",
// "fullBed" and "date", and the allergies and red flags the admitted list fills.
struct Admission : BaseTableVoid {
    HIS_RECORD(Admission, BaseTableVoid)
    std::optional<std::string> patientId;
    std::optional<DateTime> admissionDate;
    std::optional<DateTime> dischargeDate;
    std::optional<std::string> reasonForAdmission;
    std::optional<std::string> status;
    std::optional<std::string> admittingPractitionerId;
    std::optional<std::string> bedId;
    std::vector<AdmissionDetail> details;  // empty when absent
    std::optional<Patient> patient;
    std::optional<std::string> baseType;  // "IPD" or "ICU"
    std::optional<Practitioner> practitioner;
    std::optional<Bed> bed;
    std::optional<std::string> emrNo;
    std::optional<std::string> admissionQueueId;
    std::optional<AdmissionQueue> admissionQueue;
    std::optional<std::string> orderDetailId;
    std::optional<std::string> emergencyCaseId;
    std::optional<std::string> serviceId;
    std::optional<Service> service;
    std::optional<Location> location;
    std::optional<std::string> visitId;
    std::optional<std::int64_t> dayOfStay;  // a whole number, from any value's text form
    std::optional<std::string> locationId;
    std::optional<std::string> fromLocationId;
    std::optional<Location> fromLocation;
    std::optional<std::string> specialityId;
    std::optional<std::string> bookingId;
    std::optional<std::string> wardId;
    std::optional<std::string> bedPatientAssignmentMapId;
    std::optional<Specialty> speciality;
    std::optional<Location> ward;
    // Never read: set from the patient's latest clinical-template results. None until set.
    std::optional<std::vector<Allergy>> allergies;
    std::optional<std::vector<std::string>> redFlags;

    // The bed type's name, " - ", the bed's code; a missing bed or part is empty.
    std::string fullBed() const;
    // "yyyy-MM-dd" of the admission, " ~ ", "yyyy-MM-dd" of the discharge; a missing date is empty.
    std::string date() const;
    // "yyyy-MM-dd" of the admission, a blank, the patient's full name, "~", "yyyy-MM-dd" of the
    // discharge, " - ", the location's name; each missing part empty.
    std::string getTitle() const;
    // The request's three insurance texts: "3а: " A, "\n 3б: " B, "\n 3в: " V; a value is empty
    // without a request.
    std::string get3abv() const;
};

// A request to move an admitted patient to another ward or doctor ("transferType"
// "PRACTITIONER"). Own reading; transferDateTime turns into local time, the audit dates stay as
// parsed. A "diagnoseId" is checked to be text and not kept.
struct TransferRequest : BaseTableVoid {
    HIS_RECORD(TransferRequest, BaseTableVoid)
    std::optional<std::string> patientId;
    std::optional<std::string> toBedId;
    std::optional<std::string> fromBedId;
    std::optional<std::string> fromPractitionerId;
    std::optional<std::string> toPractitionerId;
    std::optional<DateTime> transferDateTime;
    std::optional<std::string> transferType;
    std::optional<std::string> requestedBy;
    std::optional<std::string> approvedBy;
    std::optional<std::string> fromLocationId;
    std::optional<std::string> toLocationId;
    std::optional<std::string> admissionId;
    std::optional<std::string> reason;
    std::optional<std::string> status;  // "REQUESTED", then "APPROVED"
    std::optional<std::string> fromBaseType;
    std::optional<std::string> toBaseType;
    std::optional<std::string> priority;
    Shared<Patient> patient;
    Shared<Practitioner> fromPractitioner;
    Shared<Location> fromLocation;
    Shared<Location> toLocation;
};

// An executed transfer, the reply of every transfer endpoint. Own reading; transferDate and
// transferDateTime turn into local time, the audit dates stay as parsed.
struct IpdTransfer : BaseTableVoid {
    HIS_RECORD(IpdTransfer, BaseTableVoid)
    std::optional<std::string> fromAdmissionId;
    std::optional<std::string> toAdmissionId;
    std::optional<std::string> toBedId;
    std::optional<std::string> fromBedId;
    std::optional<std::string> fromPractitionerId;
    std::optional<std::string> toPractitionerId;
    std::optional<DateTime> transferDate;
    std::optional<std::string> reason;
    std::optional<std::string> status;
    std::optional<std::string> requestedBy;
    std::optional<Json> approvedBy;  // any value, written back unchanged
    std::optional<std::string> fromLocationId;
    std::optional<std::string> toLocationId;
    std::optional<std::string> transferType;
    std::optional<std::string> diagnosisCode;
    std::optional<Json> dayOfStay;  // a number, whole or real, as sent
    std::optional<std::string> priority;
    std::optional<Admission> toAdmission;
    std::optional<Admission> fromAdmission;
    std::optional<std::string> patientId;
    Shared<Patient> patient;
    std::optional<DateTime> transferDateTime;
    Shared<Location> fromLocation;
    Shared<Location> toLocation;
    Shared<Practitioner> requested;
    Shared<Practitioner> fromPractitioner;
};

// The number of beds in one status; no audit key is read or written.
struct BedCount {
    HIS_RECORD_ROOT(BedCount)
    std::optional<std::int64_t> count;
    std::optional<std::string> status;
};

// The occupancy of a bed on the boards. Own reading; dates as parsed.
struct BedPatientClass : BaseTableVoid {
    HIS_RECORD(BedPatientClass, BaseTableVoid)
    std::optional<std::string> admissionId;
    std::optional<Admission> admission;
    std::optional<std::string> locationId;
    std::optional<std::string> patientId;
    Shared<Patient> patient;
    std::optional<std::string> bedId;
    std::optional<Json> encounterId;  // any value, written back unchanged
    std::optional<DateTime> startDatetime;
    std::optional<DateTime> endDateTime;
    std::optional<std::string> status;
};

// A bed as the boards list it, with its occupant. Own reading; dates as parsed. The occupancy is
// kept only when the bed is "OCCUPIED"; the grid position is 0 when absent.
struct BedPatient : BaseTableVoid {
    HIS_RECORD(BedPatient, BaseTableVoid)
    OptionalText locationId;
    OptionalText bedTypeId;
    std::optional<BedType> bedType;
    OptionalText code;
    std::int64_t locationRow = 0;
    std::int64_t locationColumn = 0;
    std::optional<std::string> status;  // a BedStatus word
    OptionalText bedTagId;
    std::optional<BedPatientClass> bedPatient;
    std::optional<BedTag> bedTag;
    OptionalText patientId;
    Shared<Patient> patient;
    Shared<Location> location;

    BedStatus bedStatus() const { return fromWire<BedStatus>(status); }
};

// A booking or assignment of a bed to a stay: "status" is "PENDING", "CANCELLED" or "OCCUPIED".
// Own reading; startDatetime and endDateTime turn into local time, the audit dates stay as parsed.
struct BedPatientAssignmentMap : BaseTableVoid {
    HIS_RECORD(BedPatientAssignmentMap, BaseTableVoid)
    std::optional<std::string> admissionId;
    std::optional<Admission> admission;
    std::optional<std::string> patientId;
    Shared<Patient> patient;
    std::optional<std::string> bedId;
    std::optional<Bed> bed;
    std::optional<std::string> encounterId;
    std::optional<DateTime> startDatetime;
    std::optional<DateTime> endDateTime;
    std::optional<std::string> locationId;
    std::optional<std::string> status;
    Shared<Location> location;
};

// One row of the booking calendar: a bed and its bookings. Built by the calendar, only written.
struct BedWithSlots {
    HIS_WRITTEN(BedWithSlots, void)
    Bed bed;
    std::vector<BedPatientAssignmentMap> bookings;  // "slots" (Qt keeps the word as a macro)
};

// One medication administration: a planned or recorded use of one prescription line; "status" is
// "GIVEN", "ACTIVE", "REFUSED" or "SKIPPED". Shared reading; plannedDate and usedDate as parsed.
struct ProductUsage : BaseTableVoid {
    HIS_RECORD(ProductUsage, BaseTableVoid)
    std::optional<std::string> admissionId;
    std::optional<std::string> patientId;
    std::optional<std::string> locationId;
    std::optional<std::string> prescriptionDetailId;
    std::optional<DateTime> plannedDate;
    std::optional<std::string> serviceId;
    std::optional<std::string> usedBy;  // who gave the dose
    std::optional<DateTime> usedDate;
    std::optional<std::string> usedBodySite;
    std::optional<bool> isDisposed;
    std::optional<std::string> witness;
    std::optional<bool> sideEffect;
    std::optional<std::string> status;
    std::optional<std::string> visitId;
    std::optional<std::string> orderDetailId;
    std::optional<std::string> note;
    // The prescription line: read from "prescriptionDetail", set by the inpatient join.
    std::optional<PrescriptionDetails> prescriptionDetail;
    std::optional<Patient> patient;
    std::optional<Service> service;
};

// One product handed out for an inpatient. Shared reading; dispensedDate as parsed.
struct ProductDispense : BaseTableVoid {
    HIS_RECORD(ProductDispense, BaseTableVoid)
    std::optional<std::string> admissionId;
    std::optional<std::string> serviceId;
    std::optional<DateTime> dispensedDate;
    std::optional<std::string> dispensedBy;
    std::optional<std::string> orderDetailId;
    std::optional<std::string> prescriptionId;
    std::optional<std::string> status;
};

// The inpatient dashboard's counters; each may be absent.
struct IpdDashboardCounts : BaseBody {
    HIS_RECORD_ROOT(IpdDashboardCounts)
    std::optional<std::int64_t> patients;
    std::optional<std::int64_t> discharged;
    std::optional<std::int64_t> totalAdmissions;
    std::optional<std::int64_t> totalTransfer;
    std::optional<std::int64_t> availableBeds;
};
// The position of a bed in a location. Own reading ("id" text and "voided" boolean required); the
// dates stay as parsed; the ids are numbers here.
struct BedLocationMapModel : BaseTableVoid {
    HIS_RECORD(BedLocationMapModel, BaseTableVoid)
    std::optional<std::int64_t> locationId;
    std::optional<std::int64_t> bedId;
    std::optional<Bed> bed;
    std::optional<std::int64_t> row;
    std::optional<std::int64_t> column;
};

} // namespace his
