/*
 * Describes the blood bank's server calls as compile-time constants, each pairing an HTTP method
 * and a path with the type its reply is read into. Searches that return rows are PageCall
 * constants; single records, counts and deletions are Call constants that send their body as
 * given. The option lists are the exception: they need a query parameter, so they are a function
 * that builds the request, with a matching one in PmsApi that sends it.
 */
#pragma once

// The blood bank's endpoints, one line each. The server's paths mix capitalised and lower-case
// names; they are sent so.

#include "core/net/pms_api.h"

namespace his {

// The constants below only name these types as template arguments, so declarations are enough and
// this header need not include the record headers. Code that reads a reply's members needs the
// full type.
struct BloodAdverse;
struct BloodStockCount;
struct BloodOrderDash;
struct BloodOrder;
struct BloodDonation;
struct BloodDonor;
struct BloodDonorExamination;
struct BloodRequest;
struct BloodStock;
struct BloodBag;
struct Enums;

namespace RequestHelperFactory {

// The PageCall entries all POST to a path ending in "search" and state no body rule of their own,
// unlike the Call entries.
inline constexpr PageCall<BloodAdverse> searchBloodAdverse{"POST", "BASE_URL/main/divaveduv/bloodAdverse/search"};
// Updates are PUT calls whose path ends in a "{}" placeholder for the record's id. The path and
// the type must be changed together, since the compiler cannot check that the server's reply fits
// the type.
inline constexpr Call<BloodAdverse> updateBloodAdverse{"PUT", "BASE_URL/main/divaveduv/bloodAdverse/{}", {}, BodyRule::asGiven};
// Creations POST to the collection's path, which keeps its trailing slash and has no placeholder.
inline constexpr Call<BloodAdverse> createBloodAdverse{"POST", "BASE_URL/main/divaveduv/bloodAdverse/", {}, BodyRule::asGiven};
// Deletions use NoResult as their type, so no record is read from the reply.
inline constexpr Call<NoResult> deleteBloodAdverse{"DELETE", "BASE_URL/main/divaveduv/bloodAdverse/{}", {}, BodyRule::asGiven};
// Although named as searches, the two component counts and the order counts are plain Calls: each
// reply is one record that holds its own count and data list, not a page of rows.
inline constexpr Call<BloodStockCount> searchBloodComponentCount{"POST", "BASE_URL/main/divaveduv/bloodStock/bloodComponentCount", {}, BodyRule::asGiven};
inline constexpr Call<BloodOrderDash> searchBloodOrderDash{"POST", "BASE_URL/main/divaveduv/bloodOrder/bloodOrderDash", {}, BodyRule::asGiven};
inline constexpr Call<BloodStockCount> searchBloodComponentStat{"POST", "BASE_URL/main/divaveduv/bloodStock/bloodComponentStat", {}, BodyRule::asGiven};
inline constexpr PageCall<BloodOrder> searchBloodOrder{"POST", "BASE_URL/main/divaveduv/bloodOrder/search"};
inline constexpr Call<BloodOrder> updateBloodOrder{"PUT", "BASE_URL/main/divaveduv/bloodOrder/{}", {}, BodyRule::asGiven};
inline constexpr Call<BloodOrder> createBloodOrder{"POST", "BASE_URL/main/divaveduv/bloodOrder/", {}, BodyRule::asGiven};
inline constexpr PageCall<BloodDonation> searchBloodDonation{"POST", "BASE_URL/main/divaveduv/BloodDonation/search"};
inline constexpr Call<NoResult> deleteBloodDonation{"DELETE", "BASE_URL/main/divaveduv/BloodDonation/{}", {}, BodyRule::asGiven};
inline constexpr Call<BloodDonation> updateBloodDonation{"PUT", "BASE_URL/main/divaveduv/BloodDonation/{}", {}, BodyRule::asGiven};
inline constexpr PageCall<BloodDonor> searchDonor{"POST", "BASE_URL/main/divaveduv/donor/search"};
inline constexpr Call<BloodDonor> createDonor{"POST", "BASE_URL/main/divaveduv/donor/", {}, BodyRule::asGiven};
inline constexpr Call<NoResult> deleteDonor{"DELETE", "BASE_URL/main/divaveduv/donor/{}", {}, BodyRule::asGiven};
inline constexpr Call<BloodDonor> updateDonor{"PUT", "BASE_URL/main/divaveduv/donor/{}", {}, BodyRule::asGiven};
// Examinations live under "donorExamination" on the server, so the path does not follow the type's
// name; the search, update and delete entries use the same segment.
inline constexpr Call<BloodDonorExamination> createBloodDonorExamination{"POST", "BASE_URL/main/divaveduv/donorExamination/", {}, BodyRule::asGiven};
inline constexpr PageCall<BloodRequest> searchBloodRequest{"POST", "BASE_URL/main/divaveduv/bloodRequest/search"};
inline constexpr Call<NoResult> deleteBloodRequest{"DELETE", "BASE_URL/main/divaveduv/bloodRequest/{}", {}, BodyRule::asGiven};
inline constexpr Call<BloodRequest> updateBloodRequest{"PUT", "BASE_URL/main/divaveduv/bloodRequest/{}", {}, BodyRule::asGiven};
inline constexpr Call<BloodStock> createBloodStock{"POST", "BASE_URL/main/divaveduv/bloodStock/", {}, BodyRule::asGiven};
inline constexpr PageCall<BloodStock> searchBloodStock{"POST", "BASE_URL/main/divaveduv/bloodStock/search"};
inline constexpr Call<BloodStock> updateBloodStock{"PUT", "BASE_URL/main/divaveduv/bloodStock/{}", {}, BodyRule::asGiven};
inline constexpr PageCall<BloodDonorExamination> searchBloodDonorExamination{"POST", "BASE_URL/main/divaveduv/donorExamination/search"};
inline constexpr Call<NoResult> deleteBloodDonorExamination{"DELETE", "BASE_URL/main/divaveduv/donorExamination/{}", {}, BodyRule::asGiven};
inline constexpr Call<BloodDonorExamination> updateBloodDonorExamination{"PUT", "BASE_URL/main/divaveduv/donorExamination/{}", {}, BodyRule::asGiven};
inline constexpr Call<BloodDonation> createBloodDonation{"POST", "BASE_URL/main/divaveduv/BloodDonation/", {}, BodyRule::asGiven};
inline constexpr PageCall<BloodBag> searchBloodBag{"POST", "BASE_URL/main/divaveduv/BloodBag/search"};
inline constexpr Call<BloodRequest> createBloodRequest{"POST", "BASE_URL/main/divaveduv/bloodRequest/", {}, BodyRule::asGiven};

// Option lists; without a name the text null is sent, so the query asks for the name null.
RequestHelper<Enums> getEnums(const std::optional<std::string>& name = std::nullopt);

} // namespace RequestHelperFactory

namespace PmsApi {

One<Enums> getEnums(std::optional<std::string> name = std::nullopt);

} // namespace PmsApi

} // namespace his
