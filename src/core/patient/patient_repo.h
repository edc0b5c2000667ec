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

class PatientRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    // No result: callers read the reply body as "true"/"false". A number holding "/", "?", "#" or a
    // control character is not sent; the call fails as one with an unusable address.
    virtual One<bool> checkPatientEMD(std::string nationalityId) = 0;
    virtual One<Patient> createPatient(const CreateBodyPatient& body) = 0;
    virtual One<Patient> inactivePatient(std::string id) = 0;
    virtual One<Patient> activePatient(std::string id) = 0;
    virtual One<Patient> updatePatient(std::string id, const UpdateBodyPatient& body) = 0;
    virtual QCoro::Task<bool> readNotify(const Practitioner& practitioner, std::string registerNumber) = 0;
    virtual One<Patient> getPatient(std::string id) = 0;
    virtual Page<ConsentFormBody> searchConsentForm(const BaseFilter& filter) = 0;
    virtual One<ConsentFormBody> getConsent(std::string id) = 0;
    // `url`: the other hospital's address; sent without the "Authorization" header.
    virtual One<Patient> publicPatientQuickRegister(std::string url, const CreateBodyQuickCreate& body) = 0;
    virtual Page<Patient> searchPatient(const BaseFilter& filter) = 0;
    virtual One<Patient> createPatientQuickCreate(const CreateBodyQuickCreate& body) = 0;
    virtual One<RegisterResponse> postRegister(const CreateBodyRegister& body) = 0;
    // The generated number as the server wrote it; nothing when the call failed.
    virtual QCoro::Task<std::optional<std::string>> generateNationalityId() = 0;
    virtual One<NoResult> deletePatient(std::string id, const DeleteBody& body) = 0;
    virtual One<MergeRequest> approveMergeRequest(std::string id) = 0;
    virtual One<MergeRequest> changeMergeRequest(std::string id, const UpdateMergeRequest& body) = 0;
    virtual One<NoResult> deleteMergeRequest(std::string id, const DeleteBody& body) = 0;
    virtual Page<City> fetchKhoroo(Json body) = 0;
    virtual Page<City> fetchDistrict(Json body) = 0;
    virtual Page<City> fetchCity() = 0;
    virtual One<bool> xypRequest(const CreateBodyXyp& body) = 0;
    virtual One<Patient> xypConfirm(const CreateBodyXyp& body) = 0;
    // Only the success flag and message are read.
    virtual One<Patient> mergePatient(const MergeBody& body) = 0;
};

class PatientRepoImpl : public PatientRepo {
public:
    static PatientRepoImpl& instance();

    One<bool> checkPatientEMD(std::string nationalityId) override;
    One<Patient> createPatient(const CreateBodyPatient& body) override;
    One<Patient> inactivePatient(std::string id) override;
    One<Patient> activePatient(std::string id) override;
    One<Patient> updatePatient(std::string id, const UpdateBodyPatient& body) override;
    QCoro::Task<bool> readNotify(const Practitioner& practitioner, std::string registerNumber) override;
    One<Patient> getPatient(std::string id) override;
    Page<ConsentFormBody> searchConsentForm(const BaseFilter& filter) override;
    One<ConsentFormBody> getConsent(std::string id) override;
    One<Patient> publicPatientQuickRegister(std::string url, const CreateBodyQuickCreate& body) override;
    Page<Patient> searchPatient(const BaseFilter& filter) override;
    One<Patient> createPatientQuickCreate(const CreateBodyQuickCreate& body) override;
    One<RegisterResponse> postRegister(const CreateBodyRegister& body) override;
    QCoro::Task<std::optional<std::string>> generateNationalityId() override;
    One<NoResult> deletePatient(std::string id, const DeleteBody& body) override;
    One<MergeRequest> approveMergeRequest(std::string id) override;
    One<MergeRequest> changeMergeRequest(std::string id, const UpdateMergeRequest& body) override;
    One<NoResult> deleteMergeRequest(std::string id, const DeleteBody& body) override;
    Page<City> fetchKhoroo(Json body) override;
    Page<City> fetchDistrict(Json body) override;
    Page<City> fetchCity() override;
    One<bool> xypRequest(const CreateBodyXyp& body) override;
    One<Patient> xypConfirm(const CreateBodyXyp& body) override;
    One<Patient> mergePatient(const MergeBody& body) override;
};

} // namespace his
