#include "core/blood_bank/blood_request.h"

#include <charconv>

#include "core/base/json_text.h"

namespace his {

std::optional<std::int64_t> BloodRequest::integer(const char* key) const {
    const auto it = raw.find(key);
    if (it == raw.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (!it->is_string()) return std::nullopt;
    const auto& t = it->get_ref<const std::string&>();
    std::int64_t out = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return out;
}

std::optional<std::int64_t> BloodRequest::flag(const char* key) const {
    const auto it = raw.find(key);
    if (it == raw.end()) return std::nullopt;
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    return integer(key);
}

std::optional<std::string> BloodRequest::organizationId(const char* key) const {
    const auto it = raw.find(key);
    if (it == raw.end() || !it->is_object()) return std::nullopt;
    const auto id = it->find("id");
    if (id == it->end() || !(id->is_string() || id->is_number_integer())) return std::nullopt;
    return textForm(*id);
}

std::optional<DateTime> BloodRequest::requiredDate() const {
    const auto t = text("requiredDate");
    return t ? DateTime::parseIsoToLocal(*t) : std::nullopt;
}

} // namespace his
