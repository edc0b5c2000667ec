#pragma once

// The flat request builders: one description per endpoint, nothing sent. The generic ones are
// here; each server area declares its own in its endpoint table (core/<area>/<area>_endpoints.h),
// in this namespace, one line each.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QUrl>

#include "core/net/call.h"

namespace his {

struct CreateBodyIdsMap;
struct IdsMapResponse;
struct BaseAudit;

namespace RequestHelperFactory {

// "BASE_URL" and "BASE_EBARIMT_URL" replaced by their configured addresses.
QUrl getUrl(std::string_view endpointTemplate);

inline constexpr Call<IdsMapResponse> getEntityMap{"POST", "BASE_URL/main/app/entity-map", {}, BodyRule::asGiven};
// The server's clock as it wrote it; PmsApi::getSystemDate reads the text.
inline constexpr Call<> getSystemDate{"GET", "BASE_URL/main/system-date/", {}, BodyRule::asGiven};

// The whole address template comes from the caller; the map goes out as given.
RequestHelper<> createRequest(const std::string& urlTemplate, Json body);
RequestHelper<> updateRequest(const std::string& urlTemplate, Json body);
// The caller decodes the search-index reply itself.
RequestHelper<> getSolr(const std::string& urlTemplate);
RequestHelperMultipart uploadFiles(std::vector<PickedFile> files);
// The audit history under the caller's path, one row array per entry.
RequestHelperSearch<BaseAudit> searchAudit(const std::string& path);

} // namespace RequestHelperFactory

// Text with the search index's query characters (+ - & | ! ( ) { } [ ] ^ " ~ * ? : \ /, the blank,
// tab, newline and carriage return) escaped by a backslash, so typed text stays one term.
std::string solrEscape(std::string_view text);

} // namespace his
