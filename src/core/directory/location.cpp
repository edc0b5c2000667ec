/*
 * Builds a Location from a loose set of fields and declares how it maps to JSON. The constructor
 * serves code that knows only some fields, while describe() serves records that come from or go to
 * the server. A new field has to be added to the struct, to Fields, to the constructor and to
 * describe(), or it gets lost on one of these ways.
 */
#include "core/directory/location.h"

#include "core/base/schema.h"
#include "core/base/field_readers.h"

namespace his {

// The base takes its values by position, and several neighbours share the type optional string, so
// a swapped pair would still compile. f is the constructor's own copy, which is why its parts can
// be moved out. With only id set, the other optionals stay empty and voided is false.
Location::Location(Fields f)
    : BaseTableVoid(std::move(f.id), std::move(f.dateCreated), std::move(f.creatorUserId),
                    std::move(f.dateChanged), std::move(f.modifierUserId), std::move(f.uuid),
                    std::move(f.dateVoided), std::move(f.invalidatorUserId), std::move(f.voidReason),
                    f.voided),
      name(std::move(f.name)), status(std::move(f.status)), type(std::move(f.type)),
      description(std::move(f.description)), depth(f.depth), hasChild(f.hasChild),
      parentId(std::move(f.parentId)), parentLocation(std::move(f.parentLocation)),
      baseType(std::move(f.baseType)), organizationId(std::move(f.organizationId)),
      organization(std::move(f.organization)), displayName(std::move(f.displayName)) {}

void Location::describe(Schema<Location>& s) {
    using L = Location;
    // Base keys: "id" required, dates lenient and kept in their zone, no joined users.
    s.required("id", &L::id)
        .custom(
            "dateCreated", [](L& r, const Json& v) { r.dateCreated = field_readers::lenientZonedDate(v); },
            [](const L& r, Json& out) { out = writeDateTime(r.dateCreated); return true; })
        .custom(
            "dateChanged", [](L& r, const Json& v) { r.dateChanged = field_readers::lenientZonedDate(v); },
            [](const L& r, Json& out) { out = writeDateTime(r.dateChanged); return true; })
        .custom(
            "dateVoided", [](L& r, const Json& v) { r.dateVoided = field_readers::lenientZonedDate(v); },
            [](const L& r, Json& out) { out = writeDateTime(r.dateVoided); return true; })
        .remove("creatorUser")
        .remove("modifierUser");
    // parentLocation nests a whole Location, so reading and writing recurse up the tree; parentId
    // is a separate key, and neither is derived from the other.
    s.field("name", &L::name)
        .field("status", &L::status)
        .field("type", &L::type)
        .field("description", &L::description)
        .field("depth", &L::depth)
        .field("hasChild", &L::hasChild)
        .field("parentId", &L::parentId)
        .field("parentLocation", &L::parentLocation)
        .field("baseType", &L::baseType)
        .field("organizationId", &L::organizationId)
        .field("organization", &L::organization)
        .field("displayName", &L::displayName);
}
HIS_RECORD_DEFAULTS(Location)

} // namespace his
