#include "core/net/crud_helper.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/net/crud.h"
#include "core/net/crud_context.h"
#include "core/net/ids_map.h"
#include "core/net/joined_page.h"
#include "core/base/json_text.h"
#include "core/net/failed_request.h"
#include "core/base/log.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace entity_join_detail {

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
    case EntityKind::visits: return nullptr;
    }
    return nullptr;
}

enum class JoinRule { kept, replaced, merged };

struct EntityJoinRow {
    const char* idKey;
    const char* objectKey;
    EntityKind kind;
    JoinRule rule;
};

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
    // Shared with the store's memo: the rows point at these.
    std::array<std::unordered_map<std::string, std::shared_ptr<const Json>>, kEntityKinds> found;

    void forgetMissing() {
        for (auto& m : missing) m.clear();
        for (auto& s : missingSet) s.clear();
    }
};

// The record of an id, from this join's found records or else the kind's box; null when missing.
const Json* lookupEntity(EntityJoinState& state, EntityKind kind, const std::string& id) {
    const auto k = static_cast<std::size_t>(kind);
    if (const auto it = state.found[k].find(id); it != state.found[k].end()) return it->second.get();
    auto noteMissing = [&] {
        if (state.missingSet[k].insert(id).second) state.missing[k].push_back(id);
    };
    const char* box = entityBox(kind);
    if (!box) {
        noteMissing();
        return nullptr;
    }
    if (state.missingSet[k].count(id)) return nullptr;  // asked once per pass
    try {
        if (auto record = crud_context::readSharedFromBox(box, id))
            return state.found[k].emplace(id, std::move(record)).first->second.get();
    } catch (const std::exception& e) {
        diag::print(std::string("Error processing entity: ") + e.what());
        return nullptr;
    }
    noteMissing();
    return nullptr;
}

// The keys of the join table as a row of a parsed page names them: a rule's id key or its object
// key. Matched by length first, so most of a row's keys are passed over with one comparison.
struct JoinKey {
    std::size_t rule;
    bool object;  // the rule's object key, else its id key
};
std::optional<JoinKey> joinKeyOf(std::string_view key) {
    static const auto byLength = [] {
        std::array<std::vector<std::pair<std::string_view, JoinKey>>, 32> out;
        for (std::size_t r = 0; r < kEntityJoinTable.size(); ++r) {
            out[std::strlen(kEntityJoinTable[r].idKey)].push_back({kEntityJoinTable[r].idKey, {r, false}});
            out[std::strlen(kEntityJoinTable[r].objectKey)].push_back({kEntityJoinTable[r].objectKey, {r, true}});
        }
        return out;
    }();
    if (key.size() >= byLength.size()) return std::nullopt;
    // Keys of one length mostly differ at an end: compared there first.
    for (const auto& [name, joinKey] : byLength[key.size()])
        if (name.front() == key.front() && name.back() == key.back() && name == key) return joinKey;
    return std::nullopt;
}

// What each id of one pass over a page resolved to, per kind: every distinct id is looked up
// once per page. The texts are the reply's own (an id sent as a number: its text, kept here).
struct PageIds {
    // A record found for an id: its tree, and its number among the trees of the page.
    struct Found {
        const Json* record = nullptr;
        std::uint32_t tree = 0;
        bool null = false;
    };
    // The ids of one kind resolved so far: open addressing over a table of a power of two slots,
    // each id's hash kept beside it so that most probes compare no text. Ids are short texts: a
    // byte-wise hash is quick.
    class Resolved {
    public:
        // The record found for the id, looked up by `lookup` the first time the id is asked for
        // and then numbered from `trees`.
        template <class Lookup> const Found& get(std::string_view id, std::uint32_t& trees, Lookup&& lookup) {
            if ((used_ + 1) * 4 > slots_.size() * 3) grow();
            const std::uint64_t h = hashOf(id);
            Slot* slot = probe(h, id);
            if (!slot->taken) {
                const Json* record = lookup();
                *slot = Slot{h, id, Found{record, record ? ++trees : 0, record && record->is_null()}, true};
                ++used_;
            }
            return slot->found;
        }

    private:
        struct Slot {
            std::uint64_t hash = 0;
            std::string_view id;
            Found found;
            bool taken = false;
        };
        static std::uint64_t hashOf(std::string_view id) {
            std::uint64_t h = 14695981039346656037ull;
            for (const unsigned char c : id) h = (h ^ c) * 1099511628211ull;
            return h ^ (h >> 32);
        }
        // The id's slot, or the free slot where it goes.
        Slot* probe(std::uint64_t h, std::string_view id) {
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t i = h & mask;; i = (i + 1) & mask) {
                Slot& s = slots_[i];
                if (!s.taken || (s.hash == h && s.id == id)) return &s;
            }
        }
        void grow() {
            std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
            old.swap(slots_);
            for (const Slot& s : old)
                if (s.taken) *probe(s.hash, s.id) = s;
        }

        std::vector<Slot> slots_;
        std::size_t used_ = 0;
    };
    std::array<Resolved, kEntityKinds> resolved;
    std::deque<std::string> numberTexts;
    // The trees numbered so far; a page's count goes on from one pass to the next, so that a
    // number stands for one tree only.
    std::uint32_t ownTrees = 0;
    std::uint32_t* trees = &ownTrees;

    // The number of the empty object a merged key may be set to, one per pass.
    std::uint32_t emptyTreeNumber = 0;
    std::uint32_t emptyTree() { return emptyTreeNumber ? emptyTreeNumber : (emptyTreeNumber = ++*trees); }

    const Found& found(EntityJoinState& state, EntityKind kind, std::string_view id) {
        return resolved[static_cast<std::size_t>(kind)].get(id, *trees, [&] { return lookupEntity(state, kind, std::string(id)); });
    }
    const Json* resolve(EntityJoinState& state, EntityKind kind, std::string_view id) {
        return found(state, kind, id).record;
    }
};

// Throws for a single record whose id key holds no id; an item of a list is left as it is there
// (its reader names the key, or leaves the key alone).
void notAnId(bool listItem, const char* idKey) {
    if (!listItem) throw std::runtime_error(std::string("entity join: \"") + idKey + "\" is not an id");
}

// Joins one item in place: an item of a list (`listItem`), or the single record of a reply. Keys
// are found in one walk of the item; joined objects are set where the item has the key, else
// appended. An item of a list that is not an object is left alone: the page's reader leaves it out.
void joinEntityItem(EntityJoinState& state, PageIds& pageIds, Json& item, bool listItem) {
    if (!item.is_object()) {
        if (listItem) return;
        throw std::runtime_error("entity join: a reply item is not an object");
    }
    auto& entries = objectEntries(item);
    // Positions of the ids that hold a value and of the objects, found in one walk before room is
    // made for the appended objects.
    std::array<int, kEntityJoinTable.size()> idAt, objectAt;
    idAt.fill(-1);
    objectAt.fill(-1);
    std::size_t present = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto joinKey = joinKeyOf(entries[i].first);
        if (!joinKey) continue;
        if (joinKey->object) {
            objectAt[joinKey->rule] = static_cast<int>(i);
        } else if (!entries[i].second.is_null()) {
            idAt[joinKey->rule] = static_cast<int>(i);
            ++present;
        }
    }
    if (!present) return;
    // At most one append per id: with the room made, the id texts stay in place while objects are
    // appended.
    entries.reserve(entries.size() + present);
    for (std::size_t r = 0; r < kEntityJoinTable.size(); ++r) {
        if (idAt[r] < 0) continue;
        const auto& row = kEntityJoinTable[r];
        const Json& idValue = entries[static_cast<std::size_t>(idAt[r])].second;
        std::string_view id;
        if (idValue.is_string()) {
            id = idValue.get_ref<const std::string&>();
        } else if (row.rule == JoinRule::merged) {
            continue;  // only text service ids are joined
        } else if (idValue.is_number()) {
            id = pageIds.numberTexts.emplace_back(textForm(idValue));
        } else {
            notAnId(listItem, row.idKey);
            continue;
        }

        Json* own = objectAt[r] >= 0 ? &entries[static_cast<std::size_t>(objectAt[r])].second : nullptr;
        const bool hasOwn = own && !own->is_null();
        const auto slot = [&, own](const char* key) -> Json& {
            return own ? *own : entries.emplace_back(key, Json()).second;
        };
        switch (row.rule) {
        case JoinRule::kept:
            if (hasOwn) break;
            if (const Json* record = pageIds.resolve(state, row.kind, id)) slot(row.objectKey) = *record;
            break;
        case JoinRule::replaced:
            if (const Json* record = pageIds.resolve(state, row.kind, id)) slot(row.objectKey) = *record;
            else if (!hasOwn) slot(row.objectKey) = nullptr;  // the server's own object stays
            break;
        case JoinRule::merged: {
            Json merged = hasOwn && own->is_object() ? *own : Json::object();
            if (const Json* record = pageIds.resolve(state, row.kind, id); record && record->is_object())
                for (auto it = record->begin(); it != record->end(); ++it) merged[it.key()] = it.value();
            slot(row.objectKey) = std::move(merged);
            break;
        }
        }
    }
}

// Joins every item of a reply in place: its "data" list, else its "result" list (copied to
// "data"), else the reply itself. A second pass over the joined reply gives what a pass over the
// original would: every rule only fills in or replaces by what is now found.
void joinEntityPass(EntityJoinState& state, Json& reply) {
    const auto d = reply.find("data");
    Json* items = d != reply.end() && d->is_array() ? &*d : nullptr;
    if (!items) {
        if (const auto r = reply.find("result"); r != reply.end() && r->is_array()) {
            reply["data"] = *r;
            items = &reply["data"];
        }
    }
    PageIds pageIds;
    if (!items) {
        joinEntityItem(state, pageIds, reply, false);
        return;
    }
    for (auto& item : *items) joinEntityItem(state, pageIds, item, true);
}

// joinEntityItem on a row of a parsed page: the row's members are read from the reply, the
// objects it sets point at the found records (shared by every row) or at trees of the page. The
// row's id keys and object keys are both found in the one walk of its members.
void joinEntityRow(EntityJoinState& state, PageIds& pageIds, JoinedPage& page, JoinedObject& row) {
    static const Json kNull;
    static const Json kEmptyObject = Json::object();
    constexpr std::size_t kOnStack = 64;
    union OnStack {
        OnStack() {}  // left unset: filled by members()
        JsonView::Member at[kOnStack];
    } onStack;
    std::vector<JsonView::Member> more;
    JsonView::Member* members = onStack.at;
    std::size_t count = row.object.members(onStack.at, kOnStack);
    if (count > kOnStack) {
        more.resize(count);
        count = row.object.members(more.data(), count);
        members = more.data();
    }
    // Where the last value of each id key and of each object key is, as the tree keeps them.
    std::array<int, kEntityJoinTable.size()> idAt, objectAt;
    idAt.fill(-1);
    objectAt.fill(-1);
    for (std::size_t i = 0; i < count; ++i) {
        const auto joinKey = joinKeyOf(members[i].key);
        if (!joinKey) continue;
        if (joinKey->object) {
            objectAt[joinKey->rule] = static_cast<int>(i);
            continue;
        }
        idAt[joinKey->rule] = static_cast<int>(i);
    }
    // Room for a set per id that holds a value, from the page's store (a page holds many rows): the
    // second pass sets no more keys than the first has room for.
    std::size_t present = 0;
    for (const int at : idAt) present += at >= 0 && !members[at].value.isNull();
    if (!present) return;
    if (row.set.room() < present) {
        JoinedObject::Sets room = page.sets.take(present);
        for (const auto& s : row.set) room.push_back(s);
        row.set = room;
    }
    for (std::size_t r = 0; r < kEntityJoinTable.size(); ++r) {
        if (idAt[r] < 0) continue;
        const JsonView& idValue = members[idAt[r]].value;
        if (idValue.isNull()) continue;
        const auto& rule = kEntityJoinTable[r];
        std::string_view id;
        if (idValue.isString()) {
            id = idValue.text();
        } else if (rule.rule == JoinRule::merged) {
            continue;  // only text service ids are joined
        } else if (idValue.isNumber()) {
            id = pageIds.numberTexts.emplace_back(textForm(idValue.toJson()));
        } else {
            continue;  // no id: the row is left as the tree road leaves a list item
        }

        // The row's own object: what the join set (on the second pass), else the reply's.
        auto setAt = std::find_if(row.set.begin(), row.set.end(),
                                  [&](const JoinedObject::Set& s) { return s.key == rule.objectKey; });
        const bool isSet = setAt != row.set.end();
        const std::optional<JsonView> ownView =
            isSet || objectAt[r] < 0 ? std::nullopt : std::optional<JsonView>(members[objectAt[r]].value);
        const bool hasOwn = isSet ? !setAt->value->is_null() : ownView && !ownView->isNull();
        const auto put = [&](const JoinedObject::Set& value) {
            if (isSet) *setAt = value;
            else row.set.push_back(value);
        };
        const auto putFound = [&](const PageIds::Found& found) {
            put(JoinedObject::Set{rule.objectKey, found.record, true, found.null, found.tree});
        };
        switch (rule.rule) {
        case JoinRule::kept:
            if (hasOwn) break;
            if (const auto& found = pageIds.found(state, rule.kind, id); found.record) putFound(found);
            break;
        case JoinRule::replaced:
            if (const auto& found = pageIds.found(state, rule.kind, id); found.record) putFound(found);
            else if (!hasOwn) put({rule.objectKey, &kNull, true, true, 0});  // the server's own object stays
            break;
        case JoinRule::merged: {
            const bool ownObject = hasOwn && (isSet ? setAt->value->is_object() : ownView->isObject());
            const auto& found = pageIds.found(state, rule.kind, id);
            const Json* record = found.record;
            const bool recordObject = record && record->is_object();
            if (!ownObject) {
                // Nothing to merge into: the merged object is the record itself.
                if (recordObject) putFound(found);
                else put({rule.objectKey, &kEmptyObject, true, false, pageIds.emptyTree()});
                break;
            }
            // The row's own object with the record's fields over it: a tree of this row alone.
            Json merged = isSet ? *setAt->value : ownView->toJson();
            if (recordObject)
                for (auto it = record->begin(); it != record->end(); ++it) merged[it.key()] = it.value();
            page.owned.push_back(std::move(merged));
            put({rule.objectKey, &page.owned.back(), false, page.owned.back().is_null(), 0});
            break;
        }
        }
    }
}

// One pass of the join over a parsed page; a pass after the entity-map request looks up again
// what the first one missed.
void joinEntityPage(EntityJoinState& state, JoinedPage& page) {
    PageIds pageIds;
    pageIds.trees = &page.sharedTrees;
    for (auto& row : page.rows) joinEntityRow(state, pageIds, page, row);
}

std::vector<std::string> missingOf(const EntityJoinState& s, EntityKind k) {
    return s.missing[static_cast<std::size_t>(k)];
}


// The entity-map request for the ids no box had; the records it returns are stored in their
// boxes and, with the visits, found for the second pass. False when there is no second pass.
QCoro::Task<bool> fetchMissingEntities(std::shared_ptr<EntityJoinState> state) {
    CreateBodyIdsMap body(missingOf(*state, EntityKind::patients), missingOf(*state, EntityKind::practitioners),
                          missingOf(*state, EntityKind::organizations), missingOf(*state, EntityKind::locations),
                          missingOf(*state, EntityKind::equipments), missingOf(*state, EntityKind::services),
                          missingOf(*state, EntityKind::specialities), std::vector<std::string>{},
                          missingOf(*state, EntityKind::visits));
    if (body.isEmpty()) co_return false;
    const Json bodyJson = body.toJson();
    diag::print("GET IDS BODY: " + textForm(bodyJson));

    // The reply can hold thousands of ids: it is read straight into hashed maps.
    const QUrl address(crud_context::hospitalServer().toString() + "/main/app/entity-map");
    auto answer = co_await Crud::baseRequest("POST", address, bodyJson, std::nullopt);
    if (!answer.isSuccess || !answer.body) co_return false;
    try {
        const IdsMapResponse found = IdsMapResponse::fromText(*answer.body);
        const std::pair<EntityKind, const IdsMapResponse::Records*> stored[] = {
            {EntityKind::equipments, &found.equipments},   {EntityKind::patients, &found.patients},
            {EntityKind::practitioners, &found.practitioners}, {EntityKind::organizations, &found.organizations},
            {EntityKind::locations, &found.locations},     {EntityKind::services, &found.services},
            {EntityKind::specialities, &found.specialities},
        };
        for (const auto& [kind, records] : stored) {
            if (records->empty()) continue;
            Json list = Json::array();
            for (const auto& [id, record] : *records) list.push_back(record);
            crud_context::storeInBox(entityBox(kind), Json{{"data", std::move(list)}});
        }
        auto& visits = state->found[static_cast<std::size_t>(EntityKind::visits)];
        for (const auto& [id, record] : found.visits) visits[id] = std::make_shared<const Json>(record);
        state->forgetMissing();
    } catch (const std::exception& e) {
        diag::print(std::string("Error getting entity map: ") + e.what());
        co_return false;
    }
    co_return true;
}

} // namespace entity_join_detail
using namespace entity_join_detail;

QCoro::Task<Json> CrudHelper::getEntityMap(Json reply) {
    if (const auto r = reply.find("result"); r != reply.end() && r->is_object()) co_return reply;
    auto state = std::make_shared<EntityJoinState>();
    joinEntityPass(*state, reply);
    const bool again = co_await fetchMissingEntities(state);
    if (again) joinEntityPass(*state, reply);
    co_return reply;
}

QCoro::Task<std::shared_ptr<JoinedPage>> CrudHelper::getEntityMap(std::shared_ptr<JoinedPage> page) {
    if (page->tree) {
        Json joined = co_await getEntityMap(std::move(*page->tree));
        page->tree = std::move(joined);
        co_return page;
    }
    auto state = std::make_shared<EntityJoinState>();
    page->records = state;
    joinEntityPage(*state, *page);
    const bool again = co_await fetchMissingEntities(state);
    if (again) joinEntityPage(*state, *page);
    co_return page;
}

bool CrudHelper::saveFailedRequest(const std::string& method, const QUrl& url, const Json& body,
                                   const std::optional<std::string>& replaces) {
    if (!body.is_object()) return false;
    const auto marker = body.find("requestType");
    if (marker == body.end() || !marker->is_string()) return false;
    const auto type = requestTypeFromString(marker->get<std::string>());
    if (!type) return false;
    FailedRequest record = FailedRequest::create(method, url, body, *type);
    if (replaces && !replaces->empty()) record.id = *replaces;
    try {
        crud_context::storeInBox("failedRequests", record.toJson());
    } catch (const std::exception& e) {
        diag::printError(std::string("Error saving failed request: ") + e.what());
        return false;
    }
    return true;
}

} // namespace his
