#pragma once

// Records of the inpatient and bed areas. Kept whole until the inpatient screens build them field
// by field; what the repositories' joins need is typed.

#include <optional>
#include <string>

#include "core/base/json_record.h"
#include "core/orders/code_entries.h"
#include "core/pharmacy/pharmacy_records.h"

namespace his {

// One admission request of the admission queue.
struct AdmissionQueue : JsonRecordBase {
    static constexpr const char* kRecordName = "AdmissionQueue";
    std::optional<std::string> id;
    std::optional<std::string> primaryDiagnosisIcd10;  // the ICD-10 code
    // The ICD-10 record of that code: read from "primaryDiagnosis", set by the inpatient join.
    std::optional<ICD10> primaryDiagnosis;

    static AdmissionQueue fromJson(const Json& json);
    // The kept map with "primaryDiagnosis" in its place: the record's map, or null.
    Json toJson() const override;
};

// One medication administration: a planned or recorded use of one prescription line.
struct ProductUsage : JsonRecordBase {
    static constexpr const char* kRecordName = "ProductUsage";
    std::optional<std::string> id;
    std::optional<std::string> prescriptionDetailId;
    // The prescription line: read from "prescriptionDetail", set by the inpatient join.
    std::optional<PrescriptionDetails> prescriptionDetail;

    static ProductUsage fromJson(const Json& json);
    // The kept map with "prescriptionDetail" in its place: the line's map, or null.
    Json toJson() const override;
};

HIS_JSON_STAND_IN(Admission)
HIS_JSON_STAND_IN(IpdTransfer)
HIS_JSON_STAND_IN(TransferRequest)
HIS_JSON_STAND_IN(ProductDispense)
// {"patients", "discharged", "totalAdmissions", "totalTransfer", "availableBeds"}
HIS_JSON_STAND_IN(IpdDashboardCounts)
HIS_JSON_STAND_IN(Bed)
HIS_JSON_STAND_IN(BedTag)
HIS_JSON_STAND_IN(BedPatient)
// {"count", "status"}
HIS_JSON_STAND_IN(BedCount)
// A bed booking.
HIS_JSON_STAND_IN(BedPatientAssignmentMap)
// The position of a bed in a location.
HIS_JSON_STAND_IN(BedLocationMapModel)

} // namespace his
