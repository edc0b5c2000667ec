/*
 * Binds a tube's "id" and "name" keys to its fields.
 */
#include "models/lab/tube.h"

#include "api/model/base/schema.h"

namespace his {

void Tube::describe(Schema<Tube>& s) { s.field("id", &Tube::id).field("name", &Tube::name); }
HIS_RECORD_DEFAULTS(Tube)

} // namespace his
