#include "core/erp/drug.h"

#include <charconv>

#include "core/base/body_schema.h"
#include "core/base/json_text.h"
#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using TextMember = std::string Drug::*;
using NumberMember = Json Drug::*;

// The value when it is text, else "".
void lenientText(Schema<Drug>& s, const char* key, TextMember member) {
    s.custom(
        key, [member](Drug& r, const Json& v) { r.*member = v.is_string() ? v.get<std::string>() : std::string(); },
        nullptr);
}

// The value when it is a number, else 0.
void lenientNumber(Schema<Drug>& s, const char* key, NumberMember member) {
    s.custom(key, [member](Drug& r, const Json& v) { r.*member = v.is_number() ? v : Json(0); }, nullptr);
}

std::vector<Json> listOrEmpty(const Json& v) { return v.is_array() ? v.get<std::vector<Json>>() : std::vector<Json>(); }

// The display name of an ERP reference [id, name]; nothing when the value is no such pair.
std::optional<std::string> referenceName(const Json& v) {
    if (!v.is_array() || v.size() < 2 || !v[1].is_string()) return std::nullopt;
    return v[1].get<std::string>();
}

std::vector<std::string> commaParts(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return parts;
        from = comma + 1;
    }
}

// The reply without the entries whose value is the ERP's false.
Json withoutFalse(const Json& json) {
    if (!json.is_object()) return json;
    Json out = Json::object();
    for (auto it = json.begin(); it != json.end(); ++it)
        if (!(it->is_boolean() && !it->get<bool>())) out[it.key()] = *it;
    return out;
}

} // namespace HIS_LOCAL
} // namespace

void Drug::describe(Schema<Drug>& s) {
    using D = Drug;
    for (const char* key : {"dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid"}) s.remove(key);
    s.keepWhole(&D::raw).custom("id", [](D& r, const Json& v) { r.id = textForm(v); }, nullptr);
    s.field("name", &D::name);
    body::number(s, "qty_available", &D::qtyAvailable);
    HIS_LOCAL::lenientText(s, "name_en", &D::nameEn);
    HIS_LOCAL::lenientText(s, "name_mn", &D::nameMn);
    HIS_LOCAL::lenientText(s, "drug_storage_condition", &D::drugStorageCondition);
    HIS_LOCAL::lenientText(s, "drug_sell_condition", &D::drugSellCondition);
    s.field("drug_other_components", &D::drugOtherComponents);
    HIS_LOCAL::lenientText(s, "drug_otc_category", &D::drugOtcCategory);
    HIS_LOCAL::lenientText(s, "drug_dose_unit_text", &D::drugDoseUnitText);
    HIS_LOCAL::lenientNumber(s, "drug_dose_unit", &D::drugDoseUnit);
    s.custom(
        "drug_active_components_names",
        [](D& r, const Json& v) { r.drugActiveComponentsNames = HIS_LOCAL::commaParts(textForm(v)); }, nullptr);
    s.field("drug_active_components", &D::drugActiveComponents);
    HIS_LOCAL::lenientText(s, "dose", &D::dose);
    HIS_LOCAL::lenientText(s, "atc_code", &D::atcCode);
    HIS_LOCAL::lenientText(s, "package_type_text", &D::packageTypeText);
    s.custom("package_size", [](D& r, const Json& v) { r.packageSize = textForm(v); }, nullptr);
    s.custom(
        "drug_type_id",
        [](D& r, const Json& v) {
            r.drugTypeId = HIS_LOCAL::listOrEmpty(v);
            r.drugTypeName = HIS_LOCAL::referenceName(v).value_or("");
        },
        nullptr);
    HIS_LOCAL::lenientText(s, "service_code", &D::serviceCode);
    s.custom("categ_id", [](D& r, const Json& v) { r.categId = HIS_LOCAL::listOrEmpty(v); }, nullptr);
    HIS_LOCAL::lenientText(s, "latin_name", &D::latinName);
    HIS_LOCAL::lenientNumber(s, "virtual_available", &D::virtualAvailable);
    s.custom("dose_percent", [](D& r, const Json& v) { r.dosePercent = v.is_number() ? v.get<double>() : 0; }, nullptr);
    s.custom(
        "drug_usage",
        [](D& r, const Json& v) {
            if (v.is_array()) r.drugUsage = v.get<std::vector<Json>>();
            r.usageName = HIS_LOCAL::referenceName(v);
        },
        nullptr);
    s.custom(
        "drug_unit",
        [](D& r, const Json& v) {
            if (v.is_array()) r.drugUnit = v.get<std::vector<Json>>();
            r.unitName = HIS_LOCAL::referenceName(v);
        },
        nullptr);
    HIS_LOCAL::lenientText(s, "rp", &D::rp);
}

Drug Drug::fromJson(const Json& json) {
    Drug r = readRecord<Drug>(HIS_LOCAL::withoutFalse(json));
    r.raw = json;
    return r;
}

Json Drug::toJson() const { return writeRecord(*this); }

std::optional<std::int64_t> Drug::productId() const {
    if (!id || id->empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* end = id->data() + id->size();
    const auto [at, error] = std::from_chars(id->data(), end, value);
    if (error != std::errc() || at != end) return std::nullopt;
    return value;
}

const std::vector<std::string>& Drug::getFields() {
    static const std::vector<std::string> fields{
        "name", "qty_available", "name_en", "name_mn", "drug_storage_condition", "drug_sell_condition",
        "drug_other_components", "drug_otc_category", "drug_dose_unit_text", "drug_dose_unit",
        "drug_active_components_names", "drug_active_components", "dose", "atc_code", "package_type_text",
        "package_size", "drug_type_id", "service_code", "categ_id", "latin_name", "virtual_available",
        "dose_percent", "drug_usage", "drug_unit", "rp"};
    return fields;
}

} // namespace his
