#pragma once

// Records of the reception screens that episodes, appointments and practitioners read.

#include <optional>
#include <string>

#include "core/base/json_record.h"

namespace his {

// The visit record.
struct Visit : JsonRecordBase {
    static constexpr const char* kRecordName = "Visit";
    std::optional<std::string> id;
    static Visit fromJson(const Json& json);
};

// A practitioner's named service package.

} // namespace his
