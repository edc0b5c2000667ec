#pragma once

// Records of the inpatient and bed areas. The stays, requests and beds keep the server's map whole
// and give it back as it came; the rest are kept whole until the inpatient screens build them
// field by field.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/json_record.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/directory/reference_records.h"
#include "core/directory/service.h"
#include "core/orders/code_entries.h"
#include "core/patient/patient.h"
#include "core/pharmacy/pharmacy_records.h"

namespace his {

// One admission request of the admission queue: "status" is "REQUESTED", "APPROVED", "CANCELLED"
// or "COMPLETED". Kept whole: the writer gives the server's map back with "primaryDiagnosis" in
// its place.
struct AdmissionQueue : BaseTableVoid {
    HIS_RECORD(AdmissionQueue, BaseTableVoid)
    Json raw = Json::object();
    std::optional<std::string> organizationId;
    std::optional<std::string> patientId;
    std::optional<std::string> status;
    std::optional<std::string> requestedBy;      // the requesting practitioner's id
    std::optional<DateTime> requestedDate;       // local time
    std::optional<std::string> priority;
    std::optional<std::string> type;
    std::optional<std::string> note;
    std::optional<std::string> accompanyingDiagnosisIcd10;
    std::optional<std::string> primaryDiagnosisIcd10;  // the ICD-10 code
    std::optional<std::string> diagnosisOfComplicationsIcd10;
    std::optional<Patient> patient;
    std::optional<Practitioner> practitioner;
    std::optional<Location> location;            // the requested ward
    std::optional<DateTime> admissionDate;       // local time
    std::optional<Practitioner> requested;       // the requester
    std::optional<std::string> fromLocationId;
    std::optional<Location> fromLocation;
    std::optional<std::string> organizationName;
    std::optional<Organization> organization;
    std::optional<std::string> cancelledReason;
    std::string threeA, threeB, threeV;          // "" when absent
    // The ICD-10 record of that code: read from "primaryDiagnosis", set by the inpatient join.
    std::optional<ICD10> primaryDiagnosis;
};

// One medication administration: a planned or recorded use of one prescription line; "status" is
// "GIVEN", "ACTIVE", "REFUSED" or "SKIPPED". Kept whole: the writer gives the server's map back
// with "prescriptionDetail" in its place.
struct ProductUsage : BaseTableVoid {
    HIS_RECORD(ProductUsage, BaseTableVoid)
    Json raw = Json::object();
    std::optional<std::string> admissionId;
    std::optional<std::string> patientId;
    std::optional<std::string> locationId;
    std::optional<std::string> prescriptionDetailId;
    std::optional<DateTime> plannedDate;  // in the zone of the text
    std::optional<std::string> serviceId;
    std::optional<std::string> usedBy;  // who gave the dose
    std::optional<DateTime> usedDate;   // in the zone of the text
    std::optional<std::string> usedBodySite;
    std::optional<bool> isDisposed;
    std::optional<std::string> witness;
    std::optional<bool> sideEffect;
    std::optional<std::string> status;
    std::optional<std::string> visitId;
    std::optional<std::string> orderDetailId;
    std::optional<std::string> note;
    std::optional<Patient> patient;
    std::optional<Service> service;
    // The prescription line: read from "prescriptionDetail", set by the inpatient join.
    std::optional<PrescriptionDetails> prescriptionDetail;
};

HIS_JSON_STAND_IN(BedTag)

// The kind of a bed.
struct BedType : BaseTableVoid {
    HIS_RECORD(BedType, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> displayName;
    std::optional<std::string> description;
};

// A bed; "status" is "AVAILABLE", "OCCUPIED", "MAINTENANCE", "CLEANING" or "RESERVED". Kept whole.
struct Bed : BaseTableVoid {
    HIS_RECORD(Bed, BaseTableVoid)
    Json raw = Json::object();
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
    std::optional<std::string> status;
    std::optional<std::string> baseType;  // "IPD", "EMERGENCY" or "ICU"
    std::optional<Location> location;
    std::optional<Location> room;
    std::optional<Location> ward;
};

// One event of a stay's log.
struct AdmissionDetail : BaseTableVoid {
    HIS_RECORD(AdmissionDetail, BaseTableVoid)
    std::optional<std::string> admissionId;
    std::optional<DateTime> eventTime;  // in the zone of the text
    std::optional<std::string> eventType;
    std::optional<std::string> notes;
    std::optional<std::string> practitionerId;
    std::optional<std::string> bedId;
};

// One inpatient or intensive-care stay; "status" is "ADMITTED", "CANCELLED", "DISCHARGED" or
// "TRANSFERRED". Kept whole.
struct Admission : BaseTableVoid {
    HIS_RECORD(Admission, BaseTableVoid)
    Json raw = Json::object();
    std::optional<std::string> patientId;
    std::optional<DateTime> admissionDate;  // local time
    std::optional<DateTime> dischargeDate;  // local time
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
    std::optional<std::int64_t> dayOfStay;  // a whole number, as text or number
    std::optional<std::string> locationId;
    std::optional<std::string> fromLocationId;
    std::optional<Location> fromLocation;
    std::optional<std::string> specialityId;
    std::optional<std::string> bookingId;
    std::optional<std::string> wardId;
    std::optional<std::string> bedPatientAssignmentMapId;
    std::optional<Specialty> speciality;
    std::optional<Location> ward;

    // "yyyy-MM-dd" of the admission, a blank, the patient's full name, "~", "yyyy-MM-dd" of the
    // discharge, " - ", the location's name; each missing part empty.
    std::string getTitle() const;
};

HIS_JSON_STAND_IN(IpdTransfer)
HIS_JSON_STAND_IN(TransferRequest)
HIS_JSON_STAND_IN(ProductDispense)
// {"patients", "discharged", "totalAdmissions", "totalTransfer", "availableBeds"}
HIS_JSON_STAND_IN(IpdDashboardCounts)
HIS_JSON_STAND_IN(BedPatient)
// {"count", "status"}
HIS_JSON_STAND_IN(BedCount)
// A bed booking.
HIS_JSON_STAND_IN(BedPatientAssignmentMap)
// The position of a bed in a location.
HIS_JSON_STAND_IN(BedLocationMapModel)

} // namespace his
