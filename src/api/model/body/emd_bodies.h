#pragma once

// Bodies sent to the state health-insurance relay. Only written.

#include <cstdint>
#include <optional>
#include <string>

#include "api/model/response/patient.h"
#include "utils/date_time.h"

namespace his {

// 1 below 6 years of age, else 2; a patient without an age duration counts as 20 years.
std::int64_t emdAgeType(const Patient& patient);

// Start of an insured inpatient service.
struct CreateBodyEmdService : BaseBody {
    explicit CreateBodyEmdService(Patient patient) : patient(std::move(patient)) {}
    std::optional<std::string> patientFingerprint;
    std::optional<Json> secondRegno;
    std::optional<DateTime> startDate, endDate;  // the moment of writing when unset
    std::optional<Json> hicsServiceId;          // a number
    std::optional<Json> parentServiceNumber, doctorServiceNumber, sent13RequestNo;
    std::optional<std::int64_t> departNo;       // 2 when unset
    std::optional<std::string> departName;      // "Амбулатори" when unset
    std::optional<std::int64_t> freeTypeId;     // 0 when unset
    std::optional<std::string> historyCode;
    std::optional<Json> startCode, xypResponse;
    std::optional<std::string> id;              // the visit id
    Patient patient;
    std::optional<std::string> doctorRegNo;
    Json toJson() const override;
};

// The diagnosis part of a completion.
struct CreateBodyDiagnosis {
    std::optional<Json> icdGroup;  // a number
    std::optional<std::string> icdCode, icdCodeName, icdAddCode, icd9Code, drgCode, description;
    Json toJson() const;
};

// Completion of the insurance process of a visit.
struct CreateBodyEmdInsuranceComplete : BaseBody {
    CreateBodyEmdInsuranceComplete(DateTime startDate, DateTime endDate, CreateBodyDiagnosis diagnosis)
        : startDate(startDate), endDate(endDate), diagnosis(std::move(diagnosis)) {}
    std::optional<std::string> episodeId, visitId, patientId, locationId, practitionerId;
    DateTime startDate, endDate;
    std::optional<std::int64_t> hicsServiceId, freeTypeId, ageType;
    std::int64_t paymentType = 0;
    std::optional<std::int64_t> fromServiceId, toServiceId;
    std::optional<std::string> approvalDesc;
    CreateBodyDiagnosis diagnosis;
    Json toJson() const override;
};

// Request for a referral approval.
struct CreateBodyEmdZaalt : BaseBody {
    std::optional<std::string> patientRegno, patientFirstname, patientLastname;
    std::optional<Json> fromServiceId, toServiceId;  // numbers
    std::optional<std::string> approvalDesc, doctorRegno, visitId;
    Json toJson() const override;
};

// Cancellation of an insured service.
struct CreateBodyEmdServiceCancel : BaseBody {
    explicit CreateBodyEmdServiceCancel(DateTime canceledDate) : canceledDate(canceledDate) {}
    std::optional<std::string> serviceNumber, reason;
    DateTime canceledDate;
    std::optional<std::string> regNo, visitId;
    std::optional<bool> isBudgetExceed;  // 1 when true, 2 otherwise
    Json toJson() const override;
};

// Question for the DRG cost split.
struct CreateBodyHicsCost : BaseBody {
    std::optional<std::string> serviceId, drgCode, icdCode;
    Json toJson() const override;
};

// An episode sent to the insurance service.
struct CreateBodyEmdSendEpisode : BaseBody {
    std::optional<std::string> episodeId;
    std::string invoiceId;
    std::optional<std::string> salesName;
    Json toJson() const override;
};

} // namespace his
