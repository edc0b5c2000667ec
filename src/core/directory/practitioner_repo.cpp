/*
 * Fetches the locations below a practitioner's own, the practitioner's service packages and the
 * sidebar menu. Each coroutine awaits one reply and answers a failure or a missing result with an
 * empty list, so a caller cannot tell failure from nothing found. getMenu hands the raw reply text
 * to readMenu, which needs no network.
 */
#include "core/directory/practitioner_repo.h"

#include "core/base/json_parse.h"
#include "core/directory/directory_endpoints.h"
#include "core/base/base_filter.h"
#include "core/directory/location.h"
#include "core/base/base_bodies.h"
#include "core/directory/practitioner_bodies.h"
#include "core/directory/practitioner.h"
#include "core/directory/service.h"
#include "core/directory/side_bar_menu_model.h"

namespace his {

QCoro::Task<std::vector<std::string>> Practitioner::getLocationIds() const {
    // Without any links this stays an empty array, and the search is still sent. A link without a
    // location id adds "".
    Json parents = Json::array();
    if (locationPractitioners)
        for (const auto& link : *locationPractitioners) parents.push_back(link.locationId.value_or(""));
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("parentId", "EQ", parents);
    const auto reply = co_await PmsApi::searchLocation(filter);
    std::vector<std::string> ids;
    if (!reply.isSuccess || !reply.result) co_return ids;
    for (const auto& location : reply.result->data) ids.push_back(location.id.value_or(""));
    co_return ids;
}

PractitionerRepoImpl& PractitionerRepoImpl::instance() {
    static PractitionerRepoImpl repo;
    return repo;
}

QCoro::Task<std::vector<PractitionerPackageService>>
PractitionerRepoImpl::searchPractitionerPackageService(const BaseFilter& filter) {
    auto reply = co_await send(RequestHelperFactory::searchPractitionerPackageService(filter));
    if (!reply.isSuccess || !reply.result) co_return std::vector<PractitionerPackageService>{};
    // The reply is not const, so its list can be moved out instead of copied.
    co_return std::move(reply.result->data);
}

std::vector<SideBarMenuModel> PractitionerRepoImpl::readMenu(const std::string& body) {
    std::vector<SideBarMenuModel> out;
    const Json reply = parseJsonOrDiscarded(body);
    // The order matters: contains comes before the index because a const Json cannot add a missing
    // key when indexed.
    if (!reply.is_object() || !reply.contains("item") || !reply["item"].is_array()) return out;
    try {
        for (const auto& e : reply["item"]) out.push_back(SideBarMenuModel::fromJson(e));
    } catch (const std::exception&) {
        // One bad entry drops the whole menu: if the third of three entries throws, the two
        // already read are discarded too.
        out.clear();
    }
    return out;
}

QCoro::Task<std::vector<SideBarMenuModel>> PractitionerRepoImpl::getMenu() {
    const auto reply = co_await send(requestMap(Json::object()));
    if (!reply.isSuccess || !reply.body) co_return std::vector<SideBarMenuModel>{};
    co_return readMenu(*reply.body);
}


} // namespace his
