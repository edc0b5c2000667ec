#pragma once

#include <optional>
#include <string>

#include <QCoroTask>
#include <QUrl>

#include "core/base/json.h"

#include <memory>

namespace his {

struct JoinedPage;

// The entity join and the failed-request capture of the request pipeline.
class CrudHelper {
public:
    // Puts the referenced records (patients, practitioners, locations, ...) next to their ids at the
    // top level of every item of a reply. Missing records are fetched in one entity-map request and
    // cached. An item of a list that is not an object, or an id key that holds neither text nor
    // a number, is left as it is (the page's reader leaves out what does not read); a single
    // record of either kind throws.
    static QCoro::Task<Json> getEntityMap(Json reply);
    // The same join on a parsed page: each row gets pointers to the records, one tree per record
    // for the whole page, and the page's JSON form (toJson) is what the tree join gives.
    static QCoro::Task<std::shared_ptr<JoinedPage>> getEntityMap(std::shared_ptr<JoinedPage> page);

    // Keeps a marked write ("requestType") in the "failedRequests" box for a later resend; the
    // replay of a queued write (`replaces`: its entry's id) is kept over that entry. True when it
    // was kept.
    static bool saveFailedRequest(const std::string& method, const QUrl& url, const Json& body,
                                  const std::optional<std::string>& replaces = {});
};

} // namespace his
