/*
 * Maps three ERP mail records, messages, tracked field changes and followers, to and from JSON,
 * each through its own table of keys and forms. The accessors read single rows on demand, and a
 * few derive more: message times become universal and then local time, a reference pair yields its
 * partner id, and a tracked change picks the column that fits its field type and gives it as text.
 * DiscussProvider reads messages from here and uses their attachment ids for its next search.
 */
#include "core/messaging/mail_records.h"

#include "core/base/money.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using enum ErpForm;

// The forms decide which reader an accessor may use: attachment_ids and tracking_value_ids are
// idList rows read with idsAt, while author_id is a relation read with listAt as a list whose
// first element is the id.
std::vector<ErpKey> messageKeys() {
    return {
        {"id", idText},
        {"subject", text},
        {"date", date},
        {"body", text},
        {"description", text},
        {"preview", text},
        {"attachment_ids", idList},
        {"parent_id", relation},
        {"child_ids", relation},
        {"model", text},
        {"res_id", count},
        {"record_name", text},
        {"link_preview_ids", relation},
        {"message_type", text},
        {"subtype_id", relation},
        // The ERP fills some flags with a reference once set: kept as received.
        {"mail_activity_type_id", flag, kLenient},
        {"is_internal", flag},
        {"email_from", text},
        {"author_id", relation},
        {"author_avatar", text},
        {"author_guest_id", flag, kLenient},
        {"is_current_user_or_guest_author", flag},
        {"partner_ids", relation},
        {"notified_partner_ids", relation},
        {"needaction", flag},
        {"has_error", flag},
        {"notification_ids", relation},
        {"starred_partner_ids", relation},
        {"starred", flag},
        {"tracking_value_ids", idList},
        {"reply_to_force_new", flag},
        {"message_id", text},
        {"reply_to", text},
        {"mail_server_id", flag, kLenient},
        {"email_layout_xmlid", flag, kLenient},
        {"email_add_signature", flag},
        {"mail_ids", relation},
        {"canned_response_ids", relation},
        {"reaction_ids", relation},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation},
        {"create_date", date},
        {"write_uid", relation},
        {"write_date", date},
        {"rating_ids", relation},
        {"rating_value", number},
        {"has_sms_error", flag},
        {"snailmail_error", flag},
        {"letter_ids", relation},
    };
}

// Values come in old and new columns, one pair for each kind of value, and field_type tells which
// pair counts. shownValue() looks these columns up by name, so a key renamed here must be renamed
// there too. The monetary pair carries kMoney and is read with moneyAt, the other numbers with
// numberAt.
std::vector<ErpKey> trackingKeys() {
    return {
        {"id", idText},
        {"field", relation},
        {"field_desc", text},
        {"field_type", text},
        {"field_groups", relation, kLenient},
        {"old_value_integer", number},
        {"old_value_float", number},
        {"old_value_monetary", number, kMoney},
        {"old_value_char", text},
        {"old_value_text", text},
        {"old_value_datetime", date},
        {"new_value_integer", number},
        {"new_value_float", number},
        {"new_value_monetary", number, kMoney},
        {"new_value_char", text},
        {"new_value_text", text},
        {"new_value_datetime", date},
        {"currency_id", relation},
        {"mail_message_id", relation},
        {"tracking_sequence", number},
        {"__last_update", date},
        {"display_name", text},
        {"create_uid", relation},
        {"create_date", date},
        {"write_uid", relation},
        {"write_date", date},
    };
}

// partner_id is a relation, from which partner() takes the first element.
std::vector<ErpKey> followerKeys() {
    return {
        {"id", idText},
        {"res_model", text},
        {"res_id", integer, kLenient},
        {"partner_id", relation},
        {"subtype_ids", relation},
        {"name", text},
        {"email", text},
        {"is_active", flag},
        {"__last_update", date},
        {"display_name", text},
    };
}

// The text of a number as the ERP sent it: an integer without a fraction; "null" for none.
std::string numberText(const std::optional<double>& value, bool integer) {
    // The value arrives as a double in both cases, so the flag decides the text: 5.0 gives "5" as
    // an integer and "5.0" otherwise, and 2.5 gives "2.5". The cast cuts any fraction off instead
    // of rounding.
    if (!value) return "null";
    if (integer) return std::to_string(static_cast<std::int64_t>(*value));
    return Json(*value).dump();
}

std::string orNull(const std::optional<std::string>& value) { return value.value_or("null"); }

} // namespace HIS_LOCAL
} // namespace

const ErpTable& MailMessage::table() {
    // One table for all messages, built on first use; the tracking and follower tables work the
    // same way.
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::messageKeys());
    return t;
}

MailMessage MailMessage::fromJson(const Json& json) { return readRowsWithId<MailMessage>(json); }

Json MailMessage::toJson() const { return writeRows(table()); }

std::optional<DateTime> MailMessage::createDateAsSent() const { return dateAt(HIS_ERP_ROW("create_date")); }

std::optional<DateTime> MailMessage::createDate() const {
    const auto read = createDateAsSent();
    if (!read) return std::nullopt;
    // The ERP writes its times in universal time without a zone.
    if (read->isUtc()) return read;
    // Only the label changes, not the clock: 08:30 without a zone becomes 08:30 universal time.
    // Converting it as local time instead would shift it by the device's offset, and shownTime()
    // would then show the wrong hour.
    return DateTime::utc(read->year(), read->month(), read->day(), read->hour(), read->minute(), read->second(),
                         read->microsecond());
}

std::optional<DateTime> MailMessage::shownTime() const {
    const auto created = createDate();
    if (!created) return std::nullopt;
    // Works on createDate(), not on the raw text, so that the offset is applied exactly once:
    // 08:30 universal time shows as 16:30 on a device at +08:00.
    return created->toLocal();
}

std::vector<std::int64_t> MailMessage::trackingValueIds() const { return idsAt(HIS_ERP_ROW("tracking_value_ids")); }

std::vector<std::int64_t> MailMessage::attachmentIds() const { return idsAt(HIS_ERP_ROW("attachment_ids")); }

const Json& MailMessage::authorId() const { return listAt(HIS_ERP_ROW("author_id")); }

std::int64_t MailMessage::authorPartnerId() const {
    const Json& pair = authorId();
    // Emptiness is tested first because front() on an empty list is undefined. A pair such as [7,
    // "Sales"] gives 7; an empty list or a first element that is no integer gives 0.
    // DiscussProvider holds only partner ids above 0, so a message without an author never matches
    // the current user.
    if (pair.empty()) return 0;
    return ErpRead::integerOf(&pair.front()).value_or(0);
}

std::optional<std::string> MailMessage::body() const { return textAt(HIS_ERP_ROW("body")); }

std::optional<std::string> MailMessage::description() const { return textAt(HIS_ERP_ROW("description")); }

std::optional<std::string> MailMessage::messageType() const { return textAt(HIS_ERP_ROW("message_type")); }

std::optional<std::string> MailMessage::displayNameText() const { return textAt(HIS_ERP_ROW("display_name")); }

const ErpTable& MailTracking::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::trackingKeys());
    return t;
}

MailTracking MailTracking::fromJson(const Json& json) {
    MailTracking r = readRows<MailTracking>(json);
    // readRows() is used here instead of the readRowsWithId() of messages, so the id is copied
    // from its row by hand. The qualified name selects the member of BaseTableId.
    r.BaseTableId::id = r.textAt(HIS_ERP_ROW("id"));
    return r;
}

Json MailTracking::toJson() const { return writeRows(table()); }

std::optional<std::string> MailTracking::fieldDesc() const { return textAt(HIS_ERP_ROW("field_desc")); }

std::optional<std::string> MailTracking::fieldType() const { return textAt(HIS_ERP_ROW("field_type")); }

std::string MailTracking::oldValue() const { return shownValue(false); }

std::string MailTracking::newValue() const { return shownValue(true); }

std::string MailTracking::shownValue(bool newSide) const {
    // A missing field type becomes an empty string, matches none of the cases below and ends in
    // the empty result.
    const std::string type = fieldType().value_or("");
    // Picks the column name by side and finds its row in the tracking table, so that old and new
    // values share one chain of cases. For a "float" change, oldValue() reads old_value_float and
    // newValue() reads new_value_float.
    const auto row = [newSide](const char* oldKey, const char* newKey) {
        return table().indexOf(newSide ? newKey : oldKey);
    };
    if (type == "integer") return HIS_LOCAL::numberText(numberAt(row("old_value_integer", "new_value_integer")), true);
    if (type == "float") return HIS_LOCAL::numberText(numberAt(row("old_value_float", "new_value_float")), false);
    // No amount formats as 0, as the text "null" reads as no number.
    if (type == "monetary") return moneyAt(row("old_value_monetary", "new_value_monetary")).value_or(Money()).format();
    // A selection has no columns of its own and shares those of char.
    if (type == "selection" || type == "char") return HIS_LOCAL::orNull(textAt(row("old_value_char", "new_value_char")));
    if (type == "text") return HIS_LOCAL::orNull(textAt(row("old_value_text", "new_value_text")));
    if (type == "datetime") {
        // Shown without the steps createDate() and shownTime() take for a message: no universal
        // time label is put on and toLocal() is not called.
        const auto date = dateAt(row("old_value_datetime", "new_value_datetime"));
        return date ? date->toPlainString() : std::string("null");
    }
    // A field type not handled above gives an empty text, which differs from "null", the text for
    // a handled type without a value; monetary is the exception, as it formats a missing amount as
    // zero.
    return {};
}

const ErpTable& MailFollower::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::followerKeys());
    return t;
}

MailFollower MailFollower::fromJson(const Json& json) {
    MailFollower r = readRows<MailFollower>(json);
    // Set by hand after readRows(), as for tracking records.
    r.BaseTableId::id = r.textAt(HIS_ERP_ROW("id"));
    return r;
}

Json MailFollower::toJson() const { return writeRows(table()); }

std::optional<std::string> MailFollower::name() const { return textAt(HIS_ERP_ROW("name")); }

const Json& MailFollower::partnerId() const { return listAt(HIS_ERP_ROW("partner_id")); }

std::optional<std::int64_t> MailFollower::partner() const {
    const Json& pair = partnerId();
    // Same reading as authorPartnerId(), but a missing partner stays nullopt here instead of
    // turning into 0, so callers have to test for it.
    if (pair.empty()) return std::nullopt;
    return ErpRead::integerOf(&pair.front());
}

} // namespace his
