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

} // namespace his
