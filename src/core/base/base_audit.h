#pragma once

// One row of a record's audit history.

#include <optional>
#include <string>

#include "core/base/json_record.h"

namespace his {

// One entry of a record's audit history, read from one reply row [data, time stamp, action].
struct BaseAudit {
    static constexpr const char* kRecordName = "BaseAudit";
    std::optional<Json> data;       // the changed data, a map
    Json timestamp = Json::object();
    std::optional<std::string> action;
    // Throws RecordReadError when the row is not a list.
    static BaseAudit fromArray(const Json& row);
};


} // namespace his
