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

class PharmacyRepoImpl : public BaseRepo {
public:
    static PharmacyRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static constexpr Sends<Call<PharmacyOrderCollectionResponse>(const CreateBodyOrderCollect&)> searchOrderCollect{
        "POST", "BASE_URL/ipd/order-collect/"};
    static constexpr Sends<Call<PharmacyOrderCollection>(const CreateBodyOrderCollect&)> createOrderCollection{
        "POST", "BASE_URL/pharmacy/order-collection/"};
    // The ERP's products among the most prescribed, in the server's order (by count), each with
    // its count; a drug the ERP does not know is left out. Empty when the search failed.
    QCoro::Task<std::vector<PharmacyDashboardMostPrescribedDrug>> getMostPrescribedDrugs();
    // Prescription lines with their drugs ("name" and "drug_type_id"); an empty page when the
    // search failed.
    QCoro::Task<ListResponse<PrescriptionDetails>> getDetailsWithDrug(BaseFilter filter);
    // Prescriptions whose lines carry their drugs (every field of Drug::getFields).
    Page<Prescription> searchPrescription(BaseFilter filter);
    // The drug catalogue: the caller's conditions after "e_general_type" = "drug", with the
    // caller's page; the caller's fields are not used. The result is always a page, empty on
    // failure.
    Page<Drug> searchDrug(BaseOdooFilter filter);
    // Templates whose lines carry their drugs' names.
    Page<PrescriptionPackage> searchPrescriptionPackage(BaseFilter filter);
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deletePrescription{
        "DELETE", "BASE_URL/pharmacy/prescription/{}"};
    static constexpr Sends<Call<NoResult>(const CreateBodyServiceSupply&)> updateServiceSupply{
        "POST", "BASE_URL/main/service-supply/update"};
    static constexpr Sends<Call<NoResult>(std::string, const DeleteBody&)> deletePrescriptionPackage{
        "DELETE", "BASE_URL/pharmacy/prescription-package/{}"};
    static constexpr Sends<Call<Prescription>(const CreateBodyPrescription&)> createPrescription{
        "POST", "BASE_URL/pharmacy/prescription/"};
    static constexpr Sends<Call<Prescription>(std::string, const CreateBodyPrescription&)> updatePrescription{
        "PUT", "BASE_URL/pharmacy/prescription/{}"};
    static constexpr Sends<Call<PrescriptionPackage>(const CreateBodyPrescriptionPackage&)> createPrescriptionPackage{
        "POST", "BASE_URL/pharmacy/prescription-package/"};
    static constexpr Sends<PageCall<ServiceSupply>(const BaseFilter&)> searchServiceSupply{
        "POST", "BASE_URL/main/service-supply/search"};
    static constexpr Sends<Call<PharmacyOrderCollection>(std::string)> getOrderCollection{
        "GET", "BASE_URL/pharmacy/order-collection/{}"};
    One<PharmacyOrderCollection> deliverOrder(std::string orderCollectionId);
    One<PharmacyOrderCollection> prepareOrder(std::string orderCollectionId);
    One<PharmacyOrderCollection> confirmOrder(std::string orderCollectionId);
    // Sent whole: a value not given goes as null.
    static constexpr Sends<Call<SideEffect>(const CreateBodySideEffect&)> createSideEffect{
        "POST", "BASE_URL/pharmacy/side-effect/", {}, BodyRule::whole};
};

} // namespace his
