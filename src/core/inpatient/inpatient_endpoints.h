#pragma once

// The endpoints of admissions, transfers, medication administration and beds, one line each.

#include "core/net/call.h"

namespace his {

struct Admission;
struct AdmissionQueue;
struct IpdTransfer;
struct TransferRequest;
struct ProductUsage;
struct ProductDispense;
struct IpdDashboardCounts;
struct Bed;
struct BedTag;
struct BedPatient;
struct BedCount;
struct BedPatientAssignmentMap;
struct BedLocationMapModel;

// The inpatient repository's own endpoints.
namespace IpdEndpoints {

inline constexpr Call<IpdTransfer> transferLocationComplete{"POST", "BASE_URL/ipd/transfer/transfer-location-complete"};
inline constexpr Call<IpdTransfer> transferPractitionerApprove{"POST", "BASE_URL/ipd/transfer/transfer-practitioner-approve"};
inline constexpr PageCall<ProductUsage> searchProductUsage{"POST", "BASE_URL/ipd/product-usage/search"};
inline constexpr PageCall<AdmissionQueue> searchAdmissionQueue{"POST", "BASE_URL/ipd/admission-queue/search"};
inline constexpr PageCall<ProductDispense> searchProductDispense{"POST", "BASE_URL/ipd/product-dispense/search"};
inline constexpr Call<IpdTransfer> transferLocationApprove{"POST", "BASE_URL/ipd/transfer/transfer-location-approve"};
inline constexpr PageCall<Admission> searchAdmission{"POST", "BASE_URL/ipd/admission/search"};
inline constexpr Call<AdmissionQueue> updateAdmissionQueue{"PUT", "BASE_URL/ipd/admission-queue/{}"};
inline constexpr PageCall<TransferRequest> searchIpdTransferRequest{"POST", "BASE_URL/ipd/transfer-request/search"};
inline constexpr Call<ProductUsage> updateProductUsage{"PUT", "BASE_URL/ipd/product-usage/{}"};
inline constexpr Call<Admission> getAdmission{"GET", "BASE_URL/ipd/admission/{}", {}, BodyRule::asGiven};
inline constexpr Call<Admission> cancelDischarge{"POST", "BASE_URL/ipd/admission/cancel-discharge"};
inline constexpr Call<Admission> dischargePatient{"POST", "BASE_URL/ipd/admission/discharge-patient"};
inline constexpr Call<Admission> updateAdmission{"PUT", "BASE_URL/ipd/admission/{}"};
inline constexpr Call<IpdTransfer> bedTransfer{"POST", "BASE_URL/ipd/transfer/transfer-bed"};
inline constexpr Call<IpdTransfer> transferLocation{"POST", "BASE_URL/ipd/transfer/transfer-location-request"};
inline constexpr Call<ProductDispense> createProductDispense{"POST", "BASE_URL/ipd/product-dispense/"};
inline constexpr Call<AdmissionQueue> createAdmissionQueue{"POST", "BASE_URL/ipd/admission-queue/"};
inline constexpr Call<IpdDashboardCounts> ipdDashboardCounts{"GET", "BASE_URL/ipd/dashboard/get-counts", {}, BodyRule::asGiven};
inline constexpr Call<IpdTransfer> ipdTransferPractitionerRequest{"POST", "BASE_URL/ipd/transfer/transfer-practitioner-request"};

} // namespace IpdEndpoints

// The bed repository's own endpoints. The bed positions of a location are under "main".
namespace BedEndpoints {

inline constexpr PageCall<Bed> searchBed{"POST", "BASE_URL/ipd/bed/search"};
inline constexpr PageCall<BedCount> searchBedSlotCount{"POST", "BASE_URL/ipd/bed/bedSlotCountById"};
// The four figures: the caller reads the reply text.
inline constexpr Call<NoResult> bedDashboardBedOccupancyRate{"POST", "BASE_URL/ipd/dashboard/bed-occupancy-rate"};
inline constexpr Call<NoResult> bedDashboardAvgLOS{"POST", "BASE_URL/ipd/dashboard/average-length-of-stay"};
inline constexpr Call<NoResult> bedDashboardTurnOverInterval{"POST", "BASE_URL/ipd/dashboard/bed-turnover-interval"};
inline constexpr Call<NoResult> bedDashboardTurnOverRate{"POST", "BASE_URL/ipd/dashboard/bed-turnover-rate"};
inline constexpr PageCall<BedTag> searchBedTag{"POST", "BASE_URL/ipd/bed-tag/search"};
inline constexpr PageCall<BedPatient> searchBedPatient{"POST", "BASE_URL/ipd/bed-patient/search"};
inline constexpr Call<Bed> updateBed{"PUT", "BASE_URL/ipd/bed/{}"};
inline constexpr PageCall<BedPatientAssignmentMap> searchBedPatientAssignmentMap{"POST", "BASE_URL/ipd/bed-patient-assignment-map/search"};
inline constexpr Call<BedPatientAssignmentMap> createBedPatientAssignmentMap{"POST", "BASE_URL/ipd/bed-patient-assignment-map/"};
inline constexpr PageCall<BedLocationMapModel> searchBedLocationMap{"POST", "BASE_URL/main/bed-location-map/search"};

} // namespace BedEndpoints

} // namespace his
