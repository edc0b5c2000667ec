/*
 * Reads typed settings out of a JSON map without converting between kinds. A key is looked up, a
 * kind check such as isInteger decides whether its value fits, and only then is it read; a misfit
 * counts as absent. filledText alone skips the kind check.
 */
#include "core/base/workstation_keys.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace his::workstation {
namespace {
namespace HIS_LOCAL {

// The pointer leads into `settings` and must not outlive it. A key holding null still gives a
// pointer, not nullptr.
const Json* find(const Json& settings, const char* key) {
    if (!settings.is_object()) return nullptr;
    const auto it = settings.find(key);
    return it == settings.end() ? nullptr : &*it;
}

// The value under `key` when `fits` takes it.
template <class T>
std::optional<T> storedAs(const Json& settings, const char* key, bool (*fits)(const Json&)) {
    const Json* value = find(settings, key);
    if (!value || !fits(*value)) return std::nullopt;
    return value->get<T>();
}

} // namespace HIS_LOCAL
} // namespace

bool isText(const Json& value) { return value.is_string(); }

bool isFlag(const Json& value) { return value.is_boolean(); }

bool isInteger(const Json& value) {
    if (!value.is_number_integer()) return false;
    // Unsigned values are compared before any signed read: 18446744073709551615 read as int64_t
    // would become -1 and pass the range below.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int32_t>::max());
    const auto n = value.get<std::int64_t>();
    return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
}

bool isColor(const Json& value) {
    return value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
           value.get<std::int64_t>() <= std::int64_t(std::numeric_limits<std::uint32_t>::max());
}

std::optional<std::string> stored(const Json& settings, const TextSetting& setting) {
    return HIS_LOCAL::storedAs<std::string>(settings, setting.key, isText);
}

std::optional<bool> stored(const Json& settings, const FlagSetting& setting) {
    return HIS_LOCAL::storedAs<bool>(settings, setting.key, isFlag);
}

std::optional<int> stored(const Json& settings, const IntegerSetting& setting) {
    return HIS_LOCAL::storedAs<int>(settings, setting.key, isInteger);
}

std::optional<std::uint32_t> stored(const Json& settings, const ColorSetting& setting) {
    return HIS_LOCAL::storedAs<std::uint32_t>(settings, setting.key, isColor);
}

std::string valueOf(const Json& settings, const TextSetting& setting) {
    // A string_view does not turn into a std::string implicitly, so the default is built
    // explicitly.
    return stored(settings, setting).value_or(std::string(setting.defaultValue));
}

std::optional<std::string> filledText(const Json& settings, const TextSetting& setting) {
    const Json* value = HIS_LOCAL::find(settings, setting.key);
    if (!value || value->is_null()) return std::nullopt;
    // A text is taken as it is because dump() would put quotes round it; the number 9 becomes "9".
    std::string text = value->is_string() ? value->get<std::string>() : value->dump();
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace his::workstation
