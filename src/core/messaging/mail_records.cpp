#include "core/messaging/mail_records.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using enum ErpForm;

std::vector<ErpKey> messageKeys() {
    return {
        {"author_id", relation},
        {"body", text},
        {"create_date", date},
        {"tracking_value_ids", idList},
    };
}

std::vector<ErpKey> trackingKeys() {
    return {
        {"id", idText},
        {"field_desc", text},
        {"field_type", text},
        {"old_value_integer", number},
        {"old_value_float", number},
        {"old_value_monetary", amount, kMoney},
        {"old_value_char", text},
        {"old_value_text", text},
        {"old_value_datetime", date},
        {"new_value_integer", number},
        {"new_value_float", number},
        {"new_value_monetary", amount, kMoney},
        {"new_value_char", text},
        {"new_value_text", text},
        {"new_value_datetime", date},
    };
}

// The text of a number as the ERP sent it: an integer without a fraction.
std::string numberText(const std::optional<double>& value, bool integer) {
    if (!value) return {};
    if (integer) return std::to_string(static_cast<std::int64_t>(*value));
    return Json(*value).dump();
}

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

std::optional<DateTime> MailMessage::createDate() const {
    const auto read = dateAt(HIS_ERP_ROW("create_date"));
    if (!read) return std::nullopt;
    // The ERP writes its times in universal time without a zone.
    if (read->isUtc()) return read;
    return DateTime::utc(read->year(), read->month(), read->day(), read->hour(), read->minute(), read->second(),
                         read->microsecond());
}

std::optional<DateTime> MailMessage::shownTime() const {
    const auto created = createDate();
    if (!created) return std::nullopt;
    return created->toLocal();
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

std::optional<std::string> MailTracking::fieldDesc() const { return textAt(HIS_ERP_ROW("field_desc")); }

std::optional<std::string> MailTracking::fieldType() const { return textAt(HIS_ERP_ROW("field_type")); }

std::string MailTracking::oldValue() const { return shownValue(false); }

std::string MailTracking::newValue() const { return shownValue(true); }

std::string MailTracking::shownValue(bool newSide) const {
    const std::string type = fieldType().value_or("");
    const auto row = [newSide](const char* oldKey, const char* newKey) {
        return table().indexOf(newSide ? newKey : oldKey);
    };
    if (type == "integer") return HIS_LOCAL::numberText(numberAt(row("old_value_integer", "new_value_integer")), true);
    if (type == "float") return HIS_LOCAL::numberText(numberAt(row("old_value_float", "new_value_float")), false);
    if (type == "monetary") {
        const auto money = moneyAt(row("old_value_monetary", "new_value_monetary"));
        return money ? money->format() : std::string();
    }
    if (type == "selection" || type == "char") return textAt(row("old_value_char", "new_value_char")).value_or("");
    if (type == "text") return textAt(row("old_value_text", "new_value_text")).value_or("");
    if (type == "datetime") {
        const auto date = dateAt(row("old_value_datetime", "new_value_datetime"));
        return date ? date->toPlainString() : std::string();
    }
    return {};
}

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
