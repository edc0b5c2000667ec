/*
 * Turns a RequestType into its name and a name back into its kind by scanning one constant table,
 * so both directions share the same spelling.
 */
#include "core/base/request_type.h"

#include <array>
#include <utility>

namespace his {
namespace {
constexpr std::array<std::pair<RequestType, std::string_view>, 5> kRequestTypeNames{{
    {RequestType::labCreate, "labCreate"},
    {RequestType::radiologyCreate, "radiologyCreate"},
    {RequestType::admissionQueueCreate, "admissionQueueCreate"},
    {RequestType::patientCreate, "patientCreate"},
    {RequestType::bedUpdate, "bedUpdate"},
}};
} // namespace

std::string_view requestTypeName(RequestType type) {
    for (const auto& [t, name] : kRequestTypeNames)
        if (t == type) return name;
    // A value outside the table, such as one cast from a stray integer, gives an empty view.
    return {};
}

std::optional<RequestType> requestTypeFromString(std::string_view text) {
    for (const auto& [t, name] : kRequestTypeNames)
        if (name == text) return t;
    return std::nullopt;
}

} // namespace his
