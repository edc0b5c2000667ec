#pragma once

// The inpatient server area: admissions and the admission queue, discharge, ward, bed and
// practitioner transfers, medication administration, product dispense and the dashboard counts.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCoroTask>

#include "core/net/base_repo.h"
#include "core/orders/code_entries.h"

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

class IpdRepoImpl : public BaseRepo {
public:
    static IpdRepoImpl& instance();
    template <class T> using One = QCoro::Task<ResponseHelper<T>>;
    template <class T> using Page = QCoro::Task<ResponseHelper<ListResponse<T>>>;

    static constexpr Sends<Call<IpdTransfer>(const CreateBodyTransferLocationApprove&)> transferLocationComplete{
        "POST", "BASE_URL/ipd/transfer/transfer-location-complete"};
    static constexpr Sends<Call<IpdTransfer>(const CreateBodyTransferPractitionerApprove&)> transferPractitionerApprove{
        "POST", "BASE_URL/ipd/transfer/transfer-practitioner-approve"};
    // The usages in reply order, each with the prescription line it names (when the pharmacy
    // knows it); the server's page counts. An empty page when the search failed.
    QCoro::Task<ListResponse<ProductUsage>> searchProductUsage(BaseFilter filter);
    // The requests, each with the ICD-10 record of its primary diagnosis code when the index
    // knows it.
    Page<AdmissionQueue> searchAdmissionQueue(BaseFilter filter);
    // The ICD-10 records of the codes by code, each distinct code asked for once, a hundred at a
    // time; a failed search ends the lookup with what was found.
    QCoro::Task<std::unordered_map<std::string, ICD10>> icd10ByCodes(std::vector<std::optional<std::string>> codes);
    static constexpr Sends<PageCall<ProductDispense>(const BaseFilter&)> searchProductDispense{
        "POST", "BASE_URL/ipd/product-dispense/search"};
    static constexpr Sends<Call<IpdTransfer>(const CreateBodyTransferPractitionerApprove&)> transferLocationApprove{
        "POST", "BASE_URL/ipd/transfer/transfer-location-approve"};
    static constexpr Sends<PageCall<Admission>(const BaseFilter&)> searchAdmission{
        "POST", "BASE_URL/ipd/admission/search"};
    // An edit or a cancellation; kept for a resend when it fails offline.
    static constexpr Sends<Call<AdmissionQueue>(std::string, const CreateBodyAdmissionQueue&)> updateAdmissionQueue{
        "PUT", "BASE_URL/ipd/admission-queue/{}"};
    static constexpr Sends<PageCall<TransferRequest>(const BaseFilter&)> searchIpdTransferRequest{
        "POST", "BASE_URL/ipd/transfer-request/search"};
    static constexpr Sends<Call<ProductUsage>(std::string, const CreateBodyProductUsage&)> updateProductUsage{
        "PUT", "BASE_URL/ipd/product-usage/{}"};
    static constexpr Sends<Call<Admission>(std::string)> getAdmission{
        "GET", "BASE_URL/ipd/admission/{}", {}, BodyRule::asGiven};
    static constexpr Sends<Call<Admission>(const CreateBodyCancelDischarge&)> cancelDischarge{
        "POST", "BASE_URL/ipd/admission/cancel-discharge"};
    static constexpr Sends<Call<Admission>(const CreateBodyPatientDischarge&)> dischargePatient{
        "POST", "BASE_URL/ipd/admission/discharge-patient"};
    static constexpr Sends<Call<Admission>(std::string, const CreateBodyAdmission&)> updateAdmission{
        "PUT", "BASE_URL/ipd/admission/{}"};
    static constexpr Sends<Call<IpdTransfer>(const CreateBodyBedTransfer&)> bedTransfer{
        "POST", "BASE_URL/ipd/transfer/transfer-bed"};
    static constexpr Sends<Call<IpdTransfer>(const CreateBodyTransferLocation&)> transferLocation{
        "POST", "BASE_URL/ipd/transfer/transfer-location-request"};
    static constexpr Sends<Call<ProductDispense>(const CreateBodyProductDispense&)> createProductDispense{
        "POST", "BASE_URL/ipd/product-dispense/"};
    // A new request; kept for a resend when it fails offline.
    static constexpr Sends<Call<AdmissionQueue>(const CreateBodyAdmissionQueue&)> createAdmissionQueue{
        "POST", "BASE_URL/ipd/admission-queue/"};
    static constexpr Sends<Call<IpdDashboardCounts>()> ipdDashboardCounts{
        "GET", "BASE_URL/ipd/dashboard/get-counts", {}, BodyRule::asGiven};
    static constexpr Sends<Call<IpdTransfer>(const CreateBodyTransferPractitionerRequest&)> ipdTransferPractitionerRequest{
        "POST", "BASE_URL/ipd/transfer/transfer-practitioner-request"};
};

} // namespace his
