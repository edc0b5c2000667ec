#pragma once

// Records of other subsystems that are not built field by field yet: the reader keeps the JSON
// object whole and the writer gives it back; accessors cover the fields used so far.

#include <optional>
#include <string>

#include "core/base/record.h"

namespace his {

// The text under the key of a kept record map; nothing when absent or not a text.
std::optional<std::string> keptText(const Json& map, const char* key);

struct JsonRecordBase : BaseBody {
    Json raw = Json::object();
    Json toJson() const override { return raw; }

protected:
    // The record map must be an object; throws RecordReadError otherwise.
    static Json keepObject(const Json& json, const char* record);
    // The text under the key, nothing when absent or not a text.
    std::optional<std::string> text(const char* key) const;
    // Sets the key (null for nothing), keeping the key's place when present.
    void setText(const char* key, const std::optional<std::string>& value);
};

#define HIS_JSON_STAND_IN_READER(Name)                                                             \
    static constexpr const char* kRecordName = #Name;                                              \
    static Name fromJson(const ::his::Json& json) {                                                \
        Name r;                                                                                    \
        r.raw = keepObject(json, kRecordName);                                                     \
        return r;                                                                                  \
    }

// A stand-in record of its own name with nothing but the kept object.
#define HIS_JSON_STAND_IN(Name)                                                                    \
    struct Name : ::his::JsonRecordBase {                                                          \
        HIS_JSON_STAND_IN_READER(Name)                                                             \
    };

} // namespace his
