#pragma once

// The ERP mail records, every key of the ERP's record in its order: the reader drops the ERP's
// false values first (they read as absent), the writer gives every key back in the table's order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/erp/erp_schema.h"

namespace his {

// One message of a channel or of a record's history ("mail.message").
struct MailMessage : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "MailMessage";
    static const ErpTable& table();
    static MailMessage fromJson(const Json& json);
    Json toJson() const override;

    // The id text ("null" without one).
    std::string idText() const { return id.value_or("null"); }
    // "create_date" as the ERP's wall-clock text, unshifted.
    std::optional<DateTime> createDateAsSent() const;
    // "create_date" as the ERP means it: universal time.
    std::optional<DateTime> createDate() const;
    // The time the message's line shows and its day: "create_date" in local time; none without
    // a date.
    std::optional<DateTime> shownTime() const;
    std::vector<std::int64_t> trackingValueIds() const;
    std::vector<std::int64_t> attachmentIds() const;
    // "author_id": [id, name]; empty when none.
    const Json& authorId() const;
    std::string authorName() const { return displayName(authorId()); }
    // The first element of "author_id" by the number reading; 0 without one.
    std::int64_t authorPartnerId() const;
    std::optional<std::string> body() const;
    std::optional<std::string> description() const;
    std::optional<std::string> messageType() const;
    std::optional<std::string> displayNameText() const;
};

// One field change recorded with a message ("mail.tracking.value").
struct MailTracking : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "MailTracking";
    static const ErpTable& table();
    static MailTracking fromJson(const Json& json);
    Json toJson() const override;

    // The ERP's id as text.
    std::string idText() const { return BaseTableId::id.value_or("null"); }
    std::string id() const { return idText(); }
    // "field_desc": the changed field's label.
    std::optional<std::string> fieldDesc() const;
    std::optional<std::string> fieldType() const;
    // The old and the new value as shown, by "field_type": a number's text, money as currency
    // text with "₮" (0₮ when absent), the short text of a choice or a char field, the long text of
    // a text field, a date-time's text; "null" for an absent value of these, "" for any other type.
    std::string oldValue() const;
    std::string newValue() const;

private:
    std::string shownValue(bool newSide) const;
};

// One follower of a record ("mail.followers").
struct MailFollower : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "MailFollower";
    static const ErpTable& table();
    static MailFollower fromJson(const Json& json);
    Json toJson() const override;

    // The ERP's id as text.
    std::string idText() const { return BaseTableId::id.value_or("null"); }
    std::string id() const { return idText(); }
    std::optional<std::string> name() const;
    // "partner_id": [id, name]; empty when none.
    const Json& partnerId() const;
    // The first element of "partner_id"; none when the follower has no partner.
    std::optional<std::int64_t> partner() const;
};

} // namespace his
