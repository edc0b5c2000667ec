#include "core/reception/visit.h"

#include "core/base/schema.h"

namespace his {

void Visit::describe(Schema<Visit>& s) { s.keepWhole(&Visit::raw).field("id", &Visit::id); }
HIS_RECORD_DEFAULTS(Visit)

} // namespace his
