#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/erp/erp_schema.h"

namespace his {

// An ERP channel or direct chat ("mail.channel"), every key of the ERP's record in its order. The
// ERP's false reads as an absent value; the id is the text form of "id" ("null" without one).
struct MailChannel : BaseTableId, ErpValues {
    static constexpr const char* kRecordName = "MailChannel";
    static const ErpTable& table();
    static MailChannel fromJson(const Json& json);
    Json toJson() const override;

    // The id as an integer; 0 when its text is no number.
    std::int64_t getId() const;
    std::optional<std::string> name() const;
    std::optional<std::string> description() const;
    // "channel" or "chat".
    std::optional<std::string> channelType() const;
    std::vector<std::int64_t> messageIds() const;
    std::vector<std::int64_t> channelPartnerIds() const;
    // The last change, as the ERP wrote it (its wall-clock text, unshifted).
    std::optional<DateTime> writeDate() const;
};

} // namespace his
