#pragma once

// The choices of a multiple-choice coded node: each chosen code is stored as a further repeat of
// the node, the i-th under the node's choice key of position i (ValueMap::choiceKey).

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/value_label_items.h"

namespace his::MultiChoice {

// The stored choices, by position from 0 to `optionCount` - 1: an item for each position whose
// key holds a "|value" (label that text, value the "|code" text, none without one); a position
// without a "|value" is passed over.
std::vector<DropdownItem> storedChoices(const Json& values, std::string_view path, std::size_t optionCount);
// Chosen when an item of the same value is in the list.
bool isChosen(const std::vector<DropdownItem>& chosen, const DropdownItem& option);
// The list after a tap on the option: taken out when chosen, else added at the end.
std::vector<DropdownItem> toggled(std::vector<DropdownItem> chosen, const DropdownItem& option);

} // namespace his::MultiChoice
