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

    // "create_date" as the ERP writes it: universal time.
    std::optional<DateTime> createDate() const;
    // The time the message's line shows and its day: "create_date" in local time; none without
    // a date.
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
    // "field_desc": the changed field's label.
    std::optional<std::string> fieldDesc() const;
    std::optional<std::string> fieldType() const;
    // The old and the new value as shown, by "field_type": a number's text, money as currency
    // text with "₮", the short text of a choice or a char field, the long text of a text field,
    // a date-time's text; "" for any other type or a value that is not there.
    std::string oldValue() const;
    std::string newValue() const;

private:
    std::string shownValue(bool newSide) const;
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
