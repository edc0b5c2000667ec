/*
 * Maps an ERP channel record to and from JSON through one table of keys and forms. fromJson()
 * fills the rows, the accessors read single rows by key, and toJson() writes the rows back through
 * the same table. DiscussProvider takes the message ids from here to load a chosen channel.
 */
#include "core/messaging/mail_channel.h"

#include "core/base/string_extensions.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using enum ErpForm;

// Each key carries the form its value is read in, and the accessors below use the reader that
// fits: textAt for text, idsAt for idList, dateAt for date. Change a form or a key here and its
// accessor has to follow.
std::vector<ErpKey> channelKeys() {
    return {
        {"id", idText},
        {"message_is_follower", flag},
        {"message_follower_ids", idList},
        {"message_partner_ids", idList},
        {"message_ids", idList},
        {"has_message", flag},
        {"message_needaction", flag},
        {"message_needaction_counter", count},
        {"message_has_error", flag},
        {"message_has_error_counter", count},
        {"message_attachment_count", count},
        {"message_main_attachment_id", idList},
        {"website_message_ids", idList},
        {"message_has_sms_error", flag},
        {"name", text},
        {"active", flag},
        {"channel_type", text},
        {"is_chat", flag},
        {"default_display_mode", text},
        {"description", text},
        {"image_128", text},
        {"avatar_128", text},
        {"channel_partner_ids", idList},
        {"channel_member_ids", idList},
        {"rtc_session_ids", idList},
        {"is_member", flag},
        {"member_count", count},
        {"group_ids", idList},
        {"uuid", text},
        {"group_public_id", count},
        {"invitation_url", text},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation},
        {"create_date", date},
        {"write_uid", relation},
        {"write_date", date},
        {"subscription_department_ids", relation},
    };
}

} // namespace HIS_LOCAL
} // namespace

const ErpTable& MailChannel::table() {
    // Built on the first call and shared by all channels from then on; C++ makes that first
    // construction happen once even with several threads.
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::channelKeys());
    return t;
}

MailChannel MailChannel::fromJson(const Json& json) {
    MailChannel r = readRowsWithId<MailChannel>(json);
    // The uuid is also copied from its row into the inherited member; a record without one leaves
    // that member as it was.
    if (const auto uuid = r.textAt(HIS_ERP_ROW("uuid"))) r.uuid = *uuid;
    return r;
}

Json MailChannel::toJson() const { return writeRows(table()); }

// The text "42" gives 42; a missing id goes in as "null", which is no number, and gives 0.
std::int64_t MailChannel::getId() const { return StringExtensions::toInt(id.value_or("null")); }

std::optional<std::string> MailChannel::name() const { return textAt(HIS_ERP_ROW("name")); }

std::optional<std::string> MailChannel::description() const { return textAt(HIS_ERP_ROW("description")); }

std::optional<std::string> MailChannel::channelType() const { return textAt(HIS_ERP_ROW("channel_type")); }

std::vector<std::int64_t> MailChannel::messageIds() const { return idsAt(HIS_ERP_ROW("message_ids")); }

std::vector<std::int64_t> MailChannel::channelPartnerIds() const { return idsAt(HIS_ERP_ROW("channel_partner_ids")); }

std::optional<DateTime> MailChannel::writeDate() const { return dateAt(HIS_ERP_ROW("write_date")); }

} // namespace his
