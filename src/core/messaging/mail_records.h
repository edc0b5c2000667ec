#pragma once

// The ERP mail records, kept whole: the reader checks the keys the chatter reads by the ERP
// decoding rule (cleaned style, so the ERP's false reads as empty) and keeps the map, which the
// writer gives back as it came.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/date_time.h"
#include "core/base/json_record.h"
#include "core/erp/erp_schema.h"

namespace his {

// One message of a record's history ("mail.message").
struct MailMessage : JsonRecordBase, ErpValues {
    static constexpr const char* kRecordName = "MailMessage";
    static const ErpTable& table();
    static MailMessage fromJson(const Json& json);

    // The ERP's clock time of "create_date", unconverted.
    std::optional<DateTime> createDate() const;
    // The time the message's line shows: "create_date" shifted by the fixed 8 hours of the
    // hospital's zone; none without a date.
    std::optional<DateTime> shownTime() const;
    std::vector<std::int64_t> trackingValueIds() const;
    // "author_id": [id, name]; empty when none.
    const Json& authorId() const;
    std::string authorName() const { return displayName(authorId()); }
    std::optional<std::string> body() const;
};

// One field change recorded with a message ("mail.tracking.value").
struct MailTracking : JsonRecordBase, ErpValues {
    static constexpr const char* kRecordName = "MailTracking";
    static const ErpTable& table();
    static MailTracking fromJson(const Json& json);

    // The ERP's id as text.
    std::string id() const;
};

// One follower of a record ("mail.followers").
struct MailFollower : JsonRecordBase, ErpValues {
    static constexpr const char* kRecordName = "MailFollower";
    static const ErpTable& table();
    static MailFollower fromJson(const Json& json);

    // The ERP's id as text.
    std::string id() const;
    std::optional<std::string> name() const;
    // "partner_id": [id, name]; empty when none.
    const Json& partnerId() const;
    // The first element of "partner_id"; none when the follower has no partner.
    std::optional<std::int64_t> partner() const;
};

} // namespace his
