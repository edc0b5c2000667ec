/*
 * Reads the stored choices of a node out of a JSON object and works out the list that follows a
 * tap. Nothing is written back here: toggled changes its own copy, and the caller stores the
 * result.
 */
#include "core/templates/multi_choice.h"

#include <algorithm>
#include <string>

#include "core/templates/value_map.h"

namespace his::MultiChoice {
namespace {
namespace HIS_LOCAL {

// The pointer leads into `values`, so it must not outlive that object; a JSON null counts as
// absent.
const Json* present(const Json& values, const std::string& key) {
    if (!values.is_object()) return nullptr;
    const auto it = values.find(key);
    return it == values.end() || it->is_null() ? nullptr : &*it;
}

// Strings are taken directly because dump() would put quotes around them; a number 5 becomes "5".
QString textOf(const Json& value) {
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

} // namespace HIS_LOCAL
} // namespace

std::vector<DropdownItem> storedChoices(const Json& values, std::string_view path, std::size_t optionCount) {
    std::vector<DropdownItem> chosen;
    for (std::size_t i = 0; i < optionCount; ++i) {
        const std::string key = ValueMap::choiceKey(path, int(i));
        const Json* label = HIS_LOCAL::present(values, key + "|value");
        // Goes on past a gap: with labels at positions 0 and 2 of 3, both are returned, the second
        // at index 1.
        if (!label) continue;
        const Json* code = HIS_LOCAL::present(values, key + "|code");
        chosen.emplace_back(HIS_LOCAL::textOf(*label), code ? std::optional<QString>(HIS_LOCAL::textOf(*code)) : std::nullopt);
    }
    return chosen;
}

bool isChosen(const std::vector<DropdownItem>& chosen, const DropdownItem& option) {
    return std::any_of(chosen.begin(), chosen.end(), [&](const DropdownItem& item) { return item.value == option.value; });
}

std::vector<DropdownItem> toggled(std::vector<DropdownItem> chosen, const DropdownItem& option) {
    const auto before = chosen.size();
    // Takes out duplicates of the value too; an unchanged size then means it was not chosen.
    // Labels are not compared.
    std::erase_if(chosen, [&](const DropdownItem& item) { return item.value == option.value; });
    if (chosen.size() == before) chosen.push_back(option);
    return chosen;
}

} // namespace his::MultiChoice
