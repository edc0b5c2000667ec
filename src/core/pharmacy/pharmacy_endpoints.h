#pragma once

// The pharmacy's endpoints, one line each.

#include "core/net/call.h"

namespace his {

struct Prescription;
struct PrescriptionDetails;
struct PrescriptionPackage;
struct SideEffect;
struct ServiceSupply;
struct PharmacyOrderCollection;
struct PharmacyOrderCollectionResponse;
struct PharmacyDashboardMostPrescribedDrug;

// The pharmacy repository's own endpoints.
namespace PharmacyEndpoints {

inline constexpr Call<PharmacyOrderCollectionResponse> searchOrderCollect{"POST", "BASE_URL/ipd/order-collect/"};
inline constexpr Call<PharmacyOrderCollection> createOrderCollection{"POST", "BASE_URL/pharmacy/order-collection/"};
inline constexpr PageCall<PharmacyDashboardMostPrescribedDrug> getMostPrescribedDrugs{"GET", "BASE_URL/pharmacy/most-prescribed-drugs"};
inline constexpr PageCall<PrescriptionDetails> searchPrescriptionDetails{"POST", "BASE_URL/pharmacy/prescription-detail/search"};
inline constexpr PageCall<Prescription> searchPrescription{"POST", "BASE_URL/pharmacy/prescription/search"};
inline constexpr PageCall<PrescriptionPackage> searchPrescriptionPackage{"POST", "BASE_URL/pharmacy/prescription-package/search"};
inline constexpr Call<NoResult> deletePrescription{"DELETE", "BASE_URL/pharmacy/prescription/{}"};
inline constexpr Call<NoResult> updateServiceSupply{"POST", "BASE_URL/main/service-supply/update"};
inline constexpr Call<NoResult> deletePrescriptionPackage{"DELETE", "BASE_URL/pharmacy/prescription-package/{}"};
inline constexpr Call<Prescription> createPrescription{"POST", "BASE_URL/pharmacy/prescription/"};
inline constexpr Call<Prescription> updatePrescription{"PUT", "BASE_URL/pharmacy/prescription/{}"};
inline constexpr Call<PrescriptionPackage> createPrescriptionPackage{"POST", "BASE_URL/pharmacy/prescription-package/"};
inline constexpr PageCall<ServiceSupply> searchServiceSupply{"POST", "BASE_URL/main/service-supply/search"};
inline constexpr Call<PharmacyOrderCollection> getOrderCollection{"GET", "BASE_URL/pharmacy/order-collection/{}"};
inline constexpr Call<PharmacyOrderCollection> deliverOrder{"POST", "BASE_URL/pharmacy/order-collection/deliver-order-collection"};
inline constexpr Call<PharmacyOrderCollection> prepareOrder{"POST", "BASE_URL/pharmacy/order-collection/prepare-order-collection"};
inline constexpr Call<PharmacyOrderCollection> confirmOrder{"POST", "BASE_URL/pharmacy/order-collection/confirm-order-collection"};
inline constexpr Call<SideEffect> createSideEffect{"POST", "BASE_URL/pharmacy/side-effect/"};

// The body of the order-collection steps: {"orderCollectionId": id}.
Json orderCollectionStep(const std::string& orderCollectionId);

} // namespace PharmacyEndpoints

} // namespace his
