#include "core/base/schema.h"

#include "core/base/log.h"

namespace his {

RecordReadError::RecordReadError(std::string record, std::string key, std::string expected,
                                 std::string actual)
    : std::runtime_error(record + ": \"" + key + "\" expected " + expected + ", got " + actual),
      record_(std::move(record)), key_(std::move(key)), expected_(std::move(expected)),
      actual_(std::move(actual)) {}

std::string jsonKindName(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "object";
    case Json::value_t::array: return "list";
    case Json::value_t::string: return "text";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "decimal";
    case Json::value_t::binary: return "binary";
    case Json::value_t::discarded: return "discarded";
    }
    return "unknown";
}

namespace {
namespace HIS_LOCAL {

std::optional<DateTime> dateFromText(std::string_view text, DateRead mode) {
    const bool lenient = mode == DateRead::LocalLenient || mode == DateRead::KeepZoneLenient;
    auto parsed = DateTime::parseIso(text);
    if (!parsed) {
        if (lenient) {
            diag::print("Invalid date format: " + std::string(text));
            return std::nullopt;
        }
        throw JsonTypeMismatch{"date-time", "\"" + std::string(text) + "\""};
    }
    if (mode == DateRead::Local || mode == DateRead::LocalLenient) return parsed->toLocal();
    return parsed;
}

} // namespace HIS_LOCAL
} // namespace

std::optional<DateTime> readDateTime(const Json& value, DateRead mode) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) throw JsonTypeMismatch{"date-time text"};
    return HIS_LOCAL::dateFromText(value.get_ref<const std::string&>(), mode);
}

Money JsonCodec<Money>::read(const Json& v) {
    if (!v.is_number()) throw JsonTypeMismatch{"amount"};
    try {
        return Money::read(v);
    } catch (const MoneyError& e) {
        throw JsonTypeMismatch{e.expected(), e.actual()};
    }
}

Money readMoneyText(const Json& v) {
    if (!v.is_string()) throw JsonTypeMismatch{"amount text"};
    try {
        return Money::parse(v.get_ref<const std::string&>());
    } catch (const MoneyError& e) {
        throw JsonTypeMismatch{e.expected(), e.actual()};
    }
}

Json writeDateTime(const std::optional<DateTime>& value) {
    return value ? Json(value->toIsoString()) : Json();
}

namespace schema_detail {
namespace {

using OptionalDate = std::optional<DateTime>;

template <DateRead mode> void readDate(void* member, const Json& v) {
    *static_cast<OptionalDate*>(member) = readDateTime(v, mode);
}
template <DateRead mode> void readDateView(void* member, const JsonView& v) {
    *static_cast<OptionalDate*>(member) = HIS_LOCAL::dateFromText(v.text(), mode);
}
void writeDate(const void* member, Json& out) { out = writeDateTime(*static_cast<const OptionalDate*>(member)); }

void readObject(void* member, const Json& v) {
    if (!v.is_object()) throw JsonTypeMismatch{"map"};
    *static_cast<std::optional<Json>*>(member) = v;
}
void writeKept(const void* member, Json& out) {
    const auto& kept = *static_cast<const std::optional<Json>*>(member);
    out = kept ? *kept : Json();
}

void readMoneyTextMember(void* member, const Json& v) { *static_cast<std::optional<Money>*>(member) = readMoneyText(v); }
void writeMoneyText(const void* member, Json& out) {
    const auto& amount = *static_cast<const std::optional<Money>*>(member);
    out = amount ? Json(amount->text()) : Json();
}

void readNumber(void* member, const Json& v) {
    if (!v.is_number()) throw JsonTypeMismatch{"number"};
    *static_cast<std::optional<Json>*>(member) = v;
}

void writeDateValue(const void* member, Json& out) { out = static_cast<const DateTime*>(member)->toIsoString(); }
void readNothing(void*, const Json&) {}

} // namespace

const MemberCodec dateCodecs[4] = {
    {&readDate<DateRead::Local>, &writeDate, &readDateView<DateRead::Local>},
    {&readDate<DateRead::LocalLenient>, &writeDate, &readDateView<DateRead::LocalLenient>},
    {&readDate<DateRead::KeepZone>, &writeDate, &readDateView<DateRead::KeepZone>},
    {&readDate<DateRead::KeepZoneLenient>, &writeDate, &readDateView<DateRead::KeepZoneLenient>},
};
const MemberCodec objectCodec{&readObject, &writeKept};
const MemberCodec moneyTextCodec{&readMoneyTextMember, &writeMoneyText};
const MemberCodec numberCodec{&readNumber, &writeKept};
const MemberCodec dateValueCodec{&readNothing, &writeDateValue};

} // namespace schema_detail

} // namespace his
