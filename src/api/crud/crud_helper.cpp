/*
 * Fills server replies with the records their ids point to, and keeps marked requests for later.
 * The join makes a first pass from the local boxes and collects the ids it could not find. One
 * request then asks the server for those, the answer is stored, and a second pass joins again.
 * EntityJoinState carries the found records and missed ids through both passes. If the request or
 * the reading of its answer fails, the caller gets the result of the first pass.
 */
#include "api/crud/crud_helper.h"

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "api/crud/crud.h"
#include "api/crud/crud_context.h"
#include "api/model/base/ids_map.h"
#include "extensions/json_text.h"
#include "models/app/failed_request.h"
#include "utils/log.h"

namespace his {
namespace {

// The values run from 0 to 7 and index the arrays of EntityJoinState. A new kind needs
// kEntityKinds raised with it and a case in entityBox.
enum class EntityKind { patients, practitioners, organizations, locations, equipments, services, specialities, visits };
constexpr std::size_t kEntityKinds = 8;

const char* entityBox(EntityKind k) {
    switch (k) {
    case EntityKind::patients: return "patients";
    case EntityKind::practitioners: return "practitioners";
    case EntityKind::organizations: return "organizations";
    case EntityKind::locations: return "locations";
    case EntityKind::equipments: return "equipments";
    case EntityKind::services: return "services";
    case EntityKind::specialities: return "specialities";
    // Visits have no local box. Null tells lookupEntity to look no further than the records held
    // in the state.
    case EntityKind::visits: return nullptr;
    }
    return nullptr;
}

// How a record meets an object the item already has. With kept, the item's object wins and nothing
// is looked up; with replaced, a found record wins; with merged, the record's fields are laid over
// the item's object.
enum class JoinRule { kept, replaced, merged };

struct EntityJoinRow {
    const char* idKey;
    const char* objectKey;
    EntityKind kind;
    JoinRule rule;
};

// Several id keys share one kind, and misses are collected by kind. A practitioner missed under
// both "creatorUserId" and "nurseId" is therefore asked for once.
constexpr std::array<EntityJoinRow, 21> kEntityJoinTable{{
    {"patientId", "patient", EntityKind::patients, JoinRule::kept},
    {"practitionerId", "practitioner", EntityKind::practitioners, JoinRule::replaced},
    {"organizationId", "organization", EntityKind::organizations, JoinRule::replaced},
    {"locationId", "location", EntityKind::locations, JoinRule::replaced},
    {"equipmentId", "equipment", EntityKind::equipments, JoinRule::kept},
    {"serviceId", "service", EntityKind::services, JoinRule::merged},
    {"creatorUserId", "creatorUser", EntityKind::practitioners, JoinRule::replaced},
    {"modifierUserId", "modifierUser", EntityKind::practitioners, JoinRule::replaced},
    {"performedById", "performedBy", EntityKind::practitioners, JoinRule::replaced},
    {"scheduledPractitionerId", "scheduledPractitioner", EntityKind::practitioners, JoinRule::replaced},
    {"requestedBy", "requested", EntityKind::practitioners, JoinRule::replaced},
    {"specialityId", "speciality", EntityKind::specialities, JoinRule::replaced},
    {"fromLocationId", "fromLocation", EntityKind::locations, JoinRule::replaced},
    {"toLocationId", "toLocation", EntityKind::locations, JoinRule::replaced},
    {"wardId", "ward", EntityKind::locations, JoinRule::replaced},
    {"mainPractitionerId", "mainPractitioner", EntityKind::practitioners, JoinRule::replaced},
    {"fromPractitionerId", "fromPractitioner", EntityKind::practitioners, JoinRule::replaced},
    {"approvedBy", "approvedByPractitioner", EntityKind::practitioners, JoinRule::replaced},
    {"visitId", "visit", EntityKind::visits, JoinRule::kept},
    {"nurseId", "nurse", EntityKind::practitioners, JoinRule::replaced},
    {"responsiblePractitionerId", "responsiblePractitioner", EntityKind::practitioners, JoinRule::replaced},
}};

// Per-call state, shared by every item and both passes of one join.
struct EntityJoinState {
    std::array<std::vector<std::string>, kEntityKinds> missing;  // first-missed order
    std::array<std::unordered_set<std::string>, kEntityKinds> missingSet;
    std::array<std::unordered_map<std::string, Json>, kEntityKinds> found;

    // The found records stay, so the second pass reuses them without reading the boxes again.
    void forgetMissing() {
        for (auto& m : missing) m.clear();
        for (auto& s : missingSet) s.clear();
    }
};

std::optional<Json> lookupEntity(EntityJoinState& state, EntityKind kind, const std::string& id) {
    const auto k = static_cast<std::size_t>(kind);
    if (const auto it = state.found[k].find(id); it != state.found[k].end()) return it->second;
    auto noteMissing = [&] {
        // The set keeps out duplicates while the vector keeps the order: misses of 5, 3, 5 are
        // sent as 5, 3.
        if (state.missingSet[k].insert(id).second) state.missing[k].push_back(id);
    };
    const char* box = entityBox(kind);
    if (!box) {
        noteMissing();
        return std::nullopt;
    }
    if (state.missingSet[k].count(id)) return std::nullopt;  // asked once per pass
    try {
        if (auto record = crud_context::readFromBox(box, id)) {
            state.found[k].emplace(id, *record);
            return record;
        }
    } catch (const std::exception& e) {
        diag::print(std::string("Error processing entity: ") + e.what());
        // An id whose read threw is not noted as missing, so the server is not asked for it, and
        // its next occurrence tries the box again.
        return std::nullopt;
    }
    noteMissing();
    return std::nullopt;
}

Json joinEntityItem(EntityJoinState& state, const Json& item) {
    // In the first pass this leaves getEntityMap and reaches its caller, as that pass runs outside
    // the try block.
    if (!item.is_object()) throw std::runtime_error("entity join: a reply item is not an object");
    // Rows read from item and write to out, so a record joined by one row cannot change what a
    // later row sees.
    Json out = item;
    for (const auto& row : kEntityJoinTable) {
        const auto idIt = item.find(row.idKey);
        if (idIt == item.end() || idIt->is_null()) continue;
        std::string id;
        if (idIt->is_string()) id = idIt->get<std::string>();
        else if (row.rule == JoinRule::merged) continue;  // only text service ids are joined
        else if (idIt->is_number()) id = textForm(*idIt);
        else throw std::runtime_error(std::string("entity join: \"") + row.idKey + "\" is not an id");

        const auto own = item.find(row.objectKey);
        // An object key that holds null counts as absent.
        const bool hasOwn = own != item.end() && !own->is_null();
        switch (row.rule) {
        case JoinRule::kept:
            // Leaving before the lookup also keeps the id out of the missing list, so no record is
            // requested that would go unused.
            if (hasOwn) break;
            if (auto record = lookupEntity(state, row.kind, id)) out[row.objectKey] = std::move(*record);
            break;
        case JoinRule::replaced:
            if (auto record = lookupEntity(state, row.kind, id)) out[row.objectKey] = std::move(*record);
            else if (!hasOwn) out[row.objectKey] = nullptr;  // the server's own object stays
            break;
        case JoinRule::merged: {
            // An own {"name":"a","price":1} with a record {"name":"b"} gives
            // {"name":"b","price":1}. With neither, the result is an empty object, never null.
            Json merged = hasOwn && own->is_object() ? *own : Json::object();
            if (auto record = lookupEntity(state, row.kind, id); record && record->is_object())
                for (auto it = record->begin(); it != record->end(); ++it) merged[it.key()] = it.value();
            out[row.objectKey] = std::move(merged);
            break;
        }
        }
    }
    return out;
}

// The item list of a reply: "data" when it is a list, else "result".
const Json* entityItems(const Json& reply) {
    // The pointer leads into the reply, which must stay alive and unchanged while the list is in
    // use.
    if (const auto d = reply.find("data"); d != reply.end() && d->is_array()) return &*d;
    if (const auto r = reply.find("result"); r != reply.end() && r->is_array()) return &*r;
    return nullptr;
}

Json joinEntityPass(EntityJoinState& state, const Json& reply, const Json* items) {
    // Without a list, the reply itself is the single item.
    if (!items) return joinEntityItem(state, reply);
    Json joined = Json::array();
    for (const auto& item : *items) joined.push_back(joinEntityItem(state, item));
    Json out = reply;
    // The joined list goes under "data" even when the items came from "result"; that key then
    // keeps its unjoined list.
    out["data"] = std::move(joined);
    return out;
}

std::vector<std::string> missingOf(const EntityJoinState& s, EntityKind k) {
    return s.missing[static_cast<std::size_t>(k)];
}

} // namespace

// The reply is taken by value so that it lives in the coroutine frame: items points into it and is
// used again after the co_await.
QCoro::Task<Json> CrudHelper::getEntityMap(Json reply) {
    if (const auto r = reply.find("result"); r != reply.end() && r->is_object()) co_return reply;
    EntityJoinState state;
    const Json* items = entityItems(reply);
    Json first = joinEntityPass(state, reply, items);

    // The lists are matched by position alone and share one type, so the compiler would not notice
    // two of them swapped.
    CreateBodyIdsMap body(missingOf(state, EntityKind::patients), missingOf(state, EntityKind::practitioners),
                          missingOf(state, EntityKind::organizations), missingOf(state, EntityKind::locations),
                          missingOf(state, EntityKind::equipments), missingOf(state, EntityKind::services),
                          missingOf(state, EntityKind::specialities), std::vector<std::string>{},
                          missingOf(state, EntityKind::visits));
    if (body.isEmpty()) co_return first;
    const Json bodyJson = body.toJson();
    diag::print("GET IDS BODY: " + textForm(bodyJson));

    // The reply can hold thousands of ids: it is read straight into hashed maps.
    const QUrl address(crud_context::hospitalServer().toString() + "/main/app/entity-map");
    auto answer = co_await Crud::baseRequest("POST", address, bodyJson, std::nullopt);
    if (!answer.isSuccess || !answer.body) co_return first;
    try {
        const IdsMapResponse found = IdsMapResponse::fromText(*answer.body);
        const std::pair<EntityKind, const IdsMapResponse::Records*> stored[] = {
            {EntityKind::equipments, &found.equipments},   {EntityKind::patients, &found.patients},
            {EntityKind::practitioners, &found.practitioners}, {EntityKind::organizations, &found.organizations},
            {EntityKind::locations, &found.locations},     {EntityKind::services, &found.services},
            {EntityKind::specialities, &found.specialities},
        };
        // Storing comes before the second pass, whose lookups read these boxes. Visits are not in
        // the list because entityBox gives null for them.
        for (const auto& [kind, records] : stored) {
            if (records->empty()) continue;
            Json list = Json::array();
            for (const auto& [id, record] : *records) list.push_back(record);
            crud_context::storeInBox(entityBox(kind), Json{{"data", std::move(list)}});
        }
        auto& visits = state.found[static_cast<std::size_t>(EntityKind::visits)];
        // With no box to go through, visits are put straight where lookupEntity looks first.
        for (const auto& [id, record] : found.visits) visits[id] = record;
        // Without this, lookupEntity would still treat the ids as missed and return nothing,
        // although their records are now in the boxes.
        state.forgetMissing();
        // A list is joined anew from the untouched reply, while a single item goes on from the
        // first result, where objects already joined under the kept rule count as its own.
        co_return items ? joinEntityPass(state, reply, items) : joinEntityItem(state, first);
    } catch (const std::exception& e) {
        diag::print(std::string("Error getting entity map: ") + e.what());
    }
    co_return first;
}

void CrudHelper::saveFailedRequest(const std::string& method, const QUrl& url, const Json& body) {
    if (!body.is_object()) return;
    const auto marker = body.find("requestType");
    // Only a body whose "requestType" is a text known to requestTypeFromString is kept; others are
    // passed over without a message.
    if (marker == body.end() || !marker->is_string()) return;
    const auto type = requestTypeFromString(marker->get<std::string>());
    if (!type) return;
    const auto record = FailedRequest::create(method, url, body, *type);
    try {
        crud_context::storeInBox("failedRequests", record.toJson());
    } catch (const std::exception& e) {
        // A failed save is logged and goes no further, so it does not reach the caller as an
        // exception.
        diag::printError(std::string("Error saving failed request: ") + e.what());
    }
}

} // namespace his
