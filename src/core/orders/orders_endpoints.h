#pragma once

// The endpoints of orders, diagnoses and terminology, one line each. The ICD-10 ids are escaped for
// the index query; the caller-given queries of getHsSubType and getDrgDiagnose are sent as written
// (callers escape typed text with solrEscape).

#include "core/net/pms_api.h"

namespace his {

struct OrderDetails;
struct ICD10;
struct HsSubType;
struct DrgDiagnose;
struct ElasticGeneral;
struct ElasticSearchGeneral;
struct SnomedResponse;
template <class Doc> struct SolrResponse;
struct EmdApproval;
struct EmdDiagnosis;
struct EmdHicsCost;
struct EmdHicsExam;
struct EmdList;
struct EmdPatientDetails;
struct EmdProcess;
struct EmdSaveServiceResponse;

namespace RequestHelperFactory {

inline constexpr PageCall<OrderDetails> searchOrderDetails{"POST", "BASE_URL/main/order-detail/search"};
inline constexpr PageCall<ElasticGeneral> searchElasticGeneral{"POST", "BASE_URL/elastic/general/search"};
inline constexpr PageCall<ElasticSearchGeneral> searchGeneral{"POST", "BASE_URL/elastic/general/search-general"};
inline constexpr Call<SnomedResponse> getBodySite{
    "GET", "BASE_URL/snomed/fhir/ValueSet/$expand?url=http://snomed.info/sct?fhir_vs=ecl/%3C!38866009", {}, BodyRule::asGiven};

RequestHelper<SolrResponse<ICD10>> searchICD10ByIds(const std::vector<std::string>& ids);
RequestHelper<SolrResponse<HsSubType>> getHsSubType(const std::string& query);
RequestHelper<SolrResponse<DrgDiagnose>> getDrgDiagnose(const std::string& query);

} // namespace RequestHelperFactory

namespace PmsApi {

inline constexpr Sending<RequestHelperFactory::searchOrderDetails> searchOrderDetails{};
inline constexpr Sending<RequestHelperFactory::getBodySite> getBodySite{};
One<SolrResponse<ICD10>> searchICD10ByIds(std::vector<std::string> ids);
One<SolrResponse<HsSubType>> getHsSubType(std::string query);
One<SolrResponse<DrgDiagnose>> getDrgDiagnose(std::string query);

} // namespace PmsApi

// What the health-insurance repository's hand-written methods send (its plain endpoints are its members). The calls without a reader are read from the
// reply text by the repository.
namespace EmdEndpoints {

inline constexpr Call<EmdPatientDetails> getEmdPatientDetails{"GET", "BASE_URL/emd/emd/getPatientData/{}"};
inline constexpr PageCall<EmdProcess> searchInsurance{"POST", "BASE_URL/emd/insurance/search"};
inline constexpr PageCall<EmdDiagnosis> searchEmdDiagnosis{"POST", "BASE_URL/emd/emdDiagnosis/search", {}, false};
inline constexpr Call<EmdList> createEmdList{"POST", "BASE_URL/emd/list/"};
inline constexpr Call<NoResult> getOrgList{"POST", "BASE_URL/emd/emdList/getOrgList"};
inline constexpr PageCall<EmdList> searchEmdList{"POST", "BASE_URL/emd/list/search"};
inline constexpr PageCall<EmdApproval> getEmdApprovalList{"GET", "BASE_URL/emd/emd/getApprovalList/{}"};
inline constexpr PageCall<EmdHicsCost> getHicsCost{"POST", "BASE_URL/emd/emd/getHicsCostList"};
inline constexpr Call<NoResult> getPayment{"GET", "BASE_URL/emd/emd/getEmdPayment/{}"};
inline constexpr Call<EmdDiagnosis> getEmdDiagnosis{"GET", "BASE_URL/emd/emdDiagnosis/{}"};
inline constexpr Call<EmdList> updateEmdList{"PUT", "BASE_URL/emd/list/{}"};
inline constexpr Call<NoResult> sendEpisode{"POST", "BASE_URL/emd/insurance/send-episode"};
inline constexpr Call<EmdSaveServiceResponse> cancelService{"POST", "BASE_URL/emd/emd/cancelService"};
inline constexpr Call<EmdSaveServiceResponse> cancelForce{"POST", "BASE_URL/emd/emd/cancelServiceForce"};
inline constexpr Call<EmdProcess> saveComplete{"POST", "BASE_URL/emd/insurance/"};
inline constexpr Call<NoResult> addVisit{"POST", "BASE_URL/emd/insurance/add-visit"};
inline constexpr Call<EmdSaveServiceResponse> saveService{"POST", "BASE_URL/emd/emd/saveService"};
inline constexpr Call<EmdApproval> setApproval{"POST", "BASE_URL/emd/emd/setApproval"};
inline constexpr Call<EmdDiagnosis> createEmdDiagnosis{"POST", "BASE_URL/emd/emdDiagnosis/"};
inline constexpr PageCall<EmdHicsExam> getHicsExam{"GET", "BASE_URL/emd/emd/getHicsExam"};
inline constexpr Call<NoResult> sendEmdListDisability{"POST", "BASE_URL/emd/emdList/sendDisablitityInfo"};
inline constexpr Call<EmdSaveServiceResponse> sendService{"POST", "BASE_URL/emd/emd/sendService"};
inline constexpr Call<NoResult> getTabletByDiagnosis{"POST", "BASE_URL/emd/receiptEmd/getTabletByDiagnosis"};
inline constexpr Call<NoResult> tabletCategories{"GET", "BASE_URL/emd/receiptEmd/tabletCategories"};
inline constexpr Call<NoResult> tabletsByCategory{"POST", "BASE_URL/emd/receiptEmd/tabletsByCategory", {}, BodyRule::whole};
inline constexpr Call<NoResult> savePrescription{"POST", "BASE_URL/emd/receiptEmd/savePrescription"};

// The first DRG group document whose id begins with the code (escaped for the index).
std::string drgByCodeQuery(const std::string& code);

} // namespace EmdEndpoints

} // namespace his
