/*
 * Ties each member of an allergy to the key of the same name under which it is written.
 */
#include "core/inpatient/allergy.h"

#include "core/base/schema.h"

namespace his {

void Allergy::describe(Schema<Allergy>& s) {
    s.field("name", &Allergy::name)
        .field("reaction", &Allergy::reaction)
        .field("category", &Allergy::category)
        .field("criticality", &Allergy::criticality)
        .field("comment", &Allergy::comment);
}
HIS_BODY_DEFAULTS(Allergy)

} // namespace his
