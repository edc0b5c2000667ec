/*
 * Binds the record's two optional texts to the fields "id" and "name".
 */
#include "core/lab/tube.h"

#include "core/base/schema.h"

namespace his {

void Tube::describe(Schema<Tube>& s) { s.field("id", &Tube::id).field("name", &Tube::name); }
HIS_RECORD_DEFAULTS(Tube)

} // namespace his
