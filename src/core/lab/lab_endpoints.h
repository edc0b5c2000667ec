#pragma once

// The laboratory's endpoints, one line each.

#include "core/net/pms_api.h"

namespace his {

struct SpecimenDetail;
struct SpecimenDetails;
struct ResponseBody;
struct LabVisit;
struct LabResult;
struct LabMainOrder;
struct CreateBodyLabNewOrder;
struct LabAnalyze;
struct LabAnalyzeReference;
struct LabTestTube;
struct LabTestType;
struct LabTestEquipment;
struct LabTestMaker;
struct LabResultValue;
struct LabBacteria;
struct LabBacteriaList;
struct LabAntibiotics;
struct LabResultSimple;
struct LabDashboardService;
struct LabDashboardPriority;
struct LabDashboardType;
struct LabOrderResult;
struct Specimen;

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

// The laboratory repository's own endpoints.
namespace LabEndpoints {

// Test catalogue.
inline constexpr PageCall<LabAnalyze> searchLabTestAnalyze{"POST", "BASE_URL/laboratory/analyze/search"};
inline constexpr Call<LabAnalyze> getLabTestAnalyze{"GET", "BASE_URL/laboratory/analyze/{}"};
inline constexpr Call<LabAnalyze> changeLabTestAnalyze{"PUT", "BASE_URL/laboratory/analyze/{}"};
inline constexpr Call<NoResult> deleteLabTestAnalyze{"DELETE", "BASE_URL/laboratory/analyze/{}"};
// The bulk updates answer a bare list, read by the repository.
inline constexpr Call<NoResult> paramsBulkUpdate{"POST", "BASE_URL/laboratory/analyze/params/bulk-update"};
inline constexpr Call<NoResult> referenceBulkUpdate{"POST", "BASE_URL/laboratory/analyze/references/bulk-update"};
inline constexpr PageCall<LabAnalyzeReference> searchLabTestAnalyzePanic{"POST", "BASE_URL/laboratory/analyze_panic/search"};
inline constexpr Call<LabAnalyzeReference> createLabTestAnalyzePanic{"POST", "BASE_URL/laboratory/analyze_panic/"};
inline constexpr PageCall<LabTestType> searchLabTestType{"POST", "BASE_URL/laboratory/type/search"};
inline constexpr Call<LabTestType> addLabTestType{"POST", "BASE_URL/laboratory/type/"};
inline constexpr Call<LabTestType> changeLabTestType{"PUT", "BASE_URL/laboratory/type/{}"};
inline constexpr Call<NoResult> deleteLabTestType{"DELETE", "BASE_URL/laboratory/type/{}"};
inline constexpr PageCall<LabTestType> searchLabTestSample{"POST", "BASE_URL/laboratory/sample/search"};
inline constexpr Call<LabTestType> addLabTestSample{"POST", "BASE_URL/laboratory/sample/"};
inline constexpr Call<LabTestType> changeLabTestSample{"PUT", "BASE_URL/laboratory/sample/{}"};
inline constexpr Call<NoResult> deleteLabTestSample{"DELETE", "BASE_URL/laboratory/sample/{}"};
inline constexpr PageCall<LabTestTube> searchLabTestTube{"POST", "BASE_URL/laboratory/tube/search"};
inline constexpr Call<LabTestTube> addLabTestTube{"POST", "BASE_URL/laboratory/tube/"};
inline constexpr Call<LabTestTube> changeLabTestTube{"PUT", "BASE_URL/laboratory/tube/{}"};
inline constexpr Call<NoResult> deleteLabTestTube{"DELETE", "BASE_URL/laboratory/tube/{}"};
inline constexpr PageCall<LabTestTube> searchLabTestUnit{"POST", "BASE_URL/laboratory/unit/search"};
inline constexpr Call<LabTestTube> addLabTestUnit{"POST", "BASE_URL/laboratory/unit/"};
inline constexpr Call<LabTestTube> changeLabTestUnit{"PUT", "BASE_URL/laboratory/unit/{}"};
inline constexpr Call<NoResult> deleteLabTestUnit{"DELETE", "BASE_URL/laboratory/unit/{}"};
inline constexpr PageCall<LabTestEquipment> searchLabTestEquipment{"POST", "BASE_URL/laboratory/equipment/search"};
inline constexpr Call<LabTestEquipment> addLabTestEquipment{"POST", "BASE_URL/laboratory/equipment/"};
inline constexpr Call<LabTestEquipment> changeLabTestEquipment{"PUT", "BASE_URL/laboratory/equipment/{}"};
inline constexpr Call<NoResult> deleteLabTestEquipment{"DELETE", "BASE_URL/laboratory/equipment/{}"};
inline constexpr PageCall<LabTestMaker> searchLabTestMaker{"POST", "BASE_URL/laboratory/make/search"};
inline constexpr Call<LabTestTube> addLabTestMaker{"POST", "BASE_URL/laboratory/make/"};
inline constexpr Call<LabTestTube> changeLabTestMaker{"PUT", "BASE_URL/laboratory/make/{}"};
inline constexpr Call<NoResult> deleteLabTestMaker{"DELETE", "BASE_URL/laboratory/make/{}"};
inline constexpr PageCall<LabResultValue> searchResultValue{"POST", "BASE_URL/laboratory/result_value/search"};
inline constexpr Call<LabResultValue> createResultValue{"POST", "BASE_URL/laboratory/result_value/"};

// Microbiology catalogue.
inline constexpr PageCall<LabBacteriaList> getBacteriaList{"POST", "BASE_URL/laboratory/bacteria_class/search"};
inline constexpr Call<LabBacteriaList> createLabBacteriaClass{"POST", "BASE_URL/laboratory/bacteria_class/"};
inline constexpr Call<LabBacteriaList> changeLabBacteriaClass{"PUT", "BASE_URL/laboratory/bacteria_class/{}"};
inline constexpr Call<NoResult> deleteLabBacteriaClass{"DELETE", "BASE_URL/laboratory/bacteria_class/{}"};
inline constexpr PageCall<LabBacteriaList> searchBacteria{"POST", "BASE_URL/laboratory/bacteria/search"};
inline constexpr Call<LabBacteriaList> createLabBacteria{"POST", "BASE_URL/laboratory/bacteria/"};
inline constexpr Call<LabBacteriaList> changeLabBacteria{"PUT", "BASE_URL/laboratory/bacteria/{}"};
inline constexpr Call<NoResult> deleteLabBacterias{"DELETE", "BASE_URL/laboratory/bacteria/{}"};
inline constexpr PageCall<LabAntibiotics> searchLabAntibiotics{"POST", "BASE_URL/laboratory/antibiotics/search"};
inline constexpr Call<LabAntibiotics> createLabAntibiotics{"POST", "BASE_URL/laboratory/antibiotics/"};
inline constexpr Call<LabAntibiotics> changeLabAntibiotics{"PUT", "BASE_URL/laboratory/antibiotics/{}"};
inline constexpr Call<NoResult> deleteLabAntibiotics{"DELETE", "BASE_URL/laboratory/antibiotics/{}"};

// Orders.
inline constexpr PageCall<LabMainOrder> searchLabMainOrder{"POST", "BASE_URL/laboratory/main_order/search"};
inline constexpr PageCall<LabMainOrder> searchLabMainOrderAsSent{"POST", "BASE_URL/laboratory/main_order/search", {}, false};
// Only the success flag is read.
inline constexpr Call<NoResult> createLabOrder{"POST", "BASE_URL/laboratory/main_order/many-input"};
inline constexpr Call<NoResult> deleteLabOrder{"DELETE", "BASE_URL/laboratory/main_order/{}"};

// Specimens and their susceptibility work.
inline constexpr PageCall<Specimen> searchSpecimen{"POST", "BASE_URL/laboratory/specimen/search"};
inline constexpr Call<ResponseBody> sendSms{"GET", "BASE_URL/laboratory/specimen/tosms/{}"};
inline constexpr PageCall<LabBacteria> labBacteriaDetail{"GET", "BASE_URL/laboratory/specimen/ast-detail/{}"};
inline constexpr Call<ResponseBody> addLabBacteria{"POST", "BASE_URL/laboratory/specimen/add-bacteria-num"};
inline constexpr Call<ResponseBody> deleteLabBacteria{"POST", "BASE_URL/laboratory/specimen/delete-bacteria-num"};
inline constexpr PageCall<LabBacteria> getLabBacteria{"POST", "BASE_URL/laboratory/specimen/set-ast-bacteria"};
inline constexpr Call<ResponseBody> emptyAstBacteria{"POST", "BASE_URL/laboratory/specimen/empty-ast-bacteria"};
inline constexpr Call<ResponseBody> inputLabBacteriaResult{"POST", "BASE_URL/laboratory/specimen/input-ast-result"};

// Results by visit.
inline constexpr PageCall<LabResultSimple> getLabPatientMatrix{"GET", "BASE_URL/laboratory/visits/get-matrix/{}"};
inline constexpr Call<LabOrderResult> getLaboratoryVisitResult{"GET", "BASE_URL/laboratory/visits/result/{}"};
inline constexpr Call<LabOrderResult> getResultWithIds{"POST", "BASE_URL/laboratory/visits/result_withids"};
// The period's results go out with their empty values and answer a bare list.
inline constexpr Call<NoResult> resultByDate{"POST", "BASE_URL/laboratory/visits/result-by-date", {}, BodyRule::whole};
// A bare list of analysis lines per visit.
inline constexpr Call<NoResult> getDetails{"POST", "BASE_URL/laboratory/visits/analyses_types"};

// Dashboard counts of one day, asked with {"date": "yyyy-MM-dd"}.
inline constexpr PageCall<LabDashboardService> labDashboardService{"POST", "BASE_URL/laboratory/dashboard/countOrderCountByService"};
inline constexpr PageCall<LabDashboardPriority> labDashboardPriority{"POST", "BASE_URL/laboratory/dashboard/specimenCountByPriority"};
inline constexpr PageCall<LabDashboardType> labDashboardType{"POST", "BASE_URL/laboratory/dashboard/specimenCountByType"};

} // namespace LabEndpoints

} // namespace his
