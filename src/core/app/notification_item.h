#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/base_table.h"
#include "core/base/record.h"

namespace his {

// A notification addressed to a user. Read: its own keys ("params" left out), then the base
// keys. Written: the base keys, then its own keys with "params".
struct NotificationItem : BaseTableVoid {
    HIS_RECORD(NotificationItem, BaseTableVoid)
    std::optional<std::string> title;
    std::optional<std::string> body;
    std::optional<std::string> userId;
    std::optional<std::string> notificationType;
    std::optional<std::string> status;
    std::optional<std::string> language;
    std::optional<Json> params;  // any value
    std::optional<std::int64_t> retryCount;
    std::optional<std::string> lastError;
    std::optional<DateTime> scheduledAt;  // kept as written, not turned into local time
    std::optional<DateTime> readAt;       // absent while unread

    // The age on the tile, from the creation date to now, in the interface language: "3 days ago",
    // "1 hour ago", "12 minutes ago", else (or without a creation date) "just now".
    std::string ago() const;
};

} // namespace his
