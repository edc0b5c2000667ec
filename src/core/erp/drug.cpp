#include "core/erp/drug.h"

#include <charconv>

#include "core/base/json_text.h"

namespace his {

Drug Drug::fromJson(const Json& json) {
    Drug r;
    r.raw = keepObject(json, kRecordName);
    if (const auto it = r.raw.find("id"); it != r.raw.end() && !it->is_null()) r.id = textForm(*it);
    return r;
}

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
