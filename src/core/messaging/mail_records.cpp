#include "core/messaging/mail_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using enum ErpForm;

// The fixed offset of the hospital's zone that the message lines add to the ERP's UTC text.
constexpr std::int64_t kShownShiftSeconds = 8 * 3600;

std::vector<ErpKey> messageKeys() {
    return {
        {"author_id", relation},
        {"body", text},
        {"create_date", date},
        {"tracking_value_ids", idList},
    };
}

std::vector<ErpKey> trackingKeys() { return {{"id", idText}}; }

std::vector<ErpKey> followerKeys() {
    return {
        {"id", idText},
        {"name", text},
        {"partner_id", relation},
    };
}

} // namespace HIS_LOCAL
} // namespace

const ErpTable& MailMessage::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::messageKeys());
    return t;
}

MailMessage MailMessage::fromJson(const Json& json) {
    MailMessage r = readRows<MailMessage>(json);
    r.raw = json;
    return r;
}

std::optional<DateTime> MailMessage::createDate() const { return dateAt(HIS_ERP_ROW("create_date")); }

std::optional<DateTime> MailMessage::shownTime() const {
    const auto created = createDate();
    if (!created) return std::nullopt;
    return created->addSeconds(HIS_LOCAL::kShownShiftSeconds);
}

std::vector<std::int64_t> MailMessage::trackingValueIds() const { return idsAt(HIS_ERP_ROW("tracking_value_ids")); }

const Json& MailMessage::authorId() const { return listAt(HIS_ERP_ROW("author_id")); }

std::optional<std::string> MailMessage::body() const { return textAt(HIS_ERP_ROW("body")); }

const ErpTable& MailTracking::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::trackingKeys());
    return t;
}

MailTracking MailTracking::fromJson(const Json& json) {
    MailTracking r = readRows<MailTracking>(json);
    r.raw = json;
    return r;
}

std::string MailTracking::id() const { return textAt(HIS_ERP_ROW("id")).value_or("null"); }

const ErpTable& MailFollower::table() {
    static const ErpTable t(kRecordName, ErpStyle::cleaned, HIS_LOCAL::followerKeys());
    return t;
}

MailFollower MailFollower::fromJson(const Json& json) {
    MailFollower r = readRows<MailFollower>(json);
    r.raw = json;
    return r;
}

std::string MailFollower::id() const { return textAt(HIS_ERP_ROW("id")).value_or("null"); }

std::optional<std::string> MailFollower::name() const { return textAt(HIS_ERP_ROW("name")); }

const Json& MailFollower::partnerId() const { return listAt(HIS_ERP_ROW("partner_id")); }

std::optional<std::int64_t> MailFollower::partner() const {
    const Json& pair = partnerId();
    if (pair.empty()) return std::nullopt;
    return ErpRead::integerOf(&pair.front());
}

} // namespace his
