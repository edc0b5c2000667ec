/*
 * Converts the record kinds to and from their texts through one table indexed by the enum's value.
 */
#include "core/emr/emr_type.h"

#include <array>
#include <cctype>

namespace his {
namespace {
namespace HIS_LOCAL {
// Must keep the enum's order and length, because both directions cast between index and kind:
// EMRType::ot is 4, and names[4] is "ot".
constexpr std::array<std::string_view, 6> names = {"outpatient", "ipd", "emergency", "icu", "ot", "radiology"};
} // namespace HIS_LOCAL
} // namespace

std::string_view emrTypeName(EMRType type) { return HIS_LOCAL::names[static_cast<std::size_t>(type)]; }

std::string toString(EMRType type) { return "EMRType." + std::string(emrTypeName(type)); }

std::optional<EMRType> emrTypeFromString(std::string_view text) {
    for (std::size_t i = 0; i < HIS_LOCAL::names.size(); ++i)
        if (HIS_LOCAL::names[i] == text) return static_cast<EMRType>(i);
    return std::nullopt;
}

std::string emrTypeCode(EMRType type) {
    std::string code(emrTypeName(type));
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (char& c : code) c = char(std::toupper(static_cast<unsigned char>(c)));
    return code;
}

} // namespace his
