/*
 * Describes each directory request as a compile-time constant: verb, path and, through the
 * template argument, the record its reply holds. PmsApi then wraps seven of the eleven
 * descriptions in Sending objects, which are what a caller uses to send them. A new request needs
 * its description first, because Sending takes it as a template argument.
 */
#pragma once

// The directory's endpoints (practitioners, organizations, locations, services, specialties), one line each.

#include "core/net/pms_api.h"

namespace his {

// Declarations are enough to name the record types here; code that uses a reply's fields must
// include the record's own header.
struct InsuranceAgency;
struct Specialty;
struct Location;
struct Equipment;
struct Organization;
struct PractitionerPackageService;
struct PractitionerRole;

namespace RequestHelperFactory {

inline constexpr PageCall<Equipment> searchEquipment{"POST", "BASE_URL/main/equipment/search"};
inline constexpr PageCall<InsuranceAgency> searchInsuranceAgency{"POST", "BASE_URL/main/insurance/search"};
// The path spells "speciality" while the record type is Specialty. The path is what the server
// matches, so the two must not be brought into line.
inline constexpr PageCall<Specialty> searchSpeciality{"POST", "BASE_URL/main/speciality/search"};
inline constexpr PageCall<Location> searchLocation{"POST", "BASE_URL/main/location/search", "locations"};
inline constexpr Call<Location> getLocation{"GET", "BASE_URL/main/location/{}", {}, BodyRule::asGiven};
inline constexpr PageCall<Organization> searchOrganization{"POST", "BASE_URL/main/organization/search", "organizations"};
inline constexpr PageCall<PractitionerPackageService> searchPractitionerPackageService{"POST", "BASE_URL/main/practitioner-package-service/search"};
inline constexpr Call<Specialty> getSpecialtyById{"GET", "BASE_URL/main/speciality/{}", {}, BodyRule::asGiven};
inline constexpr PageCall<PractitionerRole> searchPractitionerRole{"POST", "BASE_URL/main/practitioner-role/search"};
inline constexpr PageCall<Organization> searchElasticOrganization{"POST", "BASE_URL/elastic/organization/search"};
inline constexpr PageCall<Specialty> searchElasticSpecialty{"POST", "BASE_URL/elastic/organization/search"};

} // namespace RequestHelperFactory

namespace PmsApi {

// The name is shorter than that of the description it sends, searchInsuranceAgency; the other six
// senders keep their description's name.
inline constexpr Sending<RequestHelperFactory::searchInsuranceAgency> searchAgency{};
inline constexpr Sending<RequestHelperFactory::searchEquipment> searchEquipment{};
inline constexpr Sending<RequestHelperFactory::searchSpeciality> searchSpeciality{};
inline constexpr Sending<RequestHelperFactory::searchLocation> searchLocation{};
inline constexpr Sending<RequestHelperFactory::getLocation> getLocation{};
inline constexpr Sending<RequestHelperFactory::searchOrganization> searchOrganization{};
inline constexpr Sending<RequestHelperFactory::getSpecialtyById> getSpecialtyById{};

} // namespace PmsApi

} // namespace his
