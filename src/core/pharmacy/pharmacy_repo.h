#pragma once

// The pharmacy's server area: prescriptions with their ERP drugs, prescription templates, ward
// drug-order collections, adverse-drug-reaction reports, service supplies and the dashboard's
// most prescribed drugs.

#include <string>
#include <vector>

#include <QCoroTask>

#include "core/net/base_repo.h"

namespace his {

struct Prescription;
struct PrescriptionDetails;
struct PrescriptionPackage;
struct SideEffect;
struct ServiceSupply;
struct PharmacyOrderCollection;
struct PharmacyOrderCollectionResponse;
struct PharmacyDashboardMostPrescribedDrug;
struct Drug;
struct DeleteBody;
struct CreateBodyOrderCollect;
struct CreateBodyPrescription;
struct CreateBodyPrescriptionPackage;
struct CreateBodyServiceSupply;
struct CreateBodySideEffect;

class PharmacyRepo : public BaseRepo {
public:
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    virtual One<PharmacyOrderCollectionResponse> searchOrderCollect(const CreateBodyOrderCollect& body) = 0;
    virtual One<PharmacyOrderCollection> createOrderCollection(const CreateBodyOrderCollect& body) = 0;
    // The ERP's products among the most prescribed, in the ERP's order, each with its count;
    // empty when the search failed.
    virtual QCoro::Task<std::vector<PharmacyDashboardMostPrescribedDrug>> getMostPrescribedDrugs() = 0;
    // Prescription lines with their drugs ("name" and "drug_type_id"); an empty page when the
    // search failed.
    virtual QCoro::Task<ListResponse<PrescriptionDetails>> getDetailsWithDrug(BaseFilter filter) = 0;
    // Prescriptions whose lines carry their drugs (every field of Drug::getFields).
    virtual Page<Prescription> searchPrescription(BaseFilter filter) = 0;
    // The drug catalogue: the caller's conditions after "e_general_type" = "drug", with the
    // caller's page; the caller's fields are not used. The result is always a page, empty on
    // failure.
    virtual Page<Drug> searchDrug(BaseOdooFilter filter) = 0;
    // Templates whose lines carry their drugs' names.
    virtual Page<PrescriptionPackage> searchPrescriptionPackage(BaseFilter filter) = 0;
    virtual One<NoResult> deletePrescription(std::string id, const DeleteBody& body) = 0;
    virtual One<NoResult> updateServiceSupply(const CreateBodyServiceSupply& body) = 0;
    virtual One<NoResult> deletePrescriptionPackage(std::string id, const DeleteBody& body) = 0;
    virtual One<Prescription> createPrescription(const CreateBodyPrescription& body) = 0;
    virtual One<Prescription> updatePrescription(std::string id, const CreateBodyPrescription& body) = 0;
    virtual One<PrescriptionPackage> createPrescriptionPackage(const CreateBodyPrescriptionPackage& body) = 0;
    virtual Page<ServiceSupply> searchServiceSupply(const BaseFilter& filter) = 0;
    virtual One<PharmacyOrderCollection> getOrderCollection(std::string id) = 0;
    virtual One<PharmacyOrderCollection> deliverOrder(std::string orderCollectionId) = 0;
    virtual One<PharmacyOrderCollection> prepareOrder(std::string orderCollectionId) = 0;
    virtual One<PharmacyOrderCollection> confirmOrder(std::string orderCollectionId) = 0;
    virtual One<SideEffect> createSideEffect(const CreateBodySideEffect& body) = 0;
};

class PharmacyRepoImpl : public PharmacyRepo {
public:
    static PharmacyRepoImpl& instance();

    One<PharmacyOrderCollectionResponse> searchOrderCollect(const CreateBodyOrderCollect& body) override;
    One<PharmacyOrderCollection> createOrderCollection(const CreateBodyOrderCollect& body) override;
    QCoro::Task<std::vector<PharmacyDashboardMostPrescribedDrug>> getMostPrescribedDrugs() override;
    QCoro::Task<ListResponse<PrescriptionDetails>> getDetailsWithDrug(BaseFilter filter) override;
    Page<Prescription> searchPrescription(BaseFilter filter) override;
    Page<Drug> searchDrug(BaseOdooFilter filter) override;
    Page<PrescriptionPackage> searchPrescriptionPackage(BaseFilter filter) override;
    One<NoResult> deletePrescription(std::string id, const DeleteBody& body) override;
    One<NoResult> updateServiceSupply(const CreateBodyServiceSupply& body) override;
    One<NoResult> deletePrescriptionPackage(std::string id, const DeleteBody& body) override;
    One<Prescription> createPrescription(const CreateBodyPrescription& body) override;
    One<Prescription> updatePrescription(std::string id, const CreateBodyPrescription& body) override;
    One<PrescriptionPackage> createPrescriptionPackage(const CreateBodyPrescriptionPackage& body) override;
    Page<ServiceSupply> searchServiceSupply(const BaseFilter& filter) override;
    One<PharmacyOrderCollection> getOrderCollection(std::string id) override;
    One<PharmacyOrderCollection> deliverOrder(std::string orderCollectionId) override;
    One<PharmacyOrderCollection> prepareOrder(std::string orderCollectionId) override;
    One<PharmacyOrderCollection> confirmOrder(std::string orderCollectionId) override;
    One<SideEffect> createSideEffect(const CreateBodySideEffect& body) override;
};

} // namespace his
