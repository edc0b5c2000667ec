#pragma once

// The laboratory's endpoints, one line each.

#include "core/net/pms_api.h"

namespace his {

struct SpecimenDetail;
struct ResponseBody;
struct LabVisit;
struct LabResult;
struct LabMainOrder;
struct CreateBodyLabNewOrder;
struct LabOrderResult;

namespace RequestHelperFactory {

inline constexpr PageCall<SpecimenDetail> analyzeVisitDetail{"GET", "BASE_URL/laboratory/visits/analyze-parameters/{}/{}"};
inline constexpr PageCall<SpecimenDetail> specimenDetail{"GET", "BASE_URL/laboratory/specimen/detail/{}"};
inline constexpr PageCall<SpecimenDetail> analyzeDetail{"GET", "BASE_URL/laboratory/visits/analyzes/{}"};
inline constexpr Call<ResponseBody> createNewCollect{"POST", "BASE_URL/laboratory/specimen/collect-receive-multiple", {}, BodyRule::asGiven};
inline constexpr PageCall<LabVisit> searchLabVisits{"POST", "BASE_URL/laboratory/visits/search"};
inline constexpr Call<ResponseBody> confirmLabResult{"POST", "BASE_URL/laboratory/specimen/confirm-result", {}, BodyRule::asGiven};
inline constexpr Call<ResponseBody> retestLabResult{"POST", "BASE_URL/laboratory/specimen/retest-result", {}, BodyRule::asGiven};
inline constexpr PageCall<LabResult> getLabResult{"POST", "BASE_URL/laboratory/result_value/search"};
inline constexpr Call<ResponseBody> inputLabResult{"POST", "BASE_URL/laboratory/specimen/input-result", {}, BodyRule::asGiven};
inline constexpr Call<ResponseBody> updateLabNote{"POST", "BASE_URL/laboratory/specimen/set-note", {}, BodyRule::asGiven};
inline constexpr Call<NoResult> createNewLabOrder{"POST", "BASE_URL/laboratory/specimen/new-laborder", {}, BodyRule::asGiven};
inline constexpr Call<ResponseBody> updateLabBarcode{"POST", "BASE_URL/laboratory/specimen/change-barcode", {}, BodyRule::asGiven};

} // namespace RequestHelperFactory

namespace PmsApi {

inline constexpr Sending<RequestHelperFactory::analyzeVisitDetail> analyzeVisitDetail{};
inline constexpr Sending<RequestHelperFactory::specimenDetail> specimenDetail{};
inline constexpr Sending<RequestHelperFactory::analyzeDetail> analyzeDetail{};
inline constexpr Sending<RequestHelperFactory::createNewCollect> createNewCollect{};
inline constexpr Sending<RequestHelperFactory::searchLabVisits> searchLabVisits{};
inline constexpr Sending<RequestHelperFactory::confirmLabResult> confirmLabResult{};
inline constexpr Sending<RequestHelperFactory::retestLabResult> retestLabResult{};
inline constexpr Sending<RequestHelperFactory::getLabResult> getLabResult{};
inline constexpr Sending<RequestHelperFactory::inputLabResult> inputLabResult{};
inline constexpr Sending<RequestHelperFactory::updateLabNote> updateLabNote{};
inline constexpr Sending<RequestHelperFactory::updateLabBarcode> updateLabBarcode{};
// The created orders read from the reply list; a failure keeps the reply's message and no result,
// and a reply that is not a list of orders is a failure.
One<std::vector<LabMainOrder>> createNewLabOrder(const CreateBodyLabNewOrder& body);

} // namespace PmsApi

// What the laboratory repository's hand-written methods send (its plain endpoints are its members).
namespace LabEndpoints {

// Test catalogue.
// The bulk updates answer a bare list, read by the repository.
inline constexpr Call<NoResult> paramsBulkUpdate{"POST", "BASE_URL/laboratory/analyze/params/bulk-update"};
inline constexpr Call<NoResult> referenceBulkUpdate{"POST", "BASE_URL/laboratory/analyze/references/bulk-update"};

// Orders.
inline constexpr PageCall<LabMainOrder> searchLabMainOrder{"POST", "BASE_URL/laboratory/main_order/search"};
inline constexpr PageCall<LabMainOrder> searchLabMainOrderAsSent{"POST", "BASE_URL/laboratory/main_order/search", {}, false};

// Results by visit.
inline constexpr Call<LabOrderResult> getLaboratoryVisitResult{"GET", "BASE_URL/laboratory/visits/result/{}"};
inline constexpr Call<LabOrderResult> getResultWithIds{"POST", "BASE_URL/laboratory/visits/result_withids"};
// The period's results go out with their empty values and answer a bare list.
inline constexpr Call<NoResult> resultByDate{"POST", "BASE_URL/laboratory/visits/result-by-date", {}, BodyRule::whole};
// A bare list of analysis lines per visit.
inline constexpr Call<NoResult> getDetails{"POST", "BASE_URL/laboratory/visits/analyses_types"};

} // namespace LabEndpoints

} // namespace his
