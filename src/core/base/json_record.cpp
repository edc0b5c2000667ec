/*
 * Reads and writes text fields of records kept as whole JSON objects, and refuses a record that is
 * not an object.
 */
#include "core/base/json_record.h"

#include "core/base/schema.h"

namespace his {

Json JsonRecordBase::keepObject(const Json& json, const char* record) {
    if (!json.is_object()) throw RecordReadError(record, "", "object", jsonKindName(json));
    return json;
}

std::optional<std::string> keptText(const Json& map, const char* key) {
    // find gives end() for a value that is not an object, so such a map reads as nothing.
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::string> JsonRecordBase::text(const char* key) const { return keptText(raw, key); }

void JsonRecordBase::setText(const char* key, const std::optional<std::string>& value) {
    raw[key] = value ? Json(*value) : Json();
}

} // namespace his
