#pragma once

// The endpoints of admissions, transfers, medication administration and beds, one line each.

#include "core/net/call.h"

namespace his {

struct AdmissionQueue;
struct ProductUsage;
struct BedLocationMapModel;

// What the inpatient repository's hand-written methods send (its plain endpoints are its members).
namespace IpdEndpoints {

inline constexpr PageCall<ProductUsage> searchProductUsage{"POST", "BASE_URL/ipd/product-usage/search"};
inline constexpr PageCall<AdmissionQueue> searchAdmissionQueue{"POST", "BASE_URL/ipd/admission-queue/search"};

} // namespace IpdEndpoints

// What the bed repository's hand-written methods send.
namespace BedEndpoints {

inline constexpr PageCall<BedLocationMapModel> searchBedLocationMap{"POST", "BASE_URL/main/bed-location-map/search"};

} // namespace BedEndpoints

} // namespace his
