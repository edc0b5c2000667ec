#pragma once

// The pharmacy's endpoints, one line each.

#include "core/net/call.h"

namespace his {

struct Prescription;
struct PrescriptionDetails;
struct PrescriptionPackage;
struct PharmacyOrderCollection;
struct PharmacyDashboardMostPrescribedDrug;

// What the pharmacy repository's hand-written methods send (its plain endpoints are its members).
namespace PharmacyEndpoints {

inline constexpr PageCall<PharmacyDashboardMostPrescribedDrug> getMostPrescribedDrugs{"GET", "BASE_URL/pharmacy/most-prescribed-drugs"};
inline constexpr PageCall<PrescriptionDetails> searchPrescriptionDetails{"POST", "BASE_URL/pharmacy/prescription-detail/search"};
inline constexpr PageCall<Prescription> searchPrescription{"POST", "BASE_URL/pharmacy/prescription/search"};
inline constexpr PageCall<PrescriptionPackage> searchPrescriptionPackage{"POST", "BASE_URL/pharmacy/prescription-package/search"};
inline constexpr Call<PharmacyOrderCollection> deliverOrder{"POST", "BASE_URL/pharmacy/order-collection/deliver-order-collection"};
inline constexpr Call<PharmacyOrderCollection> prepareOrder{"POST", "BASE_URL/pharmacy/order-collection/prepare-order-collection"};
inline constexpr Call<PharmacyOrderCollection> confirmOrder{"POST", "BASE_URL/pharmacy/order-collection/confirm-order-collection"};

// The body of the order-collection steps: {"orderCollectionId": id}.
Json orderCollectionStep(const std::string& orderCollectionId);

} // namespace PharmacyEndpoints

} // namespace his
