#pragma once

// Records of the reception screens that episodes, appointments and practitioners read.

#include <optional>
#include <string>

#include "core/base/json_record.h"
#include "core/base/wire_enum.h"

namespace his {

// A visit's "status".
enum class VisitStatus { Unknown, Scheduled, InProgress, OnHold, Complete };
HIS_WIRE_ENUM(VisitStatus, {VisitStatus::Scheduled, "SCHEDULED"}, {VisitStatus::InProgress, "IN_PROGRESS"},
              {VisitStatus::OnHold, "ON_HOLD"}, {VisitStatus::Complete, "COMPLETE"});

// The visit record.
struct Visit : JsonRecordBase {
    HIS_RECORD(Visit, void)
    std::optional<std::string> id;
    using JsonRecordBase::text;  // the text under a key, nothing when absent or not text
};

// A practitioner's named service package.

} // namespace his
