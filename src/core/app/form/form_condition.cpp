/*
 * Translates comparison operations to their written names and back, and decides from a form's
 * current values whether a conditioned cell is shown.
 */
#include "core/app/form/form_condition.h"

#include <array>

namespace his {
namespace {
namespace HIS_LOCAL {
// Position i holds the name of the enumerator with value i, so a change to the order of one list
// must be made in the other.
constexpr std::array<std::string_view, 15> kNames{"eq",  "li",  "date", "neq", "gr",  "egr", "le",  "ele",
                                                  "nli", "IN",  "inn",  "bet", "day", "month", "year"};
} // namespace HIS_LOCAL
} // namespace

std::string_view enumOperationName(EnumOperation operation) {
    return HIS_LOCAL::kNames.at(static_cast<std::size_t>(operation));
}

std::optional<EnumOperation> enumOperationFromName(std::string_view name) {
    for (std::size_t i = 0; i < HIS_LOCAL::kNames.size(); ++i)
        if (HIS_LOCAL::kNames[i] == name) return static_cast<EnumOperation>(i);
    return std::nullopt;
}

bool FormCondition::shows(const FormValues& values) const {
    if (operation != EnumOperation::eq && operation != EnumOperation::neq) return false;
    const auto current = values.read(key);
    // A date-time is compared by its ISO text, so a condition on one needs that text as its value.
    const Json compared = current ? current->toJson() : Json();
    return (compared == value) == (operation == EnumOperation::eq);
}

} // namespace his
