/*
 * Carries ids and records grouped by kind, such as patients, visits and services. The two request
 * types describe their wire fields in a Schema table, while the response is read by hand: both
 * fromJson overloads go through one template that fills a map per kind, copying from a const
 * document and moving out of a mutable one.
 */
#include "api/model/base/ids_map.h"

#include "api/model/base/schema.h"

namespace his {

// All nine parameters have the same type, so the compiler cannot catch swapped arguments;
// equipment comes before services here. They are taken by value and moved, which spares a copy for
// temporaries.
CreateBodyIdsMap::CreateBodyIdsMap(Ids patientIds_, Ids practitionerIds_, Ids organizationIds_,
                                   Ids locationIds_, Ids equipmentIds_, Ids serviceIds_,
                                   Ids specialityIds_, Ids orderDetailIds_, Ids visitIds_)
    : patientIds(std::move(patientIds_)), practitionerIds(std::move(practitionerIds_)),
      organizationIds(std::move(organizationIds_)), locationIds(std::move(locationIds_)),
      equipmentIds(std::move(equipmentIds_)), serviceIds(std::move(serviceIds_)),
      specialityIds(std::move(specialityIds_)), orderDetailIds(std::move(orderDetailIds_)),
      visitIds(std::move(visitIds_)) {}

void CreateBodyIdsMap::describe(Schema<CreateBodyIdsMap>& s) {
    s.field("patientIds", &CreateBodyIdsMap::patientIds)
        .field("practitionerIds", &CreateBodyIdsMap::practitionerIds)
        .field("organizationIds", &CreateBodyIdsMap::organizationIds)
        .field("locationIds", &CreateBodyIdsMap::locationIds)
        .field("equipmentIds", &CreateBodyIdsMap::equipmentIds)
        .field("serviceIds", &CreateBodyIdsMap::serviceIds)
        .field("specialityIds", &CreateBodyIdsMap::specialityIds)
        .field("orderDetailIds", &CreateBodyIdsMap::orderDetailIds)
        .field("visitIds", &CreateBodyIdsMap::visitIds);
}
HIS_RECORD_DEFAULTS(CreateBodyIdsMap)

bool CreateBodyIdsMap::isEmpty() const {
    // A list that is unset ends the loop with false just like one holding ids, so true means all
    // nine lists are present and have no entries.
    for (const Ids* ids : {&patientIds, &practitionerIds, &organizationIds, &locationIds, &equipmentIds,
                           &serviceIds, &specialityIds, &orderDetailIds, &visitIds})
        if (!*ids || !(*ids)->empty()) return false;
    return true;
}

namespace {

// J is deduced as const Json& or Json&, and its constness selects copying or moving below. A root
// that is not an object throws with an empty key.
template <class J> IdsMapResponse idsMapRead(J&& json) {
    if (!json.is_object()) throw RecordReadError("IdsMapResponse", "", "object", jsonKindName(json));
    IdsMapResponse out;
    // Pairs each wire key with the address of its map in out, so a new kind needs one more row
    // here.
    const std::pair<const char*, IdsMapResponse::Records*> kinds[] = {
        {"patients", &out.patients},         {"practitioners", &out.practitioners},
        {"organizations", &out.organizations}, {"locations", &out.locations},
        {"services", &out.services},         {"equipments", &out.equipments},
        {"specialities", &out.specialities}, {"orderDetails", &out.orderDetails},
        {"visits", &out.visits}};
    for (const auto& [key, records] : kinds) {
        auto it = json.find(key);
        // An absent or null kind leaves its map empty; another non-object value throws and names
        // the key.
        if (it == json.end() || it->is_null()) continue;
        if (!it->is_object()) throw RecordReadError("IdsMapResponse", key, "map", jsonKindName(*it));
        // get_ref must ask for a const reference on a const document, hence the conditional type.
        auto& entries = it->template get_ref<std::conditional_t<std::is_const_v<std::remove_reference_t<J>>,
                                                                const Json::object_t&, Json::object_t&>>();
        records->reserve(entries.size());
        for (auto& [id, record] : entries) {
            if constexpr (std::is_const_v<std::remove_reference_t<J>>) records->emplace(id, record);
            else records->emplace(id, std::move(record));
        }
    }
    return out;
}

} // namespace

IdsMapResponse IdsMapResponse::fromJson(const Json& json) { return idsMapRead(json); }
// The named parameter is an lvalue, so J becomes Json& and the records are moved out of the
// caller's document.
IdsMapResponse IdsMapResponse::fromJson(Json&& json) { return idsMapRead(json); }

void CreateBodyHisIds::describe(Schema<CreateBodyHisIds>& s) {
    // The derived practitionerIds entry yields a null Json whatever the object holds.
    s.field("patientIds", &CreateBodyHisIds::patientIds)
        .derived("practitionerIds", [](const CreateBodyHisIds&) { return Json(); })
        .field("serviceIds", &CreateBodyHisIds::serviceIds)
        .field("visitIds", &CreateBodyHisIds::visitIds)
        .field("orderDetailIds", &CreateBodyHisIds::orderDetailIds);
}
HIS_RECORD_DEFAULTS(CreateBodyHisIds)

} // namespace his
