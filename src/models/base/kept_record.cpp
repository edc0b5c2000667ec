/*
 * Returns a copy of a JSON object unchanged; null, arrays and scalars throw instead.
 */
#include "models/base/kept_record.h"

#include "api/model/base/schema.h"

namespace his {

Json KeptJsonRecord::keepRecordObject(const Json& json, const char* record) {
    if (!json.is_object()) throw RecordReadError(record, "", "object", jsonKindName(json));
    return json;
}

} // namespace his
