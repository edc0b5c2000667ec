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
};

// A practitioner's named service package.

} // namespace his
