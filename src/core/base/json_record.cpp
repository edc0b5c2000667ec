#include "core/base/json_record.h"

#include "core/base/schema.h"

namespace his {

Json JsonRecordBase::keepObject(const Json& json, const char* record) {
    if (!json.is_object()) throw RecordReadError(record, "", "object", jsonKindName(json));
    return json;
}

std::optional<std::string> JsonRecordBase::text(const char* key) const {
    const auto it = raw.find(key);
    if (it == raw.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void JsonRecordBase::setText(const char* key, const std::optional<std::string>& value) {
    raw[key] = value ? Json(*value) : Json();
}

} // namespace his
