#pragma once

// The inpatient server area: admissions and the admission queue, discharge, ward, bed and
// practitioner transfers, medication administration, product dispense and the dashboard counts.

#include <string>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct Admission;
struct AdmissionQueue;
struct IpdTransfer;
struct TransferRequest;
struct ProductUsage;
struct ProductDispense;
struct IpdDashboardCounts;
struct CreateBodyAdmission;
struct CreateBodyAdmissionQueue;
struct CreateBodyBedTransfer;
struct CreateBodyCancelDischarge;
struct CreateBodyPatientDischarge;
struct CreateBodyProductDispense;
struct CreateBodyProductUsage;
struct CreateBodyTransferLocation;
struct CreateBodyTransferLocationApprove;
struct CreateBodyTransferPractitionerApprove;
struct CreateBodyTransferPractitionerRequest;

class IpdRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual One<IpdTransfer> transferLocationComplete(const CreateBodyTransferLocationApprove& body) = 0;
    virtual One<IpdTransfer> transferPractitionerApprove(const CreateBodyTransferPractitionerApprove& body) = 0;
    // The usages in reply order, each with the prescription line it names (when the pharmacy
    // knows it); the server's page counts. An empty page when the search failed.
    virtual QCoro::Task<ListResponse<ProductUsage>> searchProductUsage(BaseFilter filter) = 0;
    // The requests, each with the ICD-10 record of its primary diagnosis code when the index
    // knows it.
    virtual Page<AdmissionQueue> searchAdmissionQueue(BaseFilter filter) = 0;
    virtual Page<ProductDispense> searchProductDispense(const BaseFilter& filter) = 0;
    virtual One<IpdTransfer> transferLocationApprove(const CreateBodyTransferPractitionerApprove& body) = 0;
    virtual Page<Admission> searchAdmission(const BaseFilter& filter) = 0;
    // An edit or a cancellation; kept for a resend when it fails offline.
    virtual One<AdmissionQueue> updateAdmissionQueue(std::string id, const CreateBodyAdmissionQueue& body) = 0;
    virtual Page<TransferRequest> searchIpdTransferRequest(const BaseFilter& filter) = 0;
    virtual One<ProductUsage> updateProductUsage(std::string id, const CreateBodyProductUsage& body) = 0;
    virtual One<Admission> getAdmission(std::string id) = 0;
    virtual One<Admission> cancelDischarge(const CreateBodyCancelDischarge& body) = 0;
    virtual One<Admission> dischargePatient(const CreateBodyPatientDischarge& body) = 0;
    virtual One<Admission> updateAdmission(std::string id, const CreateBodyAdmission& body) = 0;
    virtual One<IpdTransfer> bedTransfer(const CreateBodyBedTransfer& body) = 0;
    virtual One<IpdTransfer> transferLocation(const CreateBodyTransferLocation& body) = 0;
    virtual One<ProductDispense> createProductDispense(const CreateBodyProductDispense& body) = 0;
    // A new request; kept for a resend when it fails offline.
    virtual One<AdmissionQueue> createAdmissionQueue(const CreateBodyAdmissionQueue& body) = 0;
    virtual One<IpdDashboardCounts> ipdDashboardCounts() = 0;
    virtual One<IpdTransfer> ipdTransferPractitionerRequest(const CreateBodyTransferPractitionerRequest& body) = 0;
};

class IpdRepoImpl : public IpdRepo {
public:
    static IpdRepoImpl& instance();

    One<IpdTransfer> transferLocationComplete(const CreateBodyTransferLocationApprove& body) override;
    One<IpdTransfer> transferPractitionerApprove(const CreateBodyTransferPractitionerApprove& body) override;
    QCoro::Task<ListResponse<ProductUsage>> searchProductUsage(BaseFilter filter) override;
    Page<AdmissionQueue> searchAdmissionQueue(BaseFilter filter) override;
    Page<ProductDispense> searchProductDispense(const BaseFilter& filter) override;
    One<IpdTransfer> transferLocationApprove(const CreateBodyTransferPractitionerApprove& body) override;
    Page<Admission> searchAdmission(const BaseFilter& filter) override;
    One<AdmissionQueue> updateAdmissionQueue(std::string id, const CreateBodyAdmissionQueue& body) override;
    Page<TransferRequest> searchIpdTransferRequest(const BaseFilter& filter) override;
    One<ProductUsage> updateProductUsage(std::string id, const CreateBodyProductUsage& body) override;
    One<Admission> getAdmission(std::string id) override;
    One<Admission> cancelDischarge(const CreateBodyCancelDischarge& body) override;
    One<Admission> dischargePatient(const CreateBodyPatientDischarge& body) override;
    One<Admission> updateAdmission(std::string id, const CreateBodyAdmission& body) override;
    One<IpdTransfer> bedTransfer(const CreateBodyBedTransfer& body) override;
    One<IpdTransfer> transferLocation(const CreateBodyTransferLocation& body) override;
    One<ProductDispense> createProductDispense(const CreateBodyProductDispense& body) override;
    One<AdmissionQueue> createAdmissionQueue(const CreateBodyAdmissionQueue& body) override;
    One<IpdDashboardCounts> ipdDashboardCounts() override;
    One<IpdTransfer> ipdTransferPractitionerRequest(const CreateBodyTransferPractitionerRequest& body) override;
};

} // namespace his
