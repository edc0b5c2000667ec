#include "core/directory/registry_records.h"

#include "core/base/schema.h"

namespace his {

void LocationPractitioner::describe(Schema<LocationPractitioner>& s) {
    s.remove("creatorUser").remove("modifierUser");
    s.field("practitionerId", &LocationPractitioner::practitionerId)
        .field("locationId", &LocationPractitioner::locationId)
        .field("location", &LocationPractitioner::location);
}
HIS_RECORD_DEFAULTS(LocationPractitioner)

} // namespace his
