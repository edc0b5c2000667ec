#pragma once

// Records of the health-record exchange: the record store's query answer, the hospitals of the
// exchange network and the batch jobs that copy a patient's records from one of them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"
#include "core/base/wire_enum.h"
#include "core/patient/patient.h"
#include "core/net/response_helper.h"

namespace his {

// One page of the record store's query answer; the documents are kept as they came.
struct FhirQueryResponse : BaseBody {
    HIS_RECORD(FhirQueryResponse, BaseBody)
    std::optional<std::int64_t> page, count, totalRecords, totalPages;
    std::vector<Json> data;  // empty when absent
};

// A hospital of the exchange network. Its client secret and API key are read and carried in
// memory only: never written, logged or shown.
struct FhirHospital : BaseBody {
    HIS_RECORD(FhirHospital, BaseBody)
    std::optional<std::string> id, name, code, logo, address, phone, email, fhirLink, authType, clientId,
        clientSecret, apiKey;
    std::optional<bool> active;
};

enum class FhirBatchStatus { Unknown, Pending, InProgress, Completed, Failed };
HIS_WIRE_ENUM(FhirBatchStatus, {FhirBatchStatus::Pending, "PENDING"}, {FhirBatchStatus::InProgress, "IN_PROGRESS"},
              {FhirBatchStatus::Completed, "COMPLETED"}, {FhirBatchStatus::Failed, "FAILED"});

// A batch job of the record store: dates in local time (text that is no date gives none); the
// source hospital is read from "hospitalInfo" and written as "hospital".
struct FhirBatch : BaseBody {
    HIS_RECORD(FhirBatch, BaseBody)
    std::optional<std::string> id, patientId, hospitalId, hospitalFhirUrl, status;
    std::optional<DateTime> createdAt, updatedAt;
    std::optional<std::string> patientRd;
    std::optional<Patient> patient;
    std::optional<FhirHospital> hospitalInfo;

    FhirBatchStatus batchStatus() const { return fromWire<FhirBatchStatus>(status.value_or("")); }
};

// The id of the first resource of a FHIR search Bundle ("entry"[0]."resource"."id"); nothing
// for a failed call, a reply that is not a Bundle, or a Bundle without entries.
std::optional<std::string> fhirFirstResourceId(const ResponseHelper<>& reply);

// The error of a reply that is a FHIR OperationOutcome: the "diagnostics" (else the
// "details"."text") of its error and fatal issues, joined by "; "; nothing for any other reply
// and for an outcome that names no error.
std::optional<std::string> fhirOutcomeMessage(const ResponseMeta& reply);
// The message a failed reply shows: its OperationOutcome's, else the server's own.
std::optional<std::string> fhirErrorMessage(const ResponseMeta& reply);

} // namespace his
