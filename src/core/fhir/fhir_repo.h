#pragma once

// The health-record exchange: the hospital server's record store of FHIR resources copied from
// other hospitals, the network's hospital list, batch jobs that copy a patient's records, and the
// servers of the other hospitals themselves (patient lookup, free slots).

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct CreateBodyBatchJob;
struct FhirHospital;
struct FhirQueryResponse;
struct FhirSlot;

// The base of the local record store in query(): the configured server.
inline constexpr const char* kFhirLocalStore = "BASE_URL";
// The environment key that names the identifier system of national register numbers.
inline constexpr const char* kFhirNationalIdSystemKey = "FHIR_NATIONAL_ID_SYSTEM";

class FhirRepoImpl : public BaseRepo {
public:
    static FhirRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;

    // Page 0 of a collection of the record store at `base` (kFhirLocalStore, or another
    // hospital's address); withAuth off leaves out the "Authorization" header.
    One<FhirQueryResponse> query(std::string base, std::string collection, Json query, int count = 10,
                                         bool withAuth = true);
    // The active slots of a schedule at another hospital (its address without "/fhir"), in page
    // order; empty when the call failed. A slot document that does not read is left out.
    QCoro::Task<std::vector<FhirSlot>> findSlotsSchedules(std::string hospitalBase,
                                                                  std::string scheduleReference);
    // The stored resources of one type, of one patient or (without a patient id) all; empty on
    // failure.
    QCoro::Task<std::vector<Json>> search(std::string resourceType,
                                                  std::optional<std::string> patientId = std::nullopt);
    // The patient search Bundle at a hospital's FHIR address, not read (fhirFirstResourceId).
    One<NoResult> getPatientByNationalityId(std::string fhirBase, std::string nationalId);
    // The hospitals of the exchange network; empty on failure.
    QCoro::Task<std::vector<FhirHospital>> getHospitals();
    // Starts the copy of a patient's records from another hospital.
    static constexpr Sends<Call<NoResult>(const CreateBodyBatchJob&)> createBatchJob{
        "POST", "BASE_URL/report/batch-job"};
};

} // namespace his
