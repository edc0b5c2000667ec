#pragma once

// The wards of the logged practitioner: one option per location assignment, in reply order,
// labelled with the location's name and valued with its id.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/base/value_label_items.h"

namespace his {

struct PractitionerWards {
    std::vector<DropdownItem> options;
    std::optional<std::string> first;  // the first assignment's ward
};

// Nothing without a stored practitioner or when the search fails.
QCoro::Task<std::optional<PractitionerWards>> findPractitionerWards();

} // namespace his
