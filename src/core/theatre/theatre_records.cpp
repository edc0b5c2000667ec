#include "core/theatre/theatre_records.h"

#include "core/base/schema.h"

namespace his {

void OperationTheatre::describe(Schema<OperationTheatre>& s) {
    using T = OperationTheatre;
    s.keepWhole(&T::raw)
        .required("id", &T::id)
        .field("name", &T::name)
        .field("status", &T::status)
        .field("description", &T::description);
}
HIS_RECORD_DEFAULTS(OperationTheatre)

} // namespace his
