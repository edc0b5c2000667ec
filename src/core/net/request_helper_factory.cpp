/*
 * Builds request descriptions from address templates and sends nothing. Each builder resolves its
 * template through getUrl, and the caller passes the result on to be sent.
 */
#include "core/net/request_helper_factory.h"

#include "core/base/base_audit.h"
#include "core/net/ids_map.h"

namespace his {

QUrl RequestHelperFactory::getUrl(std::string_view endpointTemplate) { return resolveEndpoint(endpointTemplate); }

RequestHelper<> RequestHelperFactory::createRequest(const std::string& urlTemplate, Json body) {
    return buildRequest<NoResult>("POST", getUrl(urlTemplate), std::move(body), BodyRule::asGiven, std::nullopt);
}
RequestHelper<> RequestHelperFactory::updateRequest(const std::string& urlTemplate, Json body) {
    return buildRequest<NoResult>("PUT", getUrl(urlTemplate), std::move(body), BodyRule::asGiven, std::nullopt);
}
RequestHelper<> RequestHelperFactory::getSolr(const std::string& urlTemplate) {
    return buildRequest<NoResult>("GET", getUrl(urlTemplate), std::nullopt, BodyRule::asGiven, std::nullopt);
}
RequestHelperMultipart RequestHelperFactory::uploadFiles(std::vector<PickedFile> files) {
    return {getUrl("BASE_URL/file/file/upload"), std::move(files)};
}
RequestHelperSearch<BaseAudit> RequestHelperFactory::searchAudit(const std::string& path) {
    auto d = buildSearch<BaseAudit>("GET", getUrl("BASE_URL/" + path), std::nullopt, std::nullopt);
    // Audit rows are arrays, not objects, hence arrayMapper. The lambda must capture nothing,
    // because JsonReader is a plain function pointer.
    d.arrayMapper = [](const Json& row) { return BaseAudit::fromArray(row); };
    return d;
}

std::string solrEscape(std::string_view text) {
    static constexpr std::string_view special = "+-&|!(){}[]^\"~*?:\\/ \t\n\r";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (special.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

} // namespace his
