#pragma once

// The patient registry's server area.

#include <optional>
#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct Patient;
struct ConsentFormBody;
struct CreateBodyPatient;
struct UpdateBodyPatient;
struct CreateBodyQuickCreate;
struct CreateBodyRegister;
struct RegisterResponse;
struct CreateBodyXyp;
struct MergeBody;
struct MergeRequest;
struct UpdateMergeRequest;
struct DeleteBody;
struct City;
struct Practitioner;

class PatientRepoImpl : public BaseRepo {
public:
    static PatientRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    // No result: callers read the reply body as "true"/"false". A number holding "/", "?", "#" or a
    // control character is not sent; the call fails as one with an unusable address.
    One<bool> checkPatientEMD(std::string nationalityId);
    // `queuedAs`: the offline queue's entry the registration replays (RequestHelper::queuedAs).
    One<Patient> createPatient(const CreateBodyPatient& body, std::optional<std::string> queuedAs = std::nullopt);
    One<Patient> inactivePatient(std::string id);
    One<Patient> activePatient(std::string id);
    static constexpr Sends<Call<Patient>(std::string, const UpdateBodyPatient&)> updatePatient{
        "PUT", "BASE_URL/main/patient/{}", "patients"};
    QCoro::Task<bool> readNotify(const Practitioner& practitioner, std::string registerNumber);
    One<Patient> getPatient(std::string id);
    Page<ConsentFormBody> searchConsentForm(const BaseFilter& filter);
    static constexpr Sends<Call<ConsentFormBody>(std::string)> getConsent{"GET", "BASE_URL/main/consent-form/{}"};
    // `url`: the other hospital's address; sent without the "Authorization" header.
    One<Patient> publicPatientQuickRegister(std::string url, const CreateBodyQuickCreate& body);
    Page<Patient> searchPatient(const BaseFilter& filter);
    static constexpr Sends<Call<Patient>(const CreateBodyQuickCreate&)> createPatientQuickCreate{
        "POST", "BASE_URL/main/patient/quick-create"};
    One<RegisterResponse> postRegister(const CreateBodyRegister& body);
    // The generated number as the server wrote it; nothing when the call failed.
    QCoro::Task<std::optional<std::string>> generateNationalityId();
    One<NoResult> deletePatient(std::string id, const DeleteBody& body);
    One<MergeRequest> approveMergeRequest(std::string id);
    One<MergeRequest> changeMergeRequest(std::string id, const UpdateMergeRequest& body);
    One<NoResult> deleteMergeRequest(std::string id, const DeleteBody& body);
    static constexpr Sends<PageCall<City>(Json)> fetchKhoroo{"POST", "BASE_URL/main/master-location/khoroo"};
    static constexpr Sends<PageCall<City>(Json)> fetchDistrict{"POST", "BASE_URL/main/master-location/district"};
    Page<City> fetchCity();
    static constexpr Sends<Call<bool>(const CreateBodyXyp&)> xypRequest{
        "POST", "BASE_URL/main/patient/xyp-confirm-request"};
    static constexpr Sends<Call<Patient>(const CreateBodyXyp&)> xypConfirm{"POST", "BASE_URL/main/patient/xyp-confirm"};
    // Only the success flag and message are read.
    static constexpr Sends<Call<Patient>(const MergeBody&)> mergePatient{
        "POST", "BASE_URL/main/patient-merge-request/", {}, BodyRule::cleaned, Reply::ignored};
};

} // namespace his
