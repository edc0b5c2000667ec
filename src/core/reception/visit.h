#pragma once

// Records of the reception screens that episodes, appointments and practitioners read.

#include <optional>
#include <string>

#include "core/base/json_record.h"

namespace his {

// The visit record.
struct Visit : JsonRecordBase {
    HIS_RECORD(Visit, void)
    std::optional<std::string> id;
    using JsonRecordBase::text;  // the text under a key, nothing when absent or not text
};

// A practitioner's named service package.

} // namespace his
