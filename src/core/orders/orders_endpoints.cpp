/*
 * Builds the GET requests that look up ICD-10, subtype and DRG documents in the Solr index, and
 * sends them. All of them pass through solrGet, and each PmsApi function hands the matching
 * request to send. The free-query calls append their text directly to "/solr", so it must begin
 * with a slash and path, as the result of drgByCodeQuery does.
 */
#include "core/orders/orders_endpoints.h"

#include "core/orders/solr_response.h"

namespace his {

namespace {

// Doc cannot be deduced from the path, so each caller names it to choose the reply type.
template <class Doc> RequestHelper<SolrResponse<Doc>> solrGet(const std::string& pathTemplate) {
    return buildRequest<SolrResponse<Doc>>("GET", RequestHelperFactory::getUrl(pathTemplate), std::nullopt,
                                           BodyRule::asGiven, std::nullopt);
}

} // namespace

RequestHelper<SolrResponse<ICD10>> RequestHelperFactory::searchICD10ByIds(const std::vector<std::string>& ids) {
    std::string joined;
    // Each id is escaped before joining, so the separating spaces stay query syntax: A00 and B01
    // give "id:(A00 B01)".
    for (const auto& id : ids) joined += (joined.empty() ? "" : " ") + solrEscape(id);
    return solrGet<ICD10>(withQuery("BASE_URL/solr/ICDALL/select", {{"q", "id:(" + joined + ")"}}));
}
RequestHelper<SolrResponse<HsSubType>> RequestHelperFactory::getHsSubType(const std::string& query) {
    return solrGet<HsSubType>("BASE_URL/solr" + query);
}
RequestHelper<SolrResponse<DrgDiagnose>> RequestHelperFactory::getDrgDiagnose(const std::string& query) {
    return solrGet<DrgDiagnose>("BASE_URL/solr" + query);
}

// The star is added after escaping so that it stays a wildcard: code "A01" asks for id:A01*.
std::string EmdEndpoints::drgByCodeQuery(const std::string& code) {
    return withQuery("/drg1/select", {{"indent", "true"},
                                      {"q.op", "OR"},
                                      {"q", "id:" + solrEscape(code) + "*"},
                                      {"start", 0},
                                      {"rows", 1},
                                      {"useParams", ""}});
}

PmsApi::One<SolrResponse<ICD10>> PmsApi::searchICD10ByIds(std::vector<std::string> ids) {
    return send(RequestHelperFactory::searchICD10ByIds(ids));
}
PmsApi::One<SolrResponse<HsSubType>> PmsApi::getHsSubType(std::string query) {
    return send(RequestHelperFactory::getHsSubType(query));
}
PmsApi::One<SolrResponse<DrgDiagnose>> PmsApi::getDrgDiagnose(std::string query) {
    return send(RequestHelperFactory::getDrgDiagnose(query));
}

} // namespace his
